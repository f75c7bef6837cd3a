/*
 * Sets up the Qt application, loads the settings and applies the theme before the main window is
 * built, then runs the event loop until exit.
 */
#include "LauncherSettings.h"
#include "MainWindow.h"
#include "QelTheme.h"
#include "QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qel_launcher"));
    QApplication::setOrganizationName(QStringLiteral("ZRProject"));
    QtTranslations::install(app);

    LauncherSettings::instance()->load();
    QelTheme::apply(app, QelTheme::loadPreferredMode());

    MainWindow window;
    window.show();
    return app.exec();
}
