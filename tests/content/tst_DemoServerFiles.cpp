/*
 * Writes the demo release once and reads its server files back with the models that the program
 * uses for them. Each case covers one kind of file: the event flags in gameconfig_v2.xml, the
 * quest sources, and the Christmas missions. The cases share the generated folder and only read
 * from it, so their order does not matter. The generator's two file helpers are defined here on
 * top of TestFiles.
 */
#include "TestMain.h"

#include "ChristmasMissionModel.h"
#include "DemoRelease.h"
#include "GameConfigEvents.h"
#include "ItemCatalog.h"
#include "NpcQuestModel.h"
#include "TestFiles.h"

#include <QDomDocument>
#include <QTemporaryDir>

// The generator's own file helpers live beside its main(); these stand in for them.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    // On failure the text is stored through error without a null check; a caller has to pass a
    // real string.
    if (TestFiles::write(path, data))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

// A script is an ordinary file with the bash line put first; a failed write reports through the
// same error text.
bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    return demoWriteFile(path, "#!/bin/bash\n" + body, error);
}

class tst_DemoServerFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Set in initTestCase once the files are written; the cases build their paths from it.
    QString gameServer;

private Q_SLOTS:
    // Runs once before the cases. If generating fails here, Qt Test skips them instead of letting
    // them fail on missing files.
    void initTestCase()
    {
        DemoOptions options;
        options.root = dir.path();
        QString error;
        QVERIFY2(writeDemoGameData(options, &error) && writeDemoServerFiles(options, &error), qPrintable(error));
        gameServer = dir.filePath(QStringLiteral("GameServer"));
    }

    void gameConfigHasTheFlagsAndMore()
    {
        GameConfigEvents events;
        QVERIFY2(events.load(gameServer + QStringLiteral("/gameconfig_v2.xml")), qPrintable(events.lastError));
        QVERIFY(events.toggles.at(0).enabled);
        QVERIFY(!events.toggles.at(1).enabled);
        QVERIFY(events.toggles.at(2).enabled); // the attribute is missing
        QDomDocument doc;
        QVERIFY(doc.setContent(TestFiles::read(gameServer + QStringLiteral("/gameconfig_v2.xml"))));
        // The attribute has to be absent, not merely set to a true value, since that is what the
        // third toggle above relies on.
        QVERIFY(!doc.documentElement().firstChildElement(QStringLiteral("kefra")).hasAttribute(QStringLiteral("firstKefra")));
        QVERIFY(!doc.documentElement().firstChildElement(QStringLiteral("dropBonus")).isNull());
    }

    void questsMixLatin1NoBreakSpaceAndCrLf()
    {
        NpcQuestModel model;
        model.scan(gameServer + QStringLiteral("/Quests"));
        QStringList names;
        for (const NpcQuestFile& f : model.files)
            names << f.fileName;
        // The order puts capitals before small letters, and an upper-case .C extension is
        // accepted. The indexes used below depend on this order: 0 is Ferreiro.c, 1
        // Guardiao_Runas.c and 3 aldeao.c.
        QCOMPARE(names, (QStringList{"Ferreiro.c", "Guardiao_Runas.c", "Natal_Noel.C", "aldeao.c"}));
        // Read from disk and not from the model's text, because decoding could already have
        // changed line ends and bytes such as 0xa0.
        QByteArray all;
        for (const NpcQuestFile& f : model.files)
            all += TestFiles::read(f.path);
        QVERIFY(all.contains("\r\n"));
        QVERIFY(all.contains('\xa0'));
        QVERIFY(all.contains('\xe7'));

        ItemCatalog catalog;
        QVERIFY2(catalog.load(gameServer + QStringLiteral("/ItemList.csv"), gameServer + QStringLiteral("/ItemEffect.h")),
                 qPrintable(catalog.lastError));
        QSet<int> known;
        for (const GameItem& item : catalog.items)
            known.insert(item.id);
        QCOMPARE(model.validateItemIds(model.files.at(0).text, known), QStringList());
        // The result lists the ids that are not in known, as text: the demo puts 7777 in this
        // quest and 9050 in the last, neither of them in its catalogue.
        QCOMPARE(model.validateItemIds(model.files.at(1).text, known), QStringList{"7777"});
        QCOMPARE(model.validateItemIds(model.files.at(3).text, known), QStringList{"9050"});
    }

    void christmasMissionsRead()
    {
        ChristmasMissionModel model;
        QVERIFY(model.load(gameServer + QStringLiteral("/Data/ChristmasMission.txt")));
        QVERIFY(model.lastError.isEmpty());
        QCOMPARE(model.missions.size(), 3);
        // The accented title and reward show that the generator writes the Latin-1 the model
        // expects.
        QCOMPARE(model.missions.at(1).title, QString::fromUtf8("Trenó Roubado"));
        QCOMPARE(model.missions.at(0).mobs.size(), 2);
        QCOMPARE(model.missions.at(2).rewards, (QList<QString>{QString::fromUtf8("Maçã Dourada"), QStringLiteral("Moeda de Prata")}));
    }
};

QEL_TEST_MAIN(tst_DemoServerFiles)
#include "tst_DemoServerFiles.moc"
