/*
 * Generates a demo release in a temporary folder and reads it back through the event, spawn and
 * hub classes. writeDemo() runs the three generator steps once in initTestCase(), and the later
 * tests reach the result through gs(). The round-trip and move tests write to copies, which leaves
 * the shared files as generated for the tests after them. The last test generates a far larger
 * release in a folder of its own and logs how long the scan takes.
 */
#include "TestMain.h"

#include "DemoRelease.h"
#include "GameToolsPanel.h"
#include "NpcEventCatalog.h"
#include "NpcEventModel.h"
#include "NpcSpawnCatalog.h"
#include "ProjectSettings.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

// The generator's own file helpers live beside its main(); these stand in for them.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    // error must point to a real string: it is dereferenced when the write fails and left
    // untouched on success.
    if (TestFiles::write(path, data))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    return demoWriteFile(path, "#!/bin/bash\n" + body, error);
}

namespace {

bool writeDemo(const DemoOptions& options, QString* error)
{
    // The && chain stops at the first step that fails, so *error keeps that step's message and no
    // later step runs on an incomplete release.
    return writeDemoGameData(options, error) && writeDemoMobs(options, error) && writeDemoEvents(options, error);
}

} // namespace

class tst_DemoEvents : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString gs() const { return dir.path() + QStringLiteral("/GameServer"); }

private Q_SLOTS:
    // Qt Test runs this once before the tests and skips them when it fails, so none of them reads
    // a half-written demo.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        DemoOptions options;
        options.root = dir.path();
        QString error;
        QVERIFY2(writeDemo(options, &error), qPrintable(error));
    }

    void eventFilesRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("blocks");
        QTest::newRow("live") << "NPCEvento.txt" << 4;
        QTest::newRow("BoasVindas") << "NPCEvento_BoasVindas.txt" << 4;
        QTest::newRow("Progressao") << "NPCEvento_Progressao.txt" << 10;
        QTest::newRow("Natal") << "NPCEvento_Natal.txt" << 3;
        QTest::newRow("Caca_Ovos") << "NPCEvento_Caca_Ovos.txt" << 2;
    }

    // load, save, load: the same blocks; a second save writes the same bytes.
    void eventFilesRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(int, blocks);
        NpcEventModel first;
        QVERIFY(first.load(gs() + QStringLiteral("/Data/") + file));
        QCOMPARE(first.blocks.size(), blocks);
        for (const NpcEventBlock& b : first.blocks) {
            QVERIFY(!b.label.isEmpty());
            QVERIFY(!b.rewards.isEmpty());
        }
        QTemporaryDir out;
        const QString copy = out.filePath(file);
        QString error;
        QVERIFY2(first.save(copy, nullptr, &error), qPrintable(error));
        NpcEventModel second;
        QVERIFY(second.load(copy));
        QCOMPARE(second.blocks, first.blocks);
        const QByteArray written = TestFiles::read(copy);
        // Saving again over the file just loaded must be stable: any drift in spacing or order
        // would show up as different bytes.
        QVERIFY(second.save(copy, nullptr, &error));
        QCOMPARE(TestFiles::read(copy), written);
    }

    void liveEventIsTheWelcomeTemplate()
    {
        QCOMPARE(TestFiles::read(gs() + QStringLiteral("/Data/NPCEvento.txt")),
                 TestFiles::read(gs() + QStringLiteral("/Data/NPCEvento_BoasVindas.txt")));
    }

    // The list of the demo: the live file named after its description, the
    // template it was copied from in use, every file described.
    void eventListOfTheDemo()
    {
        NpcEventCatalog c;
        c.scan(gs() + QStringLiteral("/Data"));
        QStringList rows;
        for (const NpcEventEntry& e : c.entries) {
            QVERIFY2(!e.description.isEmpty(), qPrintable(e.fileName));
            rows << QStringLiteral("%1|%2|%3").arg(e.fileName, e.displayName,
                                                   e.matchesActive ? QStringLiteral("M") : QStringLiteral("-"));
        }
        // The first two rows both carry M because the live file and the BoasVindas template hold
        // the same bytes. The live file leads, and the templates follow by file name with
        // underscores shown as spaces, so Caca_Ovos reads Caca Ovos.
        QCOMPARE(rows, QStringList({"NPCEvento.txt|NPCEvento Boas-Vindas|M", "NPCEvento_BoasVindas.txt|BoasVindas|M",
                                    "NPCEvento_Caca_Ovos.txt|Caca Ovos|-", "NPCEvento_Natal.txt|Natal|-",
                                    "NPCEvento_Progressao.txt|Progressao|-"}));
        QCOMPARE(c.entries.first().description,
                 QStringLiteral("NPCEvento Boas-Vindas - presentes para quem acabou de chegar"));
    }

    void merchantsStandOnTheMap()
    {
        NpcSpawnCatalog spawns;
        spawns.scan(gs());
        QVERIFY(spawns.lastError.isEmpty());
        for (int block = 0; block < 10; ++block)
            QVERIFY2(!spawns.spawnsForBlock(block).isEmpty(), qPrintable(QString::number(block)));
        // The counts fit together: two spawns for block 0 and one for each of blocks 1 to 9 make
        // the 11 checked next.
        QCOMPARE(spawns.spawnsForBlock(0).size(), 2);
        QCOMPARE(spawns.spawns.size(), 11);
        QCOMPARE(spawns.spawnsForBlock(0).first().mobName, QStringLiteral("Guia da Vila"));
        // Locations are labelled with the leader's file name (Guia_Vila), while mobName above is
        // the readable name, Guia da Vila.
        QCOMPARE(spawns.formatBlockLocation(0), QStringLiteral("2100,2100 (Guia_Vila) · 2100,2160 (Guia_Vila)"));
        for (const NpcSpawnInfo& s : spawns.spawns)
            QVERIFY(s.leader != QLatin1String("Mercador_Antigo"));
    }

    // The Latin-1 comments of the demo file survive a move.
    void moveKeepsTheLatin1Comments()
    {
        QTemporaryDir copy;
        const QByteArray gener = TestFiles::read(gs() + QStringLiteral("/NPCGener.txt"));
        QVERIFY(gener.contains("demonstra\xe7\xe3o"));
        QVERIFY(TestFiles::write(copy.filePath(QStringLiteral("NPCGener.txt")), gener));
        QVERIFY(QDir().mkpath(copy.filePath(QStringLiteral("npc"))));
        // With a single mob file in the copied npc folder, the scan lists one spawn although
        // NPCGener.txt is copied whole.
        QVERIFY(QFile::copy(gs() + QStringLiteral("/npc/Cacador_Orin"), copy.filePath(QStringLiteral("npc/Cacador_Orin"))));
        NpcSpawnCatalog spawns;
        spawns.scan(copy.path());
        QCOMPARE(spawns.spawns.size(), 1);
        QString error;
        QVERIFY2(spawns.updateSpawnPosition(spawns.spawns.first().generatorIndex, 2000, 1999, &error), qPrintable(error));
        QByteArray expected = gener;
        // The moved lines come back as "StartX: 2000" in place of the tabbed originals, and every
        // other byte must stay. That includes \xe7 and \xe3, which are single bytes in Latin-1 and
        // would become two each if the file were rewritten as UTF-8.
        expected.replace("\tStartX:\t\t2450\n", "StartX: 2000\n");
        expected.replace("\tStartY:\t\t1980\n", "StartY: 1999\n");
        QVERIFY(expected != gener);
        QCOMPARE(TestFiles::read(copy.filePath(QStringLiteral("NPCGener.txt"))), expected);
        QCOMPARE(spawns.spawns.first().startX, 2000);
    }

    void hubOnTheDemo()
    {
        ProjectSettings::instance()->setGameServerPath(gs());
        ProjectSettings::instance()->save();
        GameToolsPanel hub;
        QCOMPARE(hub.statusText(), QStringLiteral("60 itens · 4 NPCs no evento ativo · aplique no jogo com "
                                                  "/admin +reload evento   (alias: +reload npcevento)"));
        QCOMPARE(hub.spawns().spawns.size(), 11);
        hub.onLoadProgressaoTemplate();
        QCOMPARE(hub.statusText(), QStringLiteral("Template Progressao — 10 etapas."));
    }

    // The benchmark scale: 5000 mobs, 200 more generators. Only the leaders'
    // headers are read.
    void largeScan()
    {
        QTemporaryDir large;
        DemoOptions options;
        options.root = large.path();
        options.items = 60;
        options.mobs = 5000;
        options.generators = 200;
        QString error;
        QVERIFY2(writeDemo(options, &error), qPrintable(error));
        NpcSpawnCatalog spawns;
        QElapsedTimer t;
        t.start();
        spawns.scan(large.path() + QStringLiteral("/GameServer"));
        qInfo("scan of %d generators: %lld ms", 218, t.elapsed());
        // The time is logged, not limited. What is checked is the count: the 11 spawns of the
        // ordinary demo plus 20 that come from the 200 added generators.
        QCOMPARE(spawns.spawns.size(), 11 + 20);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its moc output has to be included after it, as
// done below.
QEL_TEST_MAIN(tst_DemoEvents)
#include "tst_DemoEvents.moc"
