#include "TestMain.h"

#include "FileSizeLimit.h"
#include "GameConfigDropSection.h"
#include "MobBinary.h"
#include "MobDropModel.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray valueLines(int first, int count, int perLine = 10)
{
    QByteArray out;
    for (int k = 0; k < count; ++k) {
        out += QByteArray::number(first + k);
        out += (k + 1) % perLine == 0 || k + 1 == count ? "\n" : " ";
    }
    return out;
}

QList<int> taxList(const MobDropModel& m)
{
    QList<int> out;
    for (int k = 0; k < 64; ++k)
        out << m.dropTaxes[k];
    return out;
}

QList<int> filled(int value, int count = 64)
{
    return QList<int>(count, value);
}

QByteArray defaultSection()
{
    QByteArray s = "Game server drop\n";
    for (int k = 0; k < 6; ++k)
        s += "400 400 400 400 400 400 400 400 400 400\n";
    return s + "400 400 400 400\n";
}

} // namespace

class tst_MobDropTaxes : public QObject
{
    Q_OBJECT

    static QString config(const TempRelease& r) { return QDir(r.gameServer()).filePath(QStringLiteral("gameconfig.txt")); }
    static QString blocked(const TempRelease& r) { return QDir(r.gameServer()).filePath(QStringLiteral("BlockDropItem.txt")); }

private Q_SLOTS:
    void readSection_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("taxes"); // the first values; the rest must be 400

        QList<int> all;
        for (int k = 0; k < 64; ++k)
            all << 1000 + k;
        QTest::newRow("bracketed header, then another key")
            << QByteArray("[Game Server Drop rates]\n" + valueLines(1000, 64) + "Other: 1\n") << 0 << 8 << all;
        QTest::newRow("short section ended by a word line")
            << QByteArray("ServerIP: 10.0.0.1\ngame server drop\n5 6\nExp: x\n") << 1 << 3 << QList<int>{5, 6};
        QTest::newRow("words between values") << QByteArray("Game server drop\nSlot1=500\n") << 0 << 2
                                              << QList<int>{1, 500};
        QTest::newRow("minus directly before") << QByteArray("Game server drop\n10-20 - 3\n") << 0 << 2
                                               << QList<int>{10, -20, 3};
        QTest::newRow("beyond 32 bits") << QByteArray("Game server drop\n7 99999999999 8\n") << 0 << 2
                                        << QList<int>{7, 0, 8};
        QTest::newRow("comments and blanks inside")
            << QByteArray("Game server drop\n# drops\n\n1 2\n   # more\n3\nEnd\n") << 0 << 6 << QList<int>{1, 2, 3};
        QTest::newRow("header's own numbers not taken") << QByteArray("Game server drop 99\n4\n") << 0 << 2
                                                        << QList<int>{4};
        QTest::newRow("commented header is a comment")
            << QByteArray("# Game server drop\n1 2\nGAME SERVER DROP\n3\n") << 2 << 4 << QList<int>{3};
        QTest::newRow("no header") << QByteArray("ServerIP: 1.2.3.4\n1 2 3\n") << -1 << -1 << QList<int>();
        QTest::newRow("section to the end of file, no final line feed")
            << QByteArray("x\nGame server drop\n1 2\n3") << 1 << 4 << QList<int>{1, 2, 3};
        QTest::newRow("crlf") << QByteArray("a\r\nGame server drop\r\n8 9\r\nb\r\n") << 1 << 3 << QList<int>{8, 9};
        QList<int> sixtyFour;
        for (int k = 0; k < 62; ++k)
            sixtyFour << 2;
        sixtyFour << 7 << 8;
        QTest::newRow("64 reached inside a line")
            << QByteArray("Game server drop\n" + QByteArray("2 ").repeated(62) + "\n7 8 9 10 11\n12\n") << 0 << 3
            << sixtyFour;
    }

    void readSection()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, header);
        QFETCH(int, end);
        QFETCH(QList<int>, taxes);
        TempRelease r;
        QVERIFY(TestFiles::write(config(r), content));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        QCOMPARE(m.dropHeaderLine, header);
        QCOMPARE(m.dropEndLine, end);
        QList<int> expect = taxes;
        while (expect.size() < 64)
            expect << 400;
        QCOMPARE(taxList(m), expect);
        QVERIFY(m.taxesLoaded());
        // configLines: the lines as text, without carriage returns, line feeds kept.
        QCOMPARE(m.configLines.join(QString()).toUtf8(), QByteArray(content).replace('\r', QByteArray()));
    }

    void loadFailures()
    {
        TempRelease r;
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes()); // missing file
        QCOMPARE(taxList(m), filled(400));
        QVERIFY(m.configLines.isEmpty());
        QVERIFY(QDir().mkpath(config(r)));
        m.dropTaxes[0] = 1;
        QVERIFY(!m.loadDropTaxes());
        QCOMPARE(m.lastError, QStringLiteral("Nao foi possivel abrir %1").arg(config(r)));
        QCOMPARE(taxList(m), filled(400));
        QVERIFY(!m.taxesLoaded());
    }

    // The written section: "Game server drop" and seven lines of taxes.
    void writerLines()
    {
        int taxes[64];
        for (int k = 0; k < 64; ++k)
            taxes[k] = k == 9 ? -5 : 400;
        const QList<QByteArray> lines =
            GameConfigDropSection::sectionLines(GameConfigDropSection::valueTexts(taxes), "\n");
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.at(0), QByteArray("Game server drop\n"));
        QCOMPARE(lines.at(1), QByteArray("400 400 400 400 400 400 400 400 400 -5\n"));
        for (int k = 2; k < 7; ++k)
            QCOMPARE(lines.at(k), QByteArray("400 400 400 400 400 400 400 400 400 400\n"));
        QCOMPARE(lines.at(7), QByteArray("400 400 400 400\n"));
    }

    // A missing file becomes the 8 section lines alone.
    void saveCreatesMissingFile()
    {
        TempRelease r;
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        m.dropTaxes[0] = 500;
        QString error;
        QVERIFY2(m.saveDropTaxes(&error), qPrintable(error));
        QByteArray expect = defaultSection();
        expect.replace("drop\n400 ", "drop\n500 ");
        QCOMPARE(TestFiles::read(config(r)), expect);
        QCOMPARE(m.dropHeaderLine, 0);
        QCOMPARE(m.dropEndLine, 8);
    }

    void saveReplacesOnlyTheSection_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray sec = defaultSection();
        QTest::newRow("section in the middle")
            << QByteArray("# top\nServerIP: 1.2.3.4\n[Game Server Drop rates]\n# drops\n1 2 3\n\nOther: x\n# tail\n")
            << QByteArray("# top\nServerIP: 1.2.3.4\n" + sec + "Other: x\n# tail\n");
        QTest::newRow("64 values, comment after kept")
            << QByteArray("Game server drop\n" + valueLines(400, 64, 64).replace(QByteArray::number(400 + 63), "400")
                          + "# after\n")
            << QByteArray(sec + "# after\n");
        QTest::newRow("no section, last line not blank") << QByteArray("a: 1\nb: 2\n") << QByteArray("a: 1\nb: 2\n\n" + sec);
        QTest::newRow("no section, no final line feed") << QByteArray("a: 1") << QByteArray("a: 1\n\n" + sec);
        QTest::newRow("no section, last line blank") << QByteArray("a: 1\n\n") << QByteArray("a: 1\n\n" + sec);
        QTest::newRow("empty file") << QByteArray() << sec;
        QTest::newRow("crlf lines keep their ends")
            << QByteArray("a: 1\r\nGame server drop\r\n400\r\nb: x\r\n")
            << QByteArray("a: 1\r\n" + QByteArray(sec).replace("\n", "\r\n") + "b: x\r\n");
    }

    void saveReplacesOnlyTheSection()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TempRelease r;
        QVERIFY(TestFiles::write(config(r), before));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        for (int k = 0; k < 64; ++k)
            m.dropTaxes[k] = 400;
        QString error;
        QVERIFY2(m.saveDropTaxes(&error), qPrintable(error));
        QCOMPARE(TestFiles::read(config(r)), after);
        // A second save gives the same file.
        QVERIFY(m.saveDropTaxes(&error));
        QCOMPARE(TestFiles::read(config(r)), after);
        QCOMPARE(m.dropEndLine - m.dropHeaderLine, 8);
        QCOMPARE(m.configLines.at(m.dropHeaderLine), QStringLiteral("Game server drop\n"));
    }

    // The save reads the file again: an IP rewritten since the load, lines
    // added before the section and Latin-1 bytes all survive.
    void saveKeepsChangesMadeSinceLoad()
    {
        TempRelease r;
        const QByteArray loaded = "# Configura\xe7\xe3o do servidor\r\nServerIP: 192.0.2.10\r\nNome: Mundo \xc9pico\n"
                                  "Game server drop\n1 2 3\nModo: PvP\n# coment\xe1rio final \xff\n";
        QVERIFY(TestFiles::write(config(r), loaded));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        QCOMPARE(m.dropTaxes[2], 3);

        // The IP editor rewrites the file meanwhile.
        const QByteArray edited = "# Configura\xe7\xe3o do servidor\r\nServerIP: 203.0.113.7\r\nNome: Mundo \xc9pico\n"
                                  "Extra: \xe7\n\nGame server drop\n1 2 3\nModo: PvP\n# coment\xe1rio final \xff\n";
        QVERIFY(TestFiles::write(config(r), edited));

        m.dropTaxes[0] = 900;
        QString error;
        QVERIFY2(m.saveDropTaxes(&error), qPrintable(error));
        QByteArray section = defaultSection();
        section.replace("drop\n400 400 400", "drop\n900 2 3");
        const QByteArray expect = "# Configura\xe7\xe3o do servidor\r\nServerIP: 203.0.113.7\r\nNome: Mundo \xc9pico\n"
                                  "Extra: \xe7\n\n"
                                  + section + "Modo: PvP\n# coment\xe1rio final \xff\n";
        QCOMPARE(TestFiles::read(config(r)), expect);
        QVERIFY(!TestFiles::read(config(r)).contains("\xef\xbf\xbd"));
    }

    // Taxes the operator did not change keep the text the file holds for
    // them, also one beyond 32 bits (read as 0) and one edited on disk since the load.
    void untouchedTaxesKeepTheirText()
    {
        TempRelease r;
        QVERIFY(TestFiles::write(config(r), "Game server drop\n0400 99999999999 -0 7 5\nFim: x\n"));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        QCOMPARE(taxList(m).mid(0, 6), (QList<int>{400, 0, 0, 7, 5, 400}));
        m.dropTaxes[3] = 8;
        QVERIFY(TestFiles::write(config(r), "Game server drop\n0400 99999999999 -0 7 55\nFim: x\n"));
        QString error;
        QVERIFY2(m.saveDropTaxes(&error), qPrintable(error));
        QByteArray expect = defaultSection();
        expect.replace("drop\n400 400 400 400 400 ", "drop\n0400 99999999999 -0 8 55 ");
        QCOMPARE(TestFiles::read(config(r)), expect + "Fim: x\n");
    }

    // A file that cannot be read is never written.
    void unreadableFileIsNotWritten()
    {
        TempRelease r;
        QVERIFY(TestFiles::write(config(r), "a: 1\n"));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        QVERIFY(QFile::remove(config(r)));
        QCOMPARE(mkfifo(QFile::encodeName(config(r)).constData(), 0600), 0);
        QString error;
        QVERIFY(!m.saveDropTaxes(&error));
        QCOMPARE(error, QStringLiteral("Nao foi possivel abrir %1").arg(config(r)));
        QCOMPARE(m.lastError, error);
        QFileInfo info(config(r));
        QVERIFY(!info.isFile()); // still the FIFO
        QVERIFY(QFileInfo::exists(config(r)));
    }

    // After a failed load the defaults on screen are not the file's taxes:
    // the save refuses instead of writing them.
    void failedLoadIsNotSaved()
    {
        TempRelease r;
        const QByteArray content = "Game server drop\n1 2 3\n";
        QVERIFY(TestFiles::write(config(r) + QStringLiteral(".real"), content));
        QCOMPARE(mkfifo(QFile::encodeName(config(r)).constData(), 0600), 0);
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(!m.loadDropTaxes());
        // The file becomes readable again, but the taxes held are still the defaults.
        QVERIFY(QFile::remove(config(r)));
        QVERIFY(QFile::rename(config(r) + QStringLiteral(".real"), config(r)));
        QString error;
        QVERIFY(!m.saveDropTaxes(&error));
        QCOMPARE(error,
                 QStringLiteral("As taxas de drop nao foram carregadas de %1; recarregue antes de salvar.").arg(config(r)));
        QCOMPARE(TestFiles::read(config(r)), content);
        // Never loaded at all: refused too.
        MobDropModel fresh;
        fresh.setGameServerPath(r.gameServer());
        QVERIFY(!fresh.saveDropTaxes(&error));
        QCOMPARE(TestFiles::read(config(r)), content);
    }

    void fullDiskKeepsFile()
    {
        TempRelease r;
        const QByteArray content = "# " + QByteArray(50, 'x') + "\nGame server drop\n1\n";
        QVERIFY(TestFiles::write(config(r), content));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadDropTaxes());
        const QStringList lines = m.configLines;
        QString error;
        {
            FileSizeLimit limit(100);
            QVERIFY(limit.isActive());
            QVERIFY(!m.saveDropTaxes(&error));
        }
        QVERIFY(error.startsWith(QStringLiteral("Falha ao gravar ")));
        QCOMPARE(TestFiles::read(config(r)), content);
        QCOMPARE(m.configLines, lines);
    }

    // The taxes of one release are never saved into another.
    void folderChangeForgetsTaxes()
    {
        TempRelease a;
        TempRelease b;
        QVERIFY(TestFiles::write(config(a), "Game server drop\n1 2 3\n"));
        QVERIFY(TestFiles::write(config(b), "Game server drop\n7 8 9\n"));
        MobDropModel m;
        m.setGameServerPath(a.gameServer());
        QVERIFY(m.loadDropTaxes());
        QVERIFY(m.loadBlockedItems());
        m.setGameServerPath(b.gameServer());
        QString error;
        QVERIFY(!m.saveDropTaxes(&error));
        QVERIFY(!m.saveBlockedItems(&error));
        QCOMPARE(TestFiles::read(config(b)), QByteArray("Game server drop\n7 8 9\n"));
        QVERIFY(!QFileInfo::exists(blocked(b)));
    }

    // ------------------------------------------------------ BlockDropItem.txt

    void blockedRead()
    {
        TempRelease r;
        QVERIFY(TestFiles::write(blocked(r), "# comentario\n// x\n,sem id\nabc, nome\n-3, y\n0, zero\n\n"
                                             "412 , Pena de fenix , rara\r\n9,\n  77,Dup\n77, Dup2\nsem virgula\n"));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadBlockedItems());
        QCOMPARE(m.blockedItems.size(), 4);
        QCOMPARE(m.blockedItems.at(0).itemId, 412);
        QCOMPARE(m.blockedItems.at(0).name, QStringLiteral("Pena de fenix , rara"));
        QCOMPARE(m.blockedItems.at(1).itemId, 9);
        QCOMPARE(m.blockedItems.at(1).name, QString());
        QCOMPARE(m.blockedItems.at(2).name, QStringLiteral("Dup"));
        QCOMPARE(m.blockedItems.at(3).name, QStringLiteral("Dup2"));

        QString error;
        QVERIFY2(m.saveBlockedItems(&error), qPrintable(error));
        QCOMPARE(TestFiles::read(blocked(r)),
                 QByteArray("# Itens que nunca dropam (ID, nome)\n412, Pena de fenix , rara\n9, \n77, Dup\n77, Dup2\n"));
        QVERIFY(m.loadBlockedItems());
        QCOMPARE(m.blockedItems.at(1).name, QString());
    }

    // A file whose lines end in a lone CR is read line by line, as one in LF.
    void blockedReadLoneCr()
    {
        TempRelease r;
        QVERIFY(TestFiles::write(blocked(r), "# bloqueados\r412, Pena\r9, nota\r"));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadBlockedItems());
        QCOMPARE(m.blockedItems.size(), 2);
        QCOMPARE(m.blockedItems.at(0).itemId, 412);
        QCOMPARE(m.blockedItems.at(0).name, QStringLiteral("Pena"));
        QCOMPARE(m.blockedItems.at(1).itemId, 9);
        QCOMPARE(m.blockedItems.at(1).name, QStringLiteral("nota"));
    }

    // A note the operator did not edit keeps its own bytes; an edited one is UTF-8.
    void blockedNotesKeepTheirBytes()
    {
        TempRelease r;
        QVERIFY(TestFiles::write(blocked(r), "5, Po\xe7\xe3o rara\n6, Escudo \xc9pico\n7, Cora\xc3\xa7\xc3\xa3o\n"));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadBlockedItems());
        QCOMPARE(m.blockedItems.at(0).name, QString::fromUtf8("Poção rara"));
        QCOMPARE(m.blockedItems.at(2).name, QString::fromUtf8("Coração"));
        m.blockedItems[1].name = QString::fromUtf8("Escudo Épico!");
        BlockedDropItem added;
        added.itemId = 8;
        added.name = QString::fromUtf8("Lâmina");
        m.blockedItems.append(added);
        QString error;
        QVERIFY(m.saveBlockedItems(&error));
        QCOMPARE(TestFiles::read(blocked(r)),
                 QByteArray("# Itens que nunca dropam (ID, nome)\n5, Po\xe7\xe3o rara\n6, Escudo \xc3\x89pico!\n"
                            "7, Cora\xc3\xa7\xc3\xa3o\n8, L\xc3\xa2mina\n"));
    }

    void blockedMissingFileAndEmptyList()
    {
        TempRelease r;
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadBlockedItems());
        QVERIFY(m.blockedItems.isEmpty());
        QVERIFY(m.blockedItemsLoaded());
        QString error;
        QVERIFY(m.saveBlockedItems(&error));
        QCOMPARE(TestFiles::read(blocked(r)), QByteArray("# Itens que nunca dropam (ID, nome)\n"));
    }

    // After a failed load the (empty) list is not saved over the file.
    void blockedFailedLoadIsNotSaved()
    {
        TempRelease r;
        QCOMPARE(mkfifo(QFile::encodeName(blocked(r)).constData(), 0600), 0);
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(!m.loadBlockedItems());
        QCOMPARE(m.lastError, QStringLiteral("Nao foi possivel abrir %1").arg(blocked(r)));
        QVERIFY(!m.blockedItemsLoaded());
        BlockedDropItem item;
        item.itemId = 3;
        m.blockedItems.append(item);
        QString error;
        QVERIFY(!m.saveBlockedItems(&error));
        QCOMPARE(error, QStringLiteral("A lista de itens bloqueados nao foi carregada de %1; recarregue antes de salvar.")
                            .arg(blocked(r)));
        QVERIFY(!QFileInfo(blocked(r)).isFile()); // still the FIFO
    }

    void blockedFullDiskKeepsFile()
    {
        TempRelease r;
        const QByteArray content = "1, " + QByteArray(120, 'n') + "\n";
        QVERIFY(TestFiles::write(blocked(r), content));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadBlockedItems());
        QString error;
        {
            FileSizeLimit limit(60);
            QVERIFY(limit.isActive());
            QVERIFY(!m.saveBlockedItems(&error));
        }
        QVERIFY(error.startsWith(QStringLiteral("Falha ao gravar ")));
        QCOMPARE(TestFiles::read(blocked(r)), content);
    }

    // ---------------------------------------------------------- chance text

    void chanceText_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("tax");
        QTest::addColumn<QString>("text");
        QTest::newRow("0/0") << 0 << 0 << "~0.250%";
        QTest::newRow("0/100") << 0 << 100 << "~0.250%";
        QTest::newRow("0/400") << 0 << 400 << "~1.00%";
        QTest::newRow("0/800") << 0 << 800 << "~2.08%";
        QTest::newRow("0/200") << 0 << 200 << "~0.500%";
        QTest::newRow("8/400") << 8 << 400 << "~100.00%";
        QTest::newRow("16/400") << 16 << 400 << "~0.020%";
        QTest::newRow("16/100") << 16 << 100 << "~1/20000";
        QTest::newRow("63/1") << 63 << 1 << "~1/2000000";
        QTest::newRow("24/500") << 24 << 500 << "~0.333%";
        QTest::newRow("24/2000") << 24 << 2000 << "~1.33%";
        QTest::newRow("tax above 10000") << 24 << 10001 << "~100.00%";
        QTest::newRow("negative tax") << 0 << -5 << "~100.00%";
        QTest::newRow("slot 70") << 70 << 400 << "~1.00%";
        QTest::newRow("slot -1") << -1 << 100 << "~0.250%";
        QTest::newRow("56/100") << 56 << 100 << "~100.00%";
    }

    void chanceText()
    {
        QFETCH(int, slot);
        QFETCH(int, tax);
        QFETCH(QString, text);
        QCOMPARE(MobDropModel::approximateChanceText(slot, tax), text);
    }

    void builtInDivisors()
    {
        const int expect[64] = {400,  400,  400,  400,  400,  400,  400,  400,  4,     4,     4,     4,    900,
                                900,  900,  900,  20000, 20000, 20000, 20000, 20000, 20000, 35,    35,    1500,
                                1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500,  1500,  1500,  1500,  1500,  1500,
                                1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500,  1500,  1500,  3000,  3000,  3000,
                                3000, 3000, 3000, 3000, 3000, 1,    35,   500,   2500,  5000,  5000,  10000, 20000};
        for (int s = 0; s < 64; ++s)
            QCOMPARE(MobBinary::fixDropTax(s), expect[s]);
        QCOMPARE(MobBinary::fixDropTax(-1), 400);
        QCOMPARE(MobBinary::fixDropTax(64), 400);
    }
};

QEL_TEST_MAIN(tst_MobDropTaxes)
#include "tst_MobDropTaxes.moc"
