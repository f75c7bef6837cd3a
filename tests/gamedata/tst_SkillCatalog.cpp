/*
 * Checks how SkillCatalog reads a skill CSV and how it answers afterwards. The fixtures are raw
 * bytes written to a temporary folder, so encodings and line ends reach the loader exactly as
 * typed. Most checks go through load() and then look at skills, lastError or skillName(). Objects
 * that are loaded a second time show that a failed load drops the earlier skills and does not
 * leave them looking current.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "SkillCatalog.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <sys/stat.h>

class tst_SkillCatalog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    int counter = 0;

    // The rising counter gives each call its own file, so one case cannot read another's fixture.
    // A failed write ends the run through qFatal, because QVERIFY returns without a value and
    // cannot be used in a function that returns a path.
    QString writeCsv(const QByteArray& text)
    {
        const QString path = tmp.filePath(QStringLiteral("skilldata_%1.csv").arg(++counter));
        if (!TestFiles::write(path, text))
            qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("yields");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");

        // The name is the text after the last comma: "12,abc,Golpe_Duplo" gives "Golpe Duplo",
        // with underscores turned into blanks.
        QTest::newRow("underscores") << QByteArray("12,abc,Golpe_Duplo") << true << 12 << "Golpe Duplo";
        QTest::newRow("empty name") << QByteArray("12,abc,") << true << 12 << "Skill 12";
        QTest::newRow("blank name") << QByteArray("12,abc,   ") << true << 12 << "Skill 12";
        QTest::newRow("no comma") << QByteArray("Golpe") << false << 0 << "";
        QTest::newRow("only comma first") << QByteArray(",x") << false << 0 << "";
        QTest::newRow("leading comma, more commas") << QByteArray(",a,Nome") << true << 0 << "Nome";
        QTest::newRow("id not a number") << QByteArray("id,name") << true << 0 << "name";
        // 99999999999 does not fit a 32-bit int, so the id becomes 0, as for text that is no
        // number, and not a wrapped value.
        QTest::newRow("id beyond 32 bits") << QByteArray("99999999999,x,Grande") << true << 0 << "Grande";
        QTest::newRow("negative id") << QByteArray("-1,x") << false << 0 << "";
        QTest::newRow("full editor line")
            << QByteArray("30,2,1,40,5,3,1,100,0,0,0,0,0,10.0.0.10.0.0.0.0,10.0.0.10.0.0.0.0,1,0,1,1,0,0,0,50,Chama_Azul")
            << true << 30 << "Chama Azul";
        QTest::newRow("blanks and crlf") << QByteArray("  7 , x ,  Golpe  \r") << true << 7 << "Golpe";
        QTest::newRow("utf-8 kept") << QByteArray("3,x,F\xc3\xbaria") << true << 3 << QString::fromUtf8("Fúria");
        // The bytes E7 E3 are not valid UTF-8, since E7 must be followed by continuation bytes, so
        // the line is read as Latin-1.
        QTest::newRow("latin-1 fallback") << QByteArray("3,x,Maldi\xe7\xe3o") << true << 3
                                          << QString::fromUtf8("Maldição");
        QTest::newRow("latin-1 byte for a-acute") << QByteArray("4,x,J\xe1") << true << 4 << QString::fromUtf8("Já");
    }

    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, yields);

        SkillCatalog c;
        // A good line after it, so the file always gives at least one skill.
        QVERIFY(c.load(writeCsv(line + "\n200,x,Fim\n")));
        QCOMPARE(c.skills.size(), yields ? 2 : 1);
        QCOMPARE(c.skills.last().id, 200);
        if (yields) {
            QTEST(c.skills.first().id, "id");
            QTEST(c.skills.first().name, "name");
        }
    }

    void encodingIsChosenPerLine()
    {
        SkillCatalog c;
        // The same word comes first in Latin-1 and then in UTF-8. One encoding for the whole file
        // would garble one of the two.
        QVERIFY(c.load(writeCsv("1,x,Ma\xe7\xe3\n2,x,Ma\xc3\xa7\xc3\xa3\n")));
        QCOMPARE(c.skills.size(), 2);
        QCOMPARE(c.skills.at(0).name, QString::fromUtf8("Maçã"));
        QCOMPARE(c.skills.at(1).name, QString::fromUtf8("Maçã"));
    }

    void skillName()
    {
        SkillCatalog c;
        // Of two skills with id 5 the first one wins. Id 0 is an ordinary id with its own name,
        // and the blank line is skipped without an error.
        QVERIFY(c.load(writeCsv("5,x,Primeiro\n5,x,Segundo\n\n0,x,Zero\n")));
        QCOMPARE(c.skillName(5), QStringLiteral("Primeiro"));
        QCOMPARE(c.skillName(0), QStringLiteral("Zero"));
        QCOMPARE(c.skillName(300), QStringLiteral("Skill 300"));
        QVERIFY(c.lastError.isEmpty());
    }

    void failures()
    {
        SkillCatalog c;
        QVERIFY(c.load(writeCsv("1,x,Um\n")));

        const QString missing = tmp.filePath(QStringLiteral("nao_existe.csv"));
        QVERIFY(!c.load(missing));
        QVERIFY(c.skills.isEmpty());
        QCOMPARE(c.lastError, QStringLiteral("Não foi possível abrir %1").arg(missing));

        // Not one line gives a skill, so load() fails, yet lastError is empty: the file could be
        // opened. This also shows that the error of the previous load is cleared.
        QVERIFY(!c.load(writeCsv("sem virgula\n,x\n-3,y\n\n")));
        QVERIFY(c.skills.isEmpty());
        QVERIFY(c.lastError.isEmpty());
        QCOMPARE(c.skillName(1), QStringLiteral("Skill 1"));
    }

    // Something in the file's place that is not a file is refused at once: a
    // FIFO would otherwise hold the window's start-up for ever.
    void notAFileIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        const QString fifo = tmp.filePath(QStringLiteral("fifo_skilldata.csv"));
        // The FIFO has no writer, so a plain blocking open for reading would wait here and the
        // test would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("fifo") << fifo;
        QTest::newRow("folder") << tmp.path();
    }

    void notAFileIsRefused()
    {
        QFETCH(QString, path);
        SkillCatalog c;
        QVERIFY(c.load(writeCsv("1,x,Um\n")));
        QVERIFY(!c.load(path));
        QVERIFY(c.skills.isEmpty());
        QCOMPARE(c.lastError, QStringLiteral("Não foi possível abrir %1").arg(path));
    }
};

QEL_TEST_MAIN(tst_SkillCatalog)
#include "tst_SkillCatalog.moc"
