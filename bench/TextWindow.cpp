// The second yardstick of the start-up benchmark: a window that paints text
// in the program's own look, reading no data. It starts like qel_manager
// (application and organisation names, translations, the stored theme) and
// shows, at the main window's start size, a sidebar of nine labels beside a
// title, a row of four buttons and a line of text.
#include "QelTheme.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL Manager"));
    QApplication::setOrganizationName(QStringLiteral("ZRProject"));
    QtTranslations::install(app);
    QelTheme::apply(app, QelTheme::loadPreferredMode());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Text"));
    window.resize(1320, 860);

    auto* central = new QWidget(&window);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* sidebar = new QFrame(central);
    sidebar->setObjectName(QStringLiteral("Sidebar"));
    sidebar->setFixedWidth(230);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(16, 20, 16, 24);
    const char* const labels[9] = {"Servidores", "Contas", "Cliente", "Itens", "Eventos",
                                   "Skills", "Editar Itens", "Docker", "Configuração"};
    for (const char* text : labels)
        side->addWidget(new QLabel(QString::fromUtf8(text), sidebar));
    side->addStretch(1);
    row->addWidget(sidebar, 0);

    auto* page = new QWidget(central);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 12);
    auto* title = new QLabel(QStringLiteral("Servidores"), page);
    title->setObjectName(QStringLiteral("SectionTitle"));
    column->addWidget(title);
    auto* buttons = new QHBoxLayout;
    const QString sheets[4] = {QelTheme::primaryButtonStyle(QelTheme::Dark), QelTheme::dangerButtonStyle(QelTheme::Dark),
                               QelTheme::accentButtonStyle(QStringLiteral("#4a90d9")),
                               QelTheme::secondaryButtonStyle(QelTheme::Dark)};
    const char* const buttonTexts[4] = {"Iniciar todos", "Parar todos", "Editar IPs", "Re-scan"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttonTexts[i]), page);
        b->setStyleSheet(sheets[i]);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* line = new QLabel(QStringLiteral("DataServer (dbsrv) e GameServer (zrsrv). Logs ao vivo — equivalente ao terminal."),
                            page);
    line->setObjectName(QStringLiteral("AppSubtitle"));
    column->addWidget(line);
    column->addStretch(1);
    row->addWidget(page, 1);

    window.setCentralWidget(central);
    window.show();
    return app.exec();
}
