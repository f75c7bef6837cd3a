// Grabs the events hub on its "Evolucao" section and the two wizards of the
// hub, in the given look, to PNG files:
//   qel_wizards_preview RELEASE OUTDIR [dark|light]
// RELEASE is a release folder (the demo release); nothing in it is written.
// Not a test; for looking at the pages.
#include "GameToolsPanel.h"
#include "NpcCreateWizardDialog.h"
#include "NpcEventWizardDialog.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTextStream>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool save(QWidget* w, const QString& path)
{
    const bool ok = w->grab().save(path);
    QTextStream(stdout) << (ok ? "saved " : "could not save ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment::prepare(); // a private settings store: the user's paths stay untouched
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL Manager"));
    QApplication::setOrganizationName(QStringLiteral("ZRProject"));
    if (argc < 3) {
        QTextStream(stderr) << "uso: qel_wizards_preview RELEASE PASTA [dark|light]\n";
        return 2;
    }
    const bool light = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("light");
    QelTheme::apply(app, light ? QelTheme::Light : QelTheme::Dark);
    const QString tag = light ? QStringLiteral("light") : QStringLiteral("dark");
    const QString gameServer = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("GameServer"));
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(out);
    ProjectSettings::instance()->setGameServerPath(gameServer);
    ProjectSettings::instance()->save();

    bool ok = true;
    // The hub at the sizes the main window gives its pages.
    for (const QSize& size : {QSize(1070, 640), QSize(860, 520)}) {
        QMainWindow window;
        auto* hub = new GameToolsPanel;
        window.setCentralWidget(hub);
        window.resize(size);
        hub->showSection(QStringLiteral("evo"));
        window.show();
        settle();
        ok &= save(&window, QStringLiteral("%1/evo-%2-%3x%4.png").arg(out, tag).arg(size.width()).arg(size.height()));
    }

    {
        NpcEventWizardDialog wizard(QDir(gameServer).absoluteFilePath(QStringLiteral("Data")));
        wizard.show();
        settle();
        ok &= save(&wizard, QStringLiteral("%1/wizard-event-%2.png").arg(out, tag));
        wizard.nameField()->setText(QStringLiteral("Festa de Inverno"));
        wizard.nameField()->setFocus();
        settle();
        ok &= save(&wizard, QStringLiteral("%1/wizard-event-%2-filled.png").arg(out, tag));
    }
    {
        NpcCreateWizardDialog wizard(gameServer);
        wizard.show();
        settle();
        ok &= save(&wizard, QStringLiteral("%1/wizard-npc-%2.png").arg(out, tag));
        wizard.nameField()->setText(QStringLiteral("Mercador Inverno"));
        settle();
        ok &= save(&wizard, QStringLiteral("%1/wizard-npc-%2-filled.png").arg(out, tag));
    }
    return ok ? 0 : 1;
}
