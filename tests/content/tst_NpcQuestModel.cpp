/*
 * Runs NpcQuestModel against real folders and literal script text. The scan tests lay out files in
 * a temporary folder, call scan() and compare the list it leaves in files together with lastError
 * and unreadableCount(). The validateItemIds() tests need no disk: a table of texts is checked
 * against a fixed set of known ids. Each test builds its own model, except that missingFolder()
 * scans repeatedly with one model to show that a scan replaces the earlier result.
 */
#include "TestMain.h"

#include "NpcQuestModel.h"
#include "SafeFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

class tst_NpcQuestModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Character code order puts capitals first, then the underscore, then small letters: Z is 90,
    // _ is 95, a is 97. So "Zeta.C" comes before "_under.c", and "Abc.c" is far from "abc.c".
    void scanListsScriptsInCharacterCodeOrder()
    {
        QTemporaryDir dir;
        const QString quests = dir.filePath(QStringLiteral("Quests"));
        // The extension counts in either case, so "Zeta.C" is listed. "script.cpp", the bare "c"
        // and the hidden ".hidden.c" must all be left out.
        for (const char* name : {"b.c", "abc.c", "Abc.c", "Zeta.C", "_under.c", "ferreiro.c", "notes.txt", "script.cpp",
                                 "c", ".hidden.c"})
            QVERIFY(TestFiles::write(quests + QLatin1Char('/') + QLatin1String(name), QByteArray(name)));
        // A folder named like a script must be neither listed nor entered, so "dentro.c" may not
        // show up either.
        QVERIFY(QDir().mkpath(quests + QStringLiteral("/pasta.c")));
        QVERIFY(TestFiles::write(quests + QStringLiteral("/pasta.c/dentro.c"), "x"));
        // Opening a fifo for reading blocks until a writer appears, so scan() has to skip it by
        // type; otherwise this test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(quests + QStringLiteral("/fifo.c")).constData(), 0600), 0);

        NpcQuestModel model;
        model.scan(quests);
        QVERIFY(model.lastError.isEmpty());
        QStringList names;
        for (const NpcQuestFile& f : model.files)
            names << f.fileName;
        QCOMPARE(names, (QStringList{"Abc.c", "Zeta.C", "_under.c", "abc.c", "b.c", "ferreiro.c"}));
        // Every file holds its own name as content, so index 3 shows that path and text belong to
        // the same entry.
        QCOMPARE(model.files.at(3).path, QDir(quests).absoluteFilePath(QStringLiteral("abc.c")));
        QCOMPARE(model.files.at(3).text, QStringLiteral("abc.c"));
        QCOMPARE(model.unreadableCount(), 0);
    }

    void scanReadsLatin1WithLineFeeds()
    {
        QTemporaryDir dir;
        // 0xe3 and 0xa0 are single Latin-1 bytes and would be malformed as UTF-8. The no-break
        // space before the line end must survive while the carriage return goes.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("Quests/a.c")), "// Miss\xe3o\r\nITEM 1 2\xa0\r\n"));
        NpcQuestModel model;
        model.scan(dir.filePath(QStringLiteral("Quests")));
        QCOMPARE(model.files.size(), 1);
        QCOMPARE(model.files.at(0).text, QString::fromUtf8("// Missão\nITEM 1 2\u00a0\n"));
        QVERIFY(model.files.at(0).readError.isEmpty());
    }

    void missingFolder()
    {
        QTemporaryDir dir;
        NpcQuestModel model;
        // A leftover entry, so the empty list below proves that a failed scan clears old results.
        model.files.append(NpcQuestFile());
        const QString quests = dir.filePath(QStringLiteral("Quests"));
        model.scan(quests);
        QVERIFY(model.files.isEmpty());
        QCOMPARE(model.lastError, QStringLiteral("Pasta Quests nao encontrada: ") + quests);
        model.scan(QString());
        QCOMPARE(model.lastError, QStringLiteral("Pasta Quests nao encontrada: "));
        // An existing empty folder is no error for the model.
        QVERIFY(QDir().mkpath(quests));
        model.scan(quests);
        QVERIFY(model.lastError.isEmpty());
        QVERIFY(model.files.isEmpty());
    }

    // A script that cannot be read is listed, marked, never passed off as
    // an empty script. (Reading /proc/self/mem at offset 0 fails for any
    // user, root included.)
    void unreadableScriptIsMarked()
    {
        QTemporaryDir dir;
        const QString quests = dir.filePath(QStringLiteral("Quests"));
        QVERIFY(TestFiles::write(quests + QStringLiteral("/a.c"), "ok"));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), quests + QStringLiteral("/b.c")));
        // Confirms first that the link really fails to read; otherwise the checks on the model
        // would prove nothing.
        QVERIFY(!SafeFile::read(quests + QStringLiteral("/b.c"), nullptr));
        NpcQuestModel model;
        model.scan(quests);
        QCOMPARE(model.files.size(), 2);
        QVERIFY(model.files.at(0).readError.isEmpty());
        QVERIFY(!model.files.at(1).readError.isEmpty());
        QVERIFY(model.files.at(1).readError.contains(QStringLiteral("b.c")));
        QVERIFY(model.files.at(1).text.isEmpty());
        QCOMPARE(model.unreadableCount(), 1);
    }

    void validateItemIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("missing");
        // The second number is the item id: 100 is known, 9999 is not, and only the latter is
        // reported.
        QTest::newRow("known and unknown") << "ITEM 1 100\nITEM 1 9999" << QStringList{"9999"};
        QTest::newRow("lower case") << "if (item 12 345) give" << QStringList{"345"};
        // The number joined by a hyphen belongs to the keyword, so 1 is the first number and 777
        // the id.
        QTest::newRow("item with hyphen") << "ITEM-3 1 777" << QStringList{"777"};
        QTest::newRow("eqitem second number") << "EQITEM 5 888" << QStringList{"888"};
        QTest::newRow("eqitem lower case") << "eqitem 100 889" << QStringList{"889"};
        QTest::newRow("single number") << "ITEM 777" << QStringList{};
        QTest::newRow("inside a word") << "GIVEITEM 1 777\nITEM_2 1 778\nxITEM 1 779" << QStringList{};
        QTest::newRow("id not ending a word") << "ITEM 1 777abc" << QStringList{};
        // Zero is not in the known set either, yet it is not reported as missing.
        QTest::newRow("id zero") << "ITEM 1 0" << QStringList{};
        QTest::newRow("beyond int") << "ITEM 1 99999999999" << QStringList{};
        // Repeats are dropped across both keywords and the order is that of first appearance, not
        // numeric: 50 before 40.
        QTest::newRow("once, in first order") << "ITEM 1 50\nITEM 1 40\nITEM 2 50\nEQITEM 0 50\nITEM 1 40"
                                              << QStringList{"50", "40"};
        QTest::newRow("tabs and newlines") << "ITEM\t1\n  60" << QStringList{"60"};
        QTest::newRow("no-break space is no blank") << QString::fromUtf8("ITEM\u00a01 61") << QStringList{};
        // The letter before ITEM does not count as part of a word here, unlike the x in "xITEM"
        // above.
        QTest::newRow("after a latin-1 letter") << QString::fromUtf8("çITEM 1 62") << QStringList{"62"};
        QTest::newRow("item then eqitem") << "ITEM-12 3 70 EQITEM 4 71" << QStringList{"70", "71"};
    }

    void validateItemIds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, missing);
        const QSet<int> known{1, 2, 12, 100};
        NpcQuestModel model;
        QCOMPARE(model.validateItemIds(text, known), missing);
        // With no known ids at all the check reports nothing, rather than calling every id
        // missing.
        QVERIFY(model.validateItemIds(text, QSet<int>()).isEmpty());
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated .moc must be included after it or
// the program does not link.
QEL_TEST_MAIN(tst_NpcQuestModel)
#include "tst_NpcQuestModel.moc"
