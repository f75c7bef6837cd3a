/*
 * Loads the stored settings and theme, then reads the command line and opens the main window on
 * the requested page.
 */
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "QtTranslations.h"
#include "ServerManager.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt derives its default settings and data locations from these two names, so they are set
    // before anything is loaded.
    QApplication::setApplicationName(QStringLiteral("QEL Manager"));
    QApplication::setOrganizationName(QStringLiteral("ZRProject"));
    QtTranslations::install(app);

    ProjectSettings::instance()->load();
    QelTheme::apply(app, QelTheme::loadPreferredMode());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("QEL Manager — servidores, contas, eventos, skills, itens, drop e configuracao"));
    parser.addHelpOption();
    QCommandLineOption pageOption(
        QStringList{QStringLiteral("p"), QStringLiteral("page")},
        QStringLiteral("Aba inicial: servers, accounts, client, items, game|events, drop, skills, edititems, docker, config"),
        QStringLiteral("page"), QStringLiteral("servers"));
    parser.addOption(pageOption);
    // Ends the process itself on --help or an unknown option, before any window is built.
    parser.process(app);

    ServerManager window;
    window.showPage(parser.value(pageOption));
    window.show();
    return app.exec();
}
