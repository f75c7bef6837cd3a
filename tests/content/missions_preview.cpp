// Grabs the missions and agenda pages, in the dark look of the event pages, at
// 1100x620 and at the sizes the events hub gives them (850x480, 640x380),
// to PNG files: qel_missions_preview OUTDIR. Not a test; for looking at them.
#include "DemoRelease.h"
#include "ItemCatalog.h"
#include "MissionsEditorWidget.h"
#include "QelTheme.h"
#include "ScheduledEditorWidget.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool shoot(QWidget* page, const QSize& size, const QString& path, bool scrolled = false)
{
    QMainWindow window;
    window.setCentralWidget(page);
    window.resize(size);
    window.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (scrolled) {
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    const bool ok = window.grab().save(path);
    page->setParent(nullptr);
    QTextStream(stdout) << (ok ? "saved " : "could not save ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QelTheme::apply(app, QelTheme::Dark);
    if (argc != 2) {
        QTextStream(stderr) << "uso: qel_missions_preview PASTA\n";
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    QTemporaryDir release;
    DemoOptions options;
    options.root = release.path();
    QString error;
    if (!writeDemoGameData(options, &error) || !writeDemoMissions(options, &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    const QString gameServer = release.path() + QStringLiteral("/GameServer");
    ItemCatalog catalog;
    catalog.load(gameServer + QStringLiteral("/ItemList.csv"), gameServer + QStringLiteral("/ItemEffect.h"));

    // The page alone, and as the hub shows it in the two window sizes.
    const QList<QSize> sizes = {QSize(1100, 620), QSize(850, 480), QSize(640, 380)};
    bool ok = true;
    for (const QSize& size : sizes) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        auto* missions = new MissionsEditorWidget;
        missions->setCatalog(&catalog);
        missions->setGameServerPath(gameServer);
        // The second mission, with two classes and a 64-bit gold.
        missions->findChild<QTableWidget*>()->selectRow(1);
        ok &= shoot(missions, size, out + QStringLiteral("/missions-%1.png").arg(tag));
        ok &= shoot(missions, size, out + QStringLiteral("/missions-%1-bottom.png").arg(tag), true);
        delete missions;

        auto* scheduled = new ScheduledEditorWidget;
        scheduled->setGameServerPath(gameServer);
        ok &= shoot(scheduled, size, out + QStringLiteral("/scheduled-%1.png").arg(tag));
        delete scheduled;
    }

    // A file that cannot be read: the red line, in place of the count.
    TestFiles::write(gameServer + QStringLiteral("/Data/Missions.xml"), "<missions><mission>\n");
    TestFiles::write(gameServer + QStringLiteral("/Data/Scheduled.xml"), "<scheduled>\n<command>");
    auto* missions = new MissionsEditorWidget;
    missions->setCatalog(&catalog);
    missions->setGameServerPath(gameServer);
    ok &= shoot(missions, QSize(1100, 620), out + QStringLiteral("/missions-broken.png"));
    delete missions;
    auto* scheduled = new ScheduledEditorWidget;
    scheduled->setGameServerPath(gameServer);
    ok &= shoot(scheduled, QSize(1100, 620), out + QStringLiteral("/scheduled-broken.png"));
    delete scheduled;
    return ok ? 0 : 1;
}
