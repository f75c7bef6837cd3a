/*
 * Generates demo game data into a temporary folder and reads it back through the same catalogue
 * and file classes the tools use, for several item counts. The generator writes through the two
 * free functions below, so a failed write comes back as the error text that QVERIFY2 prints. One
 * test covers the GameServer files, the other the ItemEditor list, and each makes its own folder
 * so that rows share no files.
 */
#include <QTemporaryDir>
#include <QTest>

#include "DemoRelease.h"
#include "ItemCatalog.h"
#include "ItemFiles.h"
#include "SkillCatalog.h"
#include "SkillFiles.h"
#include "TestFiles.h"
#include "TestMain.h"

// The generator's own file helpers live beside its main(); these stand in for them.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    // The error text is set only on failure, and the pointer is used without a null check, so
    // callers must pass a real string.
    if (TestFiles::write(path, data))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    // The shebang line is added here, so the body must start with the first command.
    return demoWriteFile(path, "#!/bin/bash\n" + body, error);
}

class tst_DemoGameData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoFilesLoad_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("none") << 0;
        QTest::newRow("default") << 60;
        QTest::newRow("large") << 6500;
    }

    void demoFilesLoad()
    {
        QFETCH(int, items);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DemoOptions options;
        options.root = dir.path();
        options.items = items;
        QString error;
        QVERIFY2(writeDemoGameData(options, &error), qPrintable(error));

        const QString gs = dir.path() + QStringLiteral("/GameServer/");
        ItemCatalog catalog;
        // With no items, load() must return false (0 > 0), yet the registry check below still has
        // to pass: an empty list must not keep the effect header from being read.
        QCOMPARE(catalog.load(gs + QStringLiteral("ItemList.csv"), gs + QStringLiteral("ItemEffect.h")), items > 0);
        QCOMPARE(catalog.items.size(), items);
        QVERIFY(catalog.registry.byIndex.size() > 100);
        for (const GameItem& item : catalog.items) {
            QVERIFY(!item.effects.isEmpty()); // every demo bonus name is a defined code
            QVERIFY(!item.name.contains(QLatin1Char(' ')));
        }

        SkillCatalog skills;
        QVERIFY(skills.load(gs + QStringLiteral("skilldata.csv")));
        QCOMPARE(skills.skills.size(), 103);

        QList<SkillEntry> entries;
        QVERIFY(SkillFiles::loadCsv(gs + QStringLiteral("skilldata.csv"), &entries));
        QCOMPARE(entries.size(), 103);
        // Compared byte for byte, so column order, line ends and quoting must match between
        // generator and writer.
        QCOMPARE(SkillFiles::csvBytes(entries), TestFiles::read(gs + QStringLiteral("skilldata.csv")));
        QCOMPARE(SkillFiles::descriptionsBytes(entries), TestFiles::read(gs + QStringLiteral("skill_descriptions.txt")));
    }

    // The item editor's own ItemList.csv: every line reads whole (no value
    // lost), and a save gives back the same items.
    void demoEditorListLoads_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("default") << 60;
        QTest::newRow("large") << 6500;
    }

    void demoEditorListLoads()
    {
        QFETCH(int, items);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DemoOptions options;
        options.root = dir.path();
        options.items = items;
        QString error;
        QVERIFY2(writeDemoItemEditor(options, &error), qPrintable(error));

        const QString path = dir.path() + QStringLiteral("/ItemEditor/ItemList.csv");
        QList<ItemEntry> entries;
        ItemLoadReport report;
        QVERIFY(ItemFiles::loadCsv(path, &entries, &report));
        QCOMPARE(entries.size(), items);
        QVERIFY(!report.hasLosses());
        // Items are compared here rather than bytes, so the layout may differ as long as no field
        // changes.
        QCOMPARE(ItemFiles::parseCsv(ItemFiles::csvBytes(entries)), entries);
        for (const ItemEntry& e : entries) {
            QVERIFY(!ItemFiles::nameBreaksColumns(e.name));
            QVERIFY(e.effects[0].index > 0);
        }
    }
};

QEL_TEST_MAIN(tst_DemoGameData)
#include "tst_DemoGameData.moc"
