/*
 * Generates the demo release's mobs and drop settings in a temporary folder and reads them back
 * through MobDropModel, so generator and model are held to the same file formats. The generator
 * needs two file helpers, which are defined here on top of TestFiles. One case goes through a full
 * release and saves it unchanged; the other starts from a gameconfig.txt that already has lines of
 * its own.
 */
#include "TestMain.h"

#include "DemoRelease.h"
#include "MobDropModel.h"
#include "TestFiles.h"

#include <QTemporaryDir>

// The generator's own file helpers live beside its main(); these stand in for them.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    if (TestFiles::write(path, data))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    // The message goes through error unconditionally, so callers must pass a valid pointer.
    return false;
}

// Puts the shell line in front of the body and shares the write and the error text with
// demoWriteFile. No execute permission is set.
bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    return demoWriteFile(path, "#!/bin/bash\n" + body, error);
}

class tst_DemoDrops : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The demo's drop files read back through the drop model.
    void demoDropsLoad()
    {
        QTemporaryDir dir;
        DemoOptions options;
        options.root = dir.path();
        QString error;
        // If the mobs fail, the drops are not attempted, and error still holds the first message.
        QVERIFY2(writeDemoMobs(options, &error) && writeDemoDrops(options, &error), qPrintable(error));

        MobDropModel m;
        m.setGameServerPath(dir.path() + QStringLiteral("/GameServer"));
        QVERIFY(m.scanMobs());
        QCOMPARE(m.mobs.size(), options.mobs);
        int leaders = 0;
        for (const MobDropEntry& e : m.mobs)
            leaders += e.inNpcGener ? 1 : 0;
        QCOMPARE(leaders, 4);
        QVERIFY(m.mobs.first().inNpcGener);

        QVERIFY(m.loadDropTaxes());
        QVERIFY(m.dropHeaderLine > 0);
        QCOMPARE(m.dropTaxes[8], 100);
        QCOMPARE(m.dropTaxes[63], 1000);
        // dropEndLine is the index of the first line after the section, so it must point at the
        // comment that follows and not at a row of taxes.
        QVERIFY(m.configLines.at(m.dropEndLine).startsWith(QLatin1Char('#'))); // comment after the section
        QVERIFY(m.configLines.join(QString()).contains(QStringLiteral("ServerIP: 192.0.2.10")));

        QVERIFY(m.loadBlockedItems());
        QCOMPARE(m.blockedItems.size(), 5);

        int withDrops = 0;
        for (const MobDropEntry& e : m.mobs) {
            // Each load replaces the one dropSlots table in the model, so the checks on it have to
            // come before the next mob.
            QVERIFY(m.loadMobInventory(e.fileName));
            withDrops += m.dropSlots[22].itemId > 0 ? 1 : 0;
            for (const MobDropSlot& s : m.dropSlots)
                QVERIFY(s.itemId >= 0 && s.itemId <= 6500);
        }
        QCOMPARE(withDrops, options.mobs);

        // A save keeps every line around the section.
        const QByteArray before = TestFiles::read(dir.path() + QStringLiteral("/GameServer/gameconfig.txt"));
        QVERIFY(m.saveDropTaxes(&error));
        // Nothing was edited, so the save must give back the same bytes, comments and other
        // settings included.
        QCOMPARE(TestFiles::read(dir.path() + QStringLiteral("/GameServer/gameconfig.txt")), before);
    }

    // A gameconfig.txt written by another area keeps its lines; the drop section is appended.
    void existingGameConfigKept()
    {
        QTemporaryDir dir;
        DemoOptions options;
        options.root = dir.path();
        options.mobs = 0;
        const QString path = dir.path() + QStringLiteral("/GameServer/gameconfig.txt");
        // The last line has no line feed on purpose: the generator has to end it and leave a blank
        // line before its own section starts.
        QVERIFY(TestFiles::write(path, "ServerIP: 192.0.2.10\nPort: 8281"));
        QString error;
        QVERIFY2(writeDemoDrops(options, &error), qPrintable(error));
        const QByteArray content = TestFiles::read(path);
        QVERIFY(content.startsWith("ServerIP: 192.0.2.10\nPort: 8281\n\n#"));
        MobDropModel m;
        m.setGameServerPath(dir.path() + QStringLiteral("/GameServer"));
        QVERIFY(m.loadDropTaxes());
        QCOMPARE(m.dropTaxes[8], 100);
        // Run again: no second section.
        QVERIFY(writeDemoDrops(options, &error));
        QCOMPARE(TestFiles::read(path), content);
    }
};

QEL_TEST_MAIN(tst_DemoDrops)
#include "tst_DemoDrops.moc"
