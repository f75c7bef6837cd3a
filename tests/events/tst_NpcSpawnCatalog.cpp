/*
 * Exercises the spawn catalogue against throwaway GameServer folders holding real files on disk.
 * Small helpers build mob records and generator text, a scan joins the two into a list, and that
 * list is flattened to one string so a comparison covers content and order at once. The move tests
 * then rewrite coordinates and check both the file's bytes and the list held in memory. A move
 * depends on an earlier scan, since the scan supplies the folder path and the contents the move is
 * checked against.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "MobRecord.h"
#include "NpcSpawnCatalog.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Starts from a zero-filled buffer and writes the name and level only when the header fits, so the
// setters are not run on a record shorter than the header. A smaller size yields plain zero bytes.
QByteArray mob(const QByteArray& name, int level, int size = 1040)
{
    QByteArray rec(size, '\0');
    if (size >= MobRecord::kHeaderSize) {
        MobRecord::setName(&rec, QString::fromLatin1(name));
        MobRecord::setLevel(&rec, level);
    }
    return rec;
}

// Produces one complete generator block ending in a newline, so blocks can be concatenated. They
// are numbered from 0 in file order: in gen("A", 1, 1) + gen("B", 2, 2), B is generator 1.
// Negative coordinates are written as they are.
QByteArray gen(const QByteArray& leader, int x, int y)
{
    return "#\t[AUTO]\n\tLeader:\t\t" + leader + "\n\tStartX:\t\t" + QByteArray::number(x) + "\n\tStartY:\t\t"
           + QByteArray::number(y) + "\n";
}

// A GameServer folder with the given NPCGener.txt and mob files.
struct Folder
{
    // The directory and everything in it are removed when the Folder goes out of scope, so a
    // Folder must outlive each catalogue call that reads or writes its files.
    QTemporaryDir dir;
    QString gs() const { return dir.path(); }
    QString gener() const { return dir.filePath(QStringLiteral("NPCGener.txt")); }
    bool addMob(const QString& file, const QByteArray& bytes)
    {
        // The npc folder is not created anywhere else, so the write helper has to create missing
        // parent folders. The name may hold a subfolder, as in "sub/M500".
        return TestFiles::write(dir.filePath(QStringLiteral("npc/") + file), bytes);
    }
    bool setGener(const QByteArray& text) { return TestFiles::write(gener(), text); }
};

// Keeps the list order and writes each spawn as level:x,y:leader:name:#index, for example
// "505:10,20:M505:Mob 505:#0". Spawns are separated by one blank, so names containing blanks are
// still readable but not meant to be parsed back.
QString summary(const NpcSpawnCatalog& c)
{
    QStringList out;
    for (const NpcSpawnInfo& s : c.spawns)
        out << QStringLiteral("%1:%2,%3:%4:%5:#%6")
                   .arg(s.level)
                   .arg(s.startX)
                   .arg(s.startY)
                   .arg(s.leader, s.mobName)
                   .arg(s.generatorIndex);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, which supplies its rows. The tests share no members; each one builds its own catalogue,
// so their order does not matter.
class tst_NpcSpawnCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanReadsEventGenerators_data()
    {
        QTest::addColumn<QByteArray>("gener");
        QTest::addColumn<QString>("spawns");
        QTest::newRow("level 505") << gen("M505", 10, 20) << "505:10,20:M505:Mob 505:#0";
        // The index counts generators in the file, not entries in the list: M499 and M510 take
        // numbers 0 and 1 although they are dropped, so M500 is #2. Moves address generators by
        // this number, so it must not be compacted.
        QTest::newRow("499 and 510 left out") << gen("M499", 1, 1) + gen("M510", 2, 2) + gen("M500", 3, 3)
                                                 << "500:3,3:M500:Mob 500:#2";
        // Two generators of one level both stay, in file order. M500b also has a record of only
        // 824 bytes, which shows that the full 1040 are not required.
        QTest::newRow("same level twice")
            << gen("M500", 1, 2) + gen("M500b", 3, 4) << "500:1,2:M500:Mob 500:#0 500:3,4:M500b:Mob 500b:#1";
        QTest::newRow("no StartY") << QByteArray("#\nLeader: M500\nStartX: 5\n") << "";
        QTest::newRow("key before the first header")
            << QByteArray("Leader: M500\nStartX: 5\nStartY: 6\n#\nStartX: 1\nStartY: 1\n") << "";
        QTest::newRow("lower-case leader") << QByteArray("#\nleader: M500\nStartX: 5\nStartY: 6\n") << "";
        // Text that is not a number reads as 0, and 0 is an acceptable coordinate, so the
        // generator is still listed.
        QTest::newRow("StartX not a number") << QByteArray("#\nLeader: M500\nStartX: abc\nStartY: 6\n")
                                             << "500:0,6:M500:Mob 500:#0";
        // 99999999999 does not fit in a 32-bit int and also ends up as 0, rather than as a wrapped
        // value.
        QTest::newRow("StartX too large") << QByteArray("#\nLeader: M500\nStartX: 99999999999\nStartY: 6\n")
                                          << "500:0,6:M500:Mob 500:#0";
        QTest::newRow("negative StartX") << QByteArray("#\nLeader: M500\nStartX: -5\nStartY: 6\n") << "";
        // Blanks around keys and values are trimmed, and a repeated key overwrites the earlier
        // one: StartX goes from 1 to 9.
        QTest::newRow("blank before colon, last value wins")
            << QByteArray("#\n  Leader  :  M505 \nStartX : 1\nStartX: 9\nStartY:\t4\n") << "505:9,4:M505:Mob 505:#0";
        // A line starting with '#' counts as a header even when "//" follows it. The disabled
        // block therefore uses up number 1 and the next M505 becomes #2, while the leading "//"
        // line uses no number.
        QTest::newRow("comments, commented header shifts numbers")
            << QByteArray("// cabecalho\n") + gen("M500", 1, 1) + "#//desligado\n//Leader: M505\n" + gen("M505", 2, 2)
            << "500:1,1:M500:Mob 500:#0 505:2,2:M505:Mob 505:#2";
        // A carriage return left on the value would become part of the leader's file name, and the
        // lookup of M500 would fail.
        QTest::newRow("CRLF") << QByteArray("#\r\nLeader: M500\r\nStartX: 7\r\nStartY: 8\r\n")
                              << "500:7,8:M500:Mob 500:#0";
        // A carriage return alone ends a line too, and the last line counts without any
        // terminator.
        QTest::newRow("lone CR") << QByteArray("#\rLeader: M500\rStartX: 7\rStartY: 8\r#\rLeader: M505\rStartX: 1\r"
                                               "StartY: 2")
                                 << "500:7,8:M500:Mob 500:#0 505:1,2:M505:Mob 505:#1";
        // The three mark bytes stand directly before '#'. Unless they are skipped, the first line
        // is not seen as a header and the keys below it belong to no generator.
        QTest::newRow("byte-order mark before the first header")
            << QByteArray("\xef\xbb\xbf#\nLeader: M500\nStartX: 7\nStartY: 8\n") << "500:7,8:M500:Mob 500:#0";
        // Only the exact spellings StartX and StartY count. The later "starty: 3" therefore does
        // not displace the 8, even though the last value normally wins.
        QTest::newRow("coordinate keys in another letter case")
            << QByteArray("#\nLeader: M500\nstartx: 1\nStartX: 7\nSTARTY: 2\nStartY: 8\nstarty: 3\n")
            << "500:7,8:M500:Mob 500:#0";
        QTest::newRow("empty name gives the leader") << gen("Nameless", 1, 1) << "501:1,1:Nameless:Nameless:#0";
        QTest::newRow("short mob file") << gen("Short", 1, 1) << "";
        // This is the smallest record accepted; the row above uses one byte less.
        QTest::newRow("exactly 96 bytes") << gen("Head", 1, 1) << "502:1,1:Head:Head96:#0";
        QTest::newRow("missing mob file") << gen("Nobody", 1, 1) << "";
        // Only a plain name of a regular file inside npc/ is looked up.
        QTest::newRow("parent folder") << gen("../Outside", 1, 1) << "";
        // The temporary path is unknown when the rows are built, so ABS is a marker that the test
        // replaces with the real absolute path of M500.
        QTest::newRow("absolute path") << gen("ABS", 1, 1) << "";
        QTest::newRow("subfolder") << gen("sub/M500", 1, 1) + gen("sub\\M500", 1, 1) << "";
        QTest::newRow("folder as leader") << gen("sub", 1, 1) << "";
        // Opening a fifo for reading normally blocks until a writer appears, so the file type has
        // to be checked before the open.
        QTest::newRow("fifo as leader") << gen("Fifo", 1, 1) << "";
        QTest::newRow("device as leader") << gen("Null", 1, 1) << "";
        // A link is followed when its target is a regular file. The leader keeps the link's name,
        // while level and display name come from the target's record.
        QTest::newRow("linked mob file") << gen("Linked", 1, 1) << "500:1,1:Linked:Mob 500:#0";
        QTest::newRow("key with a TAB inside") << QByteArray("#\nLea\tder: M500\nStartX: 7\nStartY: 8\n") << "";
        QTest::newRow("keys before the first generator")
            << QByteArray("Leader: M505\nStartX: 1\nStartY: 2\n#\nStartX: 7\nStartY: 8\n") << "";
    }

    void scanReadsEventGenerators()
    {
        QFETCH(QByteArray, gener);
        QFETCH(QString, spawns);
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("M499"), mob("Mob 499", 499)));
        QVERIFY(f.addMob(QStringLiteral("M500"), mob("Mob 500", 500)));
        QVERIFY(f.addMob(QStringLiteral("M500b"), mob("Mob 500b", 500, 824)));
        QVERIFY(f.addMob(QStringLiteral("M505"), mob("Mob 505", 505)));
        QVERIFY(f.addMob(QStringLiteral("M510"), mob("Mob 510", 510)));
        QVERIFY(f.addMob(QStringLiteral("Nameless"), mob("", 501)));
        // Cuts a valid record to 95 bytes, so its name and level are intact and only the length
        // can disqualify it.
        QVERIFY(f.addMob(QStringLiteral("Short"), mob("Short", 503).left(95)));
        QVERIFY(f.addMob(QStringLiteral("Head"), mob("Head96", 502, 96)));
        // Serves two rows: it puts a valid record in a subfolder, and it makes "sub" a directory
        // that can be named as a leader.
        QVERIFY(f.addMob(QStringLiteral("sub/M500"), mob("Sub", 500)));
        // A valid level 500 record just outside npc, so a lookup that followed "../" would really
        // find something.
        QVERIFY(TestFiles::write(f.dir.filePath(QStringLiteral("Outside")), mob("Outside", 500)));
        // Needs npc to exist already, which the mob files written above ensure.
        QCOMPARE(mkfifo(QFile::encodeName(f.dir.filePath(QStringLiteral("npc/Fifo"))).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), f.dir.filePath(QStringLiteral("npc/Null"))));
        QVERIFY(QFile::link(f.dir.filePath(QStringLiteral("npc/M500")), f.dir.filePath(QStringLiteral("npc/Linked"))));
        gener.replace("ABS", QFile::encodeName(f.dir.filePath(QStringLiteral("npc/M500"))));
        QVERIFY(f.setGener(gener));

        NpcSpawnCatalog c;
        QElapsedTimer t;
        t.start();
        c.scan(f.gs());
        // Guards against a scan that waits on the fifo; an ordinary scan of this handful of files
        // stays far below the limit.
        QVERIFY(t.elapsed() < 5000);
        // Skipped generators and unusable mob files are not errors of the scan as a whole.
        QVERIFY(c.lastError.isEmpty());
        QCOMPARE(c.gameServerPath, f.gs());
        QCOMPARE(summary(c), spawns);
    }

    // A block number is an offset from level 500, so block 5 asks for level 505. C stands between
    // A and B in the file to show that filtering keeps file order.
    void blockQueries()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("A"), mob("Alfa", 505)));
        QVERIFY(f.addMob(QStringLiteral("B"), mob("Beta", 505)));
        QVERIFY(f.addMob(QStringLiteral("C"), mob("Gama", 500)));
        QVERIFY(f.setGener(gen("A", 10, 20) + gen("C", 1, 2) + gen("B", 30, 40)));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        QCOMPARE(c.spawnsForBlock(5).size(), 2);
        QCOMPARE(c.spawnsForLevel(505).at(1).leader, QStringLiteral("B"));
        QCOMPARE(c.spawnsForBlock(0).size(), 1);
        QCOMPARE(c.formatBlockLocation(5), QStringLiteral("10,20 (A) · 30,40 (B)"));
        QCOMPARE(c.formatBlockLocation(0), QStringLiteral("1,2 (C)"));
        // A block without spawns still yields display text, naming the level worked out from the
        // block: 500 + 3 = 503.
        QCOMPARE(c.formatBlockLocation(3), QStringLiteral("sem spawn (Level 503)"));
    }

    void missingGeneratorFile()
    {
        Folder f;
        NpcSpawnCatalog c;
        // A leftover entry, so the test proves that a failed scan clears the previous list instead
        // of leaving stale spawns.
        c.spawns.append(NpcSpawnInfo());
        c.scan(f.gs());
        QVERIFY(c.spawns.isEmpty());
        QCOMPARE(c.lastError, QStringLiteral("NPCGener.txt não encontrado: %1").arg(f.gener()));
        QCOMPARE(c.formatBlockLocation(0), QStringLiteral("sem spawn (Level 500)"));
    }

    void readMobLevel()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("Full"), mob("Guia da Vila", 507)));
        QByteArray latin = mob("x", 500);
        // The explicit length of 16 is needed because the literal contains a zero byte, where a
        // plain C string would end. The z bytes behind it must not show up in the name.
        latin.replace(0, 16, QByteArray("Jo\xe3o \x01 \0zzzzzzzz", 16));
        QVERIFY(f.addMob(QStringLiteral("Latin"), latin));
        QVERIFY(f.addMob(QStringLiteral("Short"), QByteArray(95, 'a')));
        QString name = QStringLiteral("unchanged");
        QCOMPARE(NpcSpawnCatalog::readMobLevel(f.dir.filePath(QStringLiteral("npc/Full")), &name), 507);
        QCOMPARE(name, QStringLiteral("Guia da Vila"));
        QCOMPARE(NpcSpawnCatalog::readMobLevel(f.dir.filePath(QStringLiteral("npc/Latin")), &name), 500);
        QCOMPARE(name, QStringLiteral("João \x01 ")); // Latin-1, cut at the zero byte, not trimmed
        // Reset so the check after the failed read can tell an untouched name from one that was
        // overwritten.
        name = QStringLiteral("unchanged");
        QCOMPARE(NpcSpawnCatalog::readMobLevel(f.dir.filePath(QStringLiteral("npc/Short")), &name), -1);
        QCOMPARE(name, QStringLiteral("unchanged"));
        // The name pointer may be null; here it is combined with a missing file, which gives -1
        // like a short one.
        QCOMPARE(NpcSpawnCatalog::readMobLevel(f.dir.filePath(QStringLiteral("npc/None")), nullptr), -1);
    }

    // The move rewrites only the two lines of the generator; every other
    // byte stays as read, Latin-1 included. CR LF become LF.
    void moveRewritesOnlyItsLines()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("M"), mob("M", 503)));
        // The literal is split after \xe7 because a hex escape takes in every hex digit that
        // follows, and the next letter, 'a', is one.
        const QByteArray before = "// gerador da pra\xe7" "a \xff\xfe\r\n"
                                  "#\tum\r\n"
                                  "\tLeader:\tM\r\n"
                                  "\tStartX:\t1\r\n"
                                  "\tStartY:\t2\r\n"
                                  "# dois Jo\xe3o\r\n"
                                  "\tLeader:\tM\r\n"
                                  "\tStartX :\t\t5 // velho\r\n"
                                  "\tstartx:\t3\r\n"
                                  "\tMinGroup:\t\xe9\r\n"
                                  "\tStartY:6\r\n"
                                  "StartX: 7\r\n"
                                  "\tDestX:\t5";
        QVERIFY(f.setGener(before));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        // Generator 1 stands where its last StartX and StartY say; "startx" is
        // no coordinate key (exact letter case).
        QCOMPARE(summary(c), QStringLiteral("503:1,2:M:M:#0 503:7,6:M:M:#1"));
        QString error;
        QVERIFY2(c.updateSpawnPosition(1, 120, -3, &error), qPrintable(error));
        // Every line the scan reads a coordinate from is replaced, no other.
        const QByteArray after = "// gerador da pra\xe7" "a \xff\xfe\n"
                                 "#\tum\n"
                                 "\tLeader:\tM\n"
                                 "\tStartX:\t1\n"
                                 "\tStartY:\t2\n"
                                 "# dois Jo\xe3o\n"
                                 "\tLeader:\tM\n"
                                 "StartX: 120\n"
                                 "\tstartx:\t3\n"
                                 "\tMinGroup:\t\xe9\n"
                                 "StartY: -3\n"
                                 "StartX: 120\n"
                                 "\tDestX:\t5";
        // Replaced lines take the plain form "StartX: 120", losing their indentation and trailing
        // comment. Both StartX lines get the new value, and the last line still has no newline.
        QCOMPARE(TestFiles::read(f.gener()), after);
        // The rescan already holds the move (a negative Y leaves the list).
        QCOMPARE(summary(c), QStringLiteral("503:1,2:M:M:#0"));
        // Generator 1 is missing from the list at this point, yet it can still be moved, because
        // the move finds it by number in the file.
        QVERIFY2(c.updateSpawnPosition(1, 9, 8, &error), qPrintable(error));
        QCOMPARE(summary(c), QStringLiteral("503:1,2:M:M:#0 503:9,8:M:M:#1"));
    }

    // The move goes through the GameServer write step: the old file is
    // kept as a timestamped backup.
    void moveKeepsABackup()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("M"), mob("M", 500)));
        const QByteArray before = gen("M", 1, 2);
        QVERIFY(f.setGener(before));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        QString error;
        QVERIFY2(c.updateSpawnPosition(0, 3, 4, &error), qPrintable(error));
        const QStringList backups = QDir(f.gs()).entryList({QStringLiteral("NPCGener.txt.bak.*")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        // The backup must hold the bytes from before the move, not the new text.
        QCOMPARE(TestFiles::read(f.dir.filePath(backups.first())), before);
        QCOMPARE(summary(c), QStringLiteral("500:3,4:M:M:#0"));
    }

    void moveFailures_data()
    {
        QTest::addColumn<QByteArray>("gener");
        QTest::addColumn<int>("generator");
        QTest::addColumn<QString>("error");
        QTest::newRow("negative") << gen("M", 1, 2) << -1 << "Indice de gerador invalido.";
        // With one generator the only valid number is 0. A number past the end gets the same
        // message as a generator that lacks its coordinate lines.
        QTest::newRow("beyond the last") << gen("M", 1, 2) << 1 << "Gerador #1 sem StartX/StartY em NPCGener.txt";
        QTest::newRow("no StartY") << QByteArray("#\nLeader: M\nStartX: 5\n") << 0
                                   << "Gerador #0 sem StartX/StartY em NPCGener.txt";
        QTest::newRow("coordinate keys in another letter case")
            << QByteArray("#\nLeader: M\nstartx: 5\nSTARTY: 6\n") << 0 << "Gerador #0 sem StartX/StartY em NPCGener.txt";
        // A key with nothing after the colon does not count as a coordinate line, so the move does
        // not fill it in.
        QTest::newRow("StartX without a value") << QByteArray("#\nLeader: M\nStartX:\nStartY: 6\n") << 0
                                                << "Gerador #0 sem StartX/StartY em NPCGener.txt";
    }

    void moveFailures()
    {
        QFETCH(QByteArray, gener);
        QFETCH(int, generator);
        QFETCH(QString, error);
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("M"), mob("M", 500)));
        QVERIFY(f.setGener(gener));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        QString why;
        QVERIFY(!c.updateSpawnPosition(generator, 1, 1, &why));
        QCOMPARE(why, error);
        QCOMPARE(TestFiles::read(f.gener()), gener);
        // The one remaining file is NPCGener.txt, so a refused move leaves no backup beside it.
        // The npc folder is not counted because only files are listed.
        QCOMPARE(QDir(f.gs()).entryList(QDir::Files).size(), 1);
    }

    // The move finds the generator and its coordinate lines exactly as the
    // scan does, so the rescan shows the NPC where it was moved to.
    void moveUsesTheScansLines_data()
    {
        QTest::addColumn<QByteArray>("gener");
        QTest::addColumn<int>("generator");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("spawns");
        QTest::newRow("blank before the colon, other letter case beside it")
            << QByteArray("#\nLeader: M\nstartx:1\nStartX :5\nStartY: 6\n") << 0
            << QByteArray("#\nLeader: M\nstartx:1\nStartX: 70\nStartY: 80\n") << "500:70,80:M:M:#0";
        // An indented '#' line opens a generator for the scan: the move must
        // count it too, or it reaches another NPC's lines.
        QTest::newRow("indented header")
            << gen("A", 1, 1) + "  #\t[AUTO]\n\tLeader:\t\tB\n\tStartX:\t\t2\n\tStartY:\t\t2\n" + gen("M", 3, 3) << 1
            << gen("A", 1, 1) + "  #\t[AUTO]\n\tLeader:\t\tB\nStartX: 70\nStartY: 80\n" + gen("M", 3, 3)
            << "501:1,1:A:A:#0 502:70,80:B:B:#1 500:3,3:M:M:#2";
        // The disabled header takes number 1, so M is reached as generator 2, the same count the
        // scan makes.
        QTest::newRow("indented commented-out header")
            << gen("A", 1, 1) + "\t#//desligado\n" + gen("M", 3, 3) << 2
            << gen("A", 1, 1) + "\t#//desligado\n#\t[AUTO]\n\tLeader:\t\tM\nStartX: 70\nStartY: 80\n"
            << "501:1,1:A:A:#0 500:70,80:M:M:#2";
        // Lone carriage returns are written back as LF, and the unterminated last line stays
        // unterminated.
        QTest::newRow("lone CR") << QByteArray("#\rLeader: M\rStartX: 1\rStartY: 2\r// fim") << 0
                                 << QByteArray("#\nLeader: M\nStartX: 70\nStartY: 80\n// fim") << "500:70,80:M:M:#0";
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xef\xbb\xbf#\nLeader: M\nStartX: 1\nStartY: 2\n") << 0
            << QByteArray("\xef\xbb\xbf#\nLeader: M\nStartX: 70\nStartY: 80\n") << "500:70,80:M:M:#0";
    }

    void moveUsesTheScansLines()
    {
        QFETCH(QByteArray, gener);
        QFETCH(int, generator);
        QFETCH(QByteArray, after);
        QFETCH(QString, spawns);
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("M"), mob("M", 500)));
        QVERIFY(f.addMob(QStringLiteral("A"), mob("A", 501)));
        QVERIFY(f.addMob(QStringLiteral("B"), mob("B", 502)));
        QVERIFY(f.setGener(gener));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        QString error;
        QVERIFY2(c.updateSpawnPosition(generator, 70, 80, &error), qPrintable(error));
        QCOMPARE(TestFiles::read(f.gener()), after);
        QCOMPARE(summary(c), spawns);
    }

    // The catalogue learns its folder from a scan, so without one the move has no file to open and
    // says so.
    void moveBeforeAnyScan()
    {
        NpcSpawnCatalog c;
        QString why;
        QVERIFY(!c.updateSpawnPosition(0, 1, 1, &why));
        QCOMPARE(why, QStringLiteral("GameServer path nao definido (recarregue os dados)."));
    }

    // The failed scan still records the folder, so the move gets as far as trying to read the file
    // and reports that instead.
    void moveWithoutTheFile()
    {
        Folder f;
        NpcSpawnCatalog c;
        c.scan(f.gs());
        QString why;
        QVERIFY(!c.updateSpawnPosition(0, 1, 1, &why));
        QCOMPARE(why, QStringLiteral("Nao foi possivel ler %1").arg(f.gener()));
    }

    // A file changed since the scan may give the number to another NPC: the
    // move is refused instead of moving the wrong one.
    void moveRefusesAChangedFile()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("A"), mob("A", 500)));
        QVERIFY(f.addMob(QStringLiteral("B"), mob("B", 501)));
        QVERIFY(f.setGener(gen("A", 1, 1) + gen("B", 2, 2)));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        // Swapping the blocks keeps number 0 valid but makes it mean B instead of A, so a range
        // check alone would not notice the change.
        const QByteArray changed = gen("B", 2, 2) + gen("A", 1, 1);
        QVERIFY(f.setGener(changed));
        QString why;
        QVERIFY(!c.updateSpawnPosition(0, 9, 9, &why));
        QVERIFY2(why.contains(QStringLiteral("mudou desde a ultima leitura")), qPrintable(why));
        QCOMPARE(TestFiles::read(f.gener()), changed);
    }

    void failedWriteIsReported()
    {
        Folder f;
        QVERIFY(f.addMob(QStringLiteral("M"), mob("M", 500)));
        // Room for the backup copy, none for the longer new file.
        const QByteArray before = gen("M", 1, 2) + QByteArray(400, ' ');
        QVERIFY(f.setGener(before));
        NpcSpawnCatalog c;
        c.scan(f.gs());
        QString why;
        // Starts as true, so only a false returned by the move can satisfy the check below.
        bool ok = true;
        {
            // The old file is 45 + 400 = 445 bytes, which makes the limit 449. Each coordinate
            // line grows from 12 to 16 bytes, so the new file needs 453 and cannot be written in
            // full, while a 445-byte backup can. The limit object lives only inside this block, so
            // the checks run after it is gone.
            FileSizeLimit limit(before.size() + 4);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = c.updateSpawnPosition(0, 1234567, 7654321, &why);
        }
        QVERIFY(!ok);
        QVERIFY2(why.startsWith(QStringLiteral("Nao foi possivel gravar %1\n").arg(f.gener())), qPrintable(why));
        QCOMPARE(TestFiles::read(f.gener()), before);
        // The list in memory must keep the old position too, or it would disagree with the
        // unchanged file.
        QCOMPARE(summary(c), QStringLiteral("500:1,2:M:M:#0"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition; without it the meta-object code would be missing at link time.
QEL_TEST_MAIN(tst_NpcSpawnCatalog)
#include "tst_NpcSpawnCatalog.moc"
