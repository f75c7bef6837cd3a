/*
 * Checks the reader and writer of ChristmasMission.txt on the model alone, without a page. Reading
 * cases write raw bytes to a fresh file, load it and compare a one-line summary of each mission
 * with the expected text; lastError carries what load has to say. Saving cases fill or change the
 * mission list, then look at the exact bytes, the backup beside the file and the error text. The
 * files lie in one temporary folder shared by the cases, kept apart by their subfolders or names.
 */
#include "TestMain.h"

#include "ChristmasMissionModel.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// One line per mission: "id|title|name:total,name:total|reward;reward".
QString describe(const QList<ChristmasMission>& missions)
{
    // A mission without mobs or rewards still keeps its bars: an untouched one reads "0|||", while
    // an empty mission list gives an empty string.
    QStringList out;
    for (const ChristmasMission& m : missions) {
        QStringList mobs;
        for (const auto& mob : m.mobs)
            mobs << mob.first + QLatin1Char(':') + QString::number(mob.second);
        // The three texts go into a single arg call, which replaces its markers in one pass, so a
        // percent sign in a title is not taken for a marker.
        out << QStringLiteral("%1|%2|%3|%4").arg(m.id).arg(m.title, mobs.join(QLatin1Char(',')),
                                                          m.rewards.join(QLatin1Char(';')));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class tst_ChristmasMissionModel : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Grows with each file written, giving f1, f2 and so on. Backups are searched by folder, so
    // two cases must not share one.
    int counter = 0;

    // Hands back the path of a new file with exactly these bytes; the folder in it is made by the
    // write.
    QString writeFile(const QByteArray& bytes)
    {
        const QString path = tmp.filePath(QStringLiteral("f%1/ChristmasMission.txt").arg(++counter));
        TestFiles::write(path, bytes);
        return path;
    }

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("missions");

        // The blank line between the two missions neither ends nor opens one; the "#" line does
        // that.
        QTest::newRow("written form") << QByteArray("# Missao 1\nId=7\nTitle=Lobos\nMobName_0=Lobo\nMobTotal_0=20\n"
                                                    "Reward_0=Gema\nReward_1=Ouro\n\n# Missao 2\nId=8\nTitle=Ursos\n")
                                      << "7|Lobos|Lobo:20|Gema;Ouro\n8|Ursos||";
        // Keys are matched without regard to case, and blanks around key and value are dropped.
        QTest::newRow("case and blanks") << QByteArray("#\n  id = 7  \nTITLE=  Neve \nmobname_0 = Yeti\nMOBTOTAL_0= 5\n")
                                         << "7|Neve|Yeti:5|";
        QTest::newRow("line without =") << QByteArray("#\nTitle\nTitle=A\n") << "0|A||";
        // Index 2 arrives first, so entries 0 and 1 are filled in with an empty name and a total
        // of 0.
        QTest::newRow("sparse mobs") << QByteArray("#\nMobName_2=Rena\n") << "0||:0,:0,Rena:0|";
        // The "x" reads as index 0, so the 9 lands on mob 0, which so far exists only as the
        // filler in front of B.
        QTest::newRow("total key not a number") << QByteArray("#\nMobName_1=B\nMobTotal_x=9\n") << "0||:9,B:0|";
        QTest::newRow("negative index skipped") << QByteArray("#\nMobName_-1=X\nMobName_0=Y\n") << "0||Y:0|";
        // A "#" starts a new mission whatever follows it. Id=1 opened the first by itself, and
        // Title=B therefore belongs to a second with id 0.
        QTest::newRow("comment splits") << QByteArray("Id=1\n# comentario\nTitle=B\n") << "1|||\n0|B||";
        QTest::newRow("key before any #") << QByteArray("Id=3\n") << "3|||";
        QTest::newRow("later values replace") << QByteArray("#\nId=1\nId=2\nMobName_0=A\nMobName_0=B\nMobTotal_0=1\nMobTotal_0=2\n")
                                              << "2||B:2|";
        // Rewards are appended in file order; the number in the key does not sort them.
        QTest::newRow("reward order, not N") << QByteArray("#\nReward_5=primeiro\nReward_1=segundo\n")
                                             << "0|||primeiro;segundo";
        // 99999999999 does not fit a 32-bit int and falls back to 0, just like the letters.
        QTest::newRow("bad numbers read 0") << QByteArray("#\nId=abc\nMobName_0=A\nMobTotal_0=muitos\n#\nId=99999999999\n")
                                            << "0||A:0|\n0|||";
        QTest::newRow("value holds =") << QByteArray("#\nTitle=a=b\n") << "0|a=b||";
        QTest::newRow("unknown keys skipped") << QByteArray("#\nLevel=5\nReward=sem numero\nTitle=T\n") << "0|T||";
        // Only a known key or a "#" opens a mission, so this file gives an empty list.
        QTest::newRow("unknown key opens nothing") << QByteArray("Foo=1\n") << "";
        QTest::newRow("cr lf and latin-1") << QByteArray("# Miss\xe3o\r\nTitle=Tren\xf3 do Noel\r\nReward_0=Ma\xe7\xe3\r\n")
                                           << QString::fromUtf8("0|Trenó do Noel||Maçã");
        QTest::newRow("empty file") << QByteArray() << "";
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, missions);
        ChristmasMissionModel model;
        QVERIFY(model.load(writeFile(file)));
        QCOMPARE(describe(model.missions), missions);
        QVERIFY(model.lastError.isEmpty());
    }

    // An absurd index is ignored instead of growing the list to its size;
    // the lines are named in lastError.
    void absurdMobIndexIsIgnored_data()
    {
        // A null missions text marks the row whose summary would be too long to spell out; the
        // case then checks the list's size instead. An empty but non-null text means that no
        // mission is expected.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("missions");
        QTest::addColumn<QString>("ignoredLines");
        QTest::newRow("at the bound") << QByteArray("#\nMobName_99=Fim\n") << QString() << QString();
        QTest::newRow("past the bound") << QByteArray("#\nMobName_0=A\nMobName_100=B\n") << "0||A:0|" << "3";
        QTest::newRow("two billion") << QByteArray("#\nMobName_2000000000=A\nMobTotal_2147483647=5\nTitle=T\n")
                                     << "0|T||" << "2, 3";
        // A number too large for int counts as past the bound here; it does not fall back to index
        // 0 as "x" does.
        QTest::newRow("beyond int") << QByteArray("#\nMobTotal_99999999999999999999=5\n") << "0|||" << "2";
        // An ignored line does not open a mission either, so the list stays empty.
        QTest::newRow("before any #") << QByteArray("MobName_5000=A\n") << "" << "1";
    }

    void absurdMobIndexIsIgnored()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, missions);
        QFETCH(QString, ignoredLines);
        ChristmasMissionModel model;
        QVERIFY(model.load(writeFile(file)));
        if (missions.isNull()) {
            QCOMPARE(model.missions.size(), 1);
            // The highest allowed index is 99, which makes 100 entries.
            QCOMPARE(model.missions.at(0).mobs.size(), ChristmasMissionModel::maxMobIndex + 1);
            QCOMPARE(model.missions.at(0).mobs.last().first, QStringLiteral("Fim"));
        } else {
            QCOMPARE(describe(model.missions), missions);
        }
        if (ignoredLines.isEmpty())
            QVERIFY(model.lastError.isEmpty());
        else
            QCOMPARE(model.lastError, QStringLiteral("Linhas ignoradas (indice de mob acima de 99): ") + ignoredLines);
    }

    void missingAndUnreadable()
    {
        ChristmasMissionModel model;
        // A leftover mission, there to show that loading a missing file empties the list.
        model.missions.append(ChristmasMission());
        const QString missing = tmp.filePath(QStringLiteral("none/ChristmasMission.txt"));
        // A missing file counts as a successful load of nothing, with a note in lastError. A path
        // that exists but cannot be read returns false.
        QVERIFY(model.load(missing));
        QVERIFY(model.missions.isEmpty());
        QCOMPARE(model.lastError, QStringLiteral("Arquivo nao encontrado: ") + missing);

        const QString folder = tmp.filePath(QStringLiteral("pasta/ChristmasMission.txt"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!model.load(folder));
        QCOMPARE(model.lastError, QStringLiteral("Falha ao abrir"));
        const QString fifo = tmp.filePath(QStringLiteral("fifo.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!model.load(fifo));
    }

    void writtenForm()
    {
        ChristmasMissionModel model;
        ChristmasMission a;
        a.id = 7;
        a.title = QString::fromUtf8("Trenó");
        // The nameless mob in the middle is written out as MobName_1= and MobTotal_1=0, so that
        // Rena keeps index 2.
        a.mobs = {{QStringLiteral("Lobo"), 20}, {QString(), 0}, {QStringLiteral("Rena"), 3}};
        a.rewards = {QStringLiteral("Gema"), QStringLiteral("Ouro")};
        ChristmasMission b;
        model.missions = {a, b};
        const QString path = tmp.filePath(QStringLiteral("w/Data/ChristmasMission.txt"));
        QString error;
        QVERIFY2(model.save(path, &error), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("# Missao 1\nId=7\nTitle=Tren\xf3\nMobName_0=Lobo\nMobTotal_0=20\n"
                                                  "MobName_1=\nMobTotal_1=0\nMobName_2=Rena\nMobTotal_2=3\n"
                                                  "Reward_0=Gema\nReward_1=Ouro\n\n"
                                                  "# Missao 2\nId=0\nTitle=\n\n"));
        ChristmasMissionModel back;
        // Reading the file back must give the same summary, filler mob and accented title
        // included.
        QVERIFY(back.load(path));
        QCOMPARE(describe(back.missions), describe(model.missions));
    }

    void saveKeepsABackupOfTheOldFile()
    {
        const QByteArray old = "# Missao 1\r\nId=1\r\n";
        const QString path = writeFile(old);
        ChristmasMissionModel model;
        QVERIFY(model.load(path));
        model.missions[0].id = 2;
        QVERIFY(model.save(path));
        // Title= is written even when empty, the CR LF ends are gone and a blank line closes the
        // mission.
        QCOMPARE(TestFiles::read(path), QByteArray("# Missao 1\nId=2\nTitle=\n\n"));
        const QStringList backups = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("ChristmasMission.txt.bak.*")});
        QCOMPARE(backups.size(), 1);
        QCOMPARE(TestFiles::read(QFileInfo(path).absolutePath() + QLatin1Char('/') + backups.first()), old);
    }

    void saveFailures()
    {
        const QByteArray old = "# Missao 1\nId=1\n";
        const QString path = writeFile(old);
        ChristmasMissionModel model;
        QVERIFY(model.load(path));
        model.missions[0].title = QString::fromUtf8("Natal €");
        QString error;
        QVERIFY(!model.save(path, &error));
        QVERIFY2(error.contains(QString::fromUtf8("\"€\"")) && error.contains(QStringLiteral("linha 3")), qPrintable(error));
        QCOMPARE(TestFiles::read(path), old);

        // This title has no euro sign, so the encoding check passes. The old file is 16 bytes and
        // fits under the limit as a backup, while 5000 letters do not, so it is the write itself
        // that fails.
        model.missions[0].title = QString(5000, QLatin1Char('x'));
        {
            FileSizeLimit limit(1024);
            QVERIFY(limit.isActive());
            QVERIFY(!model.save(path, &error));
        }
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao gravar ") + path), qPrintable(error));
        QCOMPARE(TestFiles::read(path), old);
    }
};

QEL_TEST_MAIN(tst_ChristmasMissionModel)
#include "tst_ChristmasMissionModel.moc"
