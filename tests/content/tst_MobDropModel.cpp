/*
 * Runs a drop model against throwaway GameServer folders and compares its mob list, its error
 * texts and the exact bytes it leaves on disk. A typical test writes records into npc/ with the
 * fixture helpers, points a fresh model at the folder, scans or loads, edits dropSlots in place,
 * saves, then reads the file back raw. The model must be given its folder before it can scan or
 * load, and a mob must be loaded before it can be saved. Expected bytes are built apart from the
 * model's own writer, so a wrong offset shows up as a difference.
 */
#include "TestMain.h"

#include "DropFixtures.h"
#include "FileSizeLimit.h"
#include "MobDropModel.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

using namespace DropFixtures;

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table of
// rows for the slot it is named after. The class has no data members: tests build their own model
// and folders, so they do not depend on the order they run in. Only emptyPathReadsAndWritesNothing
// changes process-wide state, the working folder, and it puts that back.
class tst_MobDropModel : public QObject
{
    Q_OBJECT

    static QString npc(const TempRelease& r, const QString& name) { return r.gameServer() + QStringLiteral("/npc/") + name; }

    // Scans the release's npc/ into m; *order gets the files listed, *marks
    // whether NPCGener.txt names each as a leader.
    static bool scan(const TempRelease& r, MobDropModel* m, QStringList* order, QList<bool>* marks)
    {
        // The path has to be set first, since a model without one refuses to scan. The results are
        // appended to the caller's lists, so pass them in empty.
        m->setGameServerPath(r.gameServer());
        const bool ok = m->scanMobs();
        for (const MobDropEntry& e : m->mobs) {
            *order << e.fileName;
            *marks << e.inNpcGener;
        }
        // The lists are filled even when the scan fails, which lets a caller see what was left in
        // mobs; callers here check the result before they compare.
        return ok;
    }

private Q_SLOTS:
    // Leaders of NPCGener.txt first, then by file name ignoring case.
    void scanOrderAndLeaderMarks()
    {
        TempRelease r;
        // The mixed letter case tells the two orders apart: by plain character code "Bat" would
        // sort before "orc" and also before a lower-case "alpha", while ignoring case gives Alpha,
        // Bat, dragon.bak, orc, zeta.
        for (const char* name : {"orc", "Bat", "dragon.bak", "zeta", "Alpha"})
            QVERIFY(TestFiles::write(npc(r, QLatin1String(name)), mobRecord(name, 10)));
        // A hidden file and a folder must both be absent from the list, while the symbolic link
        // made below to Bat counts as a mob under its own name.
        QVERIFY(TestFiles::write(npc(r, QStringLiteral(".hidden")), mobRecord("h", 1)));
        QVERIFY(QDir().mkpath(npc(r, QStringLiteral("subfolder"))));
        QVERIFY(QFile::link(npc(r, QStringLiteral("Bat")), npc(r, QStringLiteral("link"))));
        // Only three names count here. "Zeta" matches no file because names keep their case, and
        // zeta is marked by the last line instead, whose key is in capitals and whose value has
        // blanks around it. Alpha sits behind a "#" and stays unmarked, and the empty "Leader:"
        // must mark nothing.
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"),
                  "// leaders\n#\n\tLeader: dragon.bak\n#\nleader:orc\n#\n\tLeader: Zeta\n# Leader: Alpha\n"
                  "Leader:\n\tLEADER:\t zeta \n");
        MobDropModel m;
        QStringList order;
        QList<bool> marks;
        QVERIFY(scan(r, &m, &order, &marks));
        // The three leaders are sorted among themselves by name, not by their place in
        // NPCGener.txt, and the rest follow in the same manner. That dragon.bak is here at all is
        // due to its leader line.
        QCOMPARE(order, (QStringList{"dragon.bak", "orc", "zeta", "Alpha", "Bat", "link"}));
        QCOMPARE(marks, (QList<bool>{true, true, true, false, false, false}));
        QCOMPARE(m.lastError, QString());
    }

    // The backups that saves leave in npc/ are not mobs; a file NPCGener.txt
    // spawns is one, whatever its name.
    void scanSkipsBackups_data()
    {
        // The rows fix the backup pattern: a name ending in ".bak", or ".bak." followed by eight
        // digits, a dash and six digits, with an optional "-2" style counter. Anything after that,
        // a shorter stamp or capitals make it an ordinary mob name.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("listed");
        QTest::newRow("mob") << QStringLiteral("orc") << true;
        QTest::newRow(".bak") << QStringLiteral("orc.bak") << false;
        QTest::newRow("timestamped") << QStringLiteral("orc.bak.20250102-030405") << false;
        QTest::newRow("second in a second") << QStringLiteral("orc.bak.20250102-030405-2") << false;
        QTest::newRow("of a backup") << QStringLiteral("orc.bak.bak") << false;
        QTest::newRow("bakery") << QStringLiteral("orc.bakery") << true;
        QTest::newRow("other tail") << QStringLiteral("orc.bak.old") << true;
        QTest::newRow("short stamp") << QStringLiteral("orc.bak.2025") << true;
        QTest::newRow("stamp and text") << QStringLiteral("orc.bak.20250102-030405x") << true;
        QTest::newRow("upper case") << QStringLiteral("orc.BAK") << true;
        QTest::newRow("leader") << QStringLiteral("chefe.bak") << true;
    }

    // Each row writes one candidate file next to a control file, zz, that must be listed whatever
    // happens to the candidate. The count then shows that nothing else slipped in: 2 when the
    // candidate is listed, 1 when it is not.
    void scanSkipsBackups()
    {
        QFETCH(QString, file);
        QFETCH(bool, listed);
        TempRelease r;
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("zz")), mobRecord("Zz", 1)));
        QVERIFY(TestFiles::write(npc(r, file), mobRecord("Orc", 3)));
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"), "#\nLeader: chefe.bak\n");
        MobDropModel m;
        QStringList files;
        QList<bool> marks;
        QVERIFY(scan(r, &m, &files, &marks));
        QCOMPARE(files.contains(file), listed);
        QVERIFY(files.contains(QStringLiteral("zz")));
        QCOMPARE(files.size(), listed ? 2 : 1);
        // isBackupFileName judges the name alone and knows nothing of leaders. So chefe.bak is a
        // backup name and still listed, because the scan makes the exception; in the other rows
        // the two answers are opposites.
        QCOMPARE(MobDropModel::isBackupFileName(file), !listed || file == QLatin1String("chefe.bak"));
    }

    // The key matches in any letter case and the value is trimmed of tabs, blanks and a trailing
    // CR, but the value itself must match the file name exactly: "Leader: Orc" does not mark the
    // file orc.
    void leaderLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("marksOrc");
        QTest::newRow("plain") << QByteArray("Leader: orc") << true;
        QTest::newRow("tabs") << QByteArray("\tLeader:\t\torc\t") << true;
        QTest::newRow("lower key") << QByteArray("leader:orc") << true;
        QTest::newRow("upper key") << QByteArray("LEADER: orc") << true;
        QTest::newRow("name case differs") << QByteArray("Leader: Orc") << false;
        QTest::newRow("empty value") << QByteArray("Leader:") << false;
        QTest::newRow("commented") << QByteArray("# Leader: orc") << false;
        QTest::newRow("other key") << QByteArray("Follower: orc") << false;
        QTest::newRow("crlf") << QByteArray("Leader: orc\r") << true;
    }

    // The file orc exists in every row, so the list always has one entry and only its mark can
    // change. A leader line decides the mark and the order, not whether an ordinary file is
    // listed.
    void leaderLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, marksOrc);
        TempRelease r;
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("orc")), mobRecord("Orc", 3)));
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"), "#\n" + line + "\n");
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.scanMobs());
        QCOMPARE(m.mobs.size(), 1);
        QCOMPARE(m.mobs.first().inNpcGener, marksOrc);
    }

    // LF, CR LF and a lone CR each end a line of NPCGener.txt.
    void leaderLineEnds_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("lf") << QByteArray("\n");
        QTest::newRow("cr lf") << QByteArray("\r\n");
        QTest::newRow("lone cr") << QByteArray("\r");
    }

    void leaderLineEnds()
    {
        QFETCH(QByteArray, end);
        TempRelease r;
        for (const char* name : {"orc", "Bat", "zeta"})
            QVERIFY(TestFiles::write(npc(r, QLatin1String(name)), mobRecord(name, 1)));
        // With a lone CR the whole text holds no LF, so a reader that split on LF alone would see
        // a single line starting with "#" and mark no one. zeta is named before orc to show again
        // that leaders come out by name.
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"),
                  "#" + end + "Leader: zeta" + end + "#" + end + "Leader: orc" + end + "# Leader: Bat" + end);
        MobDropModel m;
        QStringList order;
        QList<bool> marks;
        QVERIFY(scan(r, &m, &order, &marks));
        QCOMPARE(order, (QStringList{"orc", "zeta", "Bat"}));
        QCOMPARE(marks, (QList<bool>{true, true, false}));
    }

    // Name and level come from the first 96 bytes; short files still list.
    void scanNamesAndLevels_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        // The level needs all 96 bytes: at 95 it reads as 0 while the name, which sits at the
        // front, still reads as Curto. A name that comes out empty is replaced by the file name,
        // here "file".
        QTest::newRow("full record") << mobRecord("Lobo", 42) << QStringLiteral("Lobo") << 42;
        QTest::newRow("95 bytes") << mobRecord("Curto", 42, 95) << QStringLiteral("Curto") << 0;
        QTest::newRow("96 bytes") << mobRecord("Justo", 42, 96) << QStringLiteral("Justo") << 42;
        QTest::newRow("first byte zero") << mobRecord("", 7) << QStringLiteral("file") << 7;
        // The name field is 16 bytes and need not end in a zero: of the 17 letters given, A to P
        // are read and Q is not.
        QTest::newRow("16 bytes whole") << mobRecord("ABCDEFGHIJKLMNOPQ", 1) << QStringLiteral("ABCDEFGHIJKLMNOP") << 1;
        QTest::newRow("blanks kept") << mobRecord(" Orc ", 2) << QStringLiteral(" Orc ") << 2;
        // Byte 0xE3 is read as Latin-1 and becomes the letter ã; read as UTF-8 it would be an
        // invalid sequence. The level is signed, so -3 must come back as -3.
        QTest::newRow("latin-1") << mobRecord("Drag\xe3o", -3) << QString::fromUtf8("Dragão") << -3;
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("file") << 0;
    }

    // The file is always called "file", so a row expecting that name proves the fallback, and any
    // other name must have come from the record's bytes.
    void scanNamesAndLevels()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, name);
        QFETCH(int, level);
        TempRelease r;
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("file")), data));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.scanMobs());
        QCOMPARE(m.mobs.size(), 1);
        QCOMPARE(m.mobs.first().name, name);
        QCOMPARE(m.mobs.first().level, level);
    }

    // A FIFO in npc/ is not a mob file: the scan neither lists it nor waits on it.
    void scanSkipsFifo()
    {
        TempRelease r;
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("orc")), mobRecord("Orc", 3)));
        // Opening a FIFO for reading normally blocks until a writer opens the other end. None ever
        // does here, so a scan that opened it in the plain way would hang rather than fail.
        QCOMPARE(mkfifo(QFile::encodeName(npc(r, QStringLiteral("pipe"))).constData(), 0600), 0);
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"), QByteArray());
        // mkfifo fails when the path already exists, so the file just added has to go before a
        // FIFO can take its place. The scan must then still succeed, with no leaders, instead of
        // waiting on NPCGener.txt.
        QVERIFY(QFile::remove(r.gameServer() + QStringLiteral("/NPCGener.txt")));
        QCOMPARE(mkfifo(QFile::encodeName(r.gameServer() + QStringLiteral("/NPCGener.txt")).constData(), 0600), 0);
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.scanMobs());
        QCOMPARE(m.mobs.size(), 1);
        QCOMPARE(m.mobs.first().fileName, QStringLiteral("orc"));
    }

    // A folder of thousands of files is read by several threads at once: it
    // lists exactly what a small one would, names and levels read from each
    // file and in the same order (leaders first, then by file name ignoring
    // case, the exact name on a tie), whatever the names share. A list long
    // enough is sorted, merged and moved in parts side by side too.
    void bigFolderScansAsASmallOne_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("3000 files") << 3000;
        QTest::newRow("17000 files") << 17000;
    }

    // Builds the expected list while writing the files, sorts it with a simple comparison of its
    // own, and asks the scan for exactly the same names in the same order. The list ends up with
    // count + 4 entries: the numbered files plus chefe.bak, elo, curto and vazio.
    void bigFolderScansAsASmallOne()
    {
        QFETCH(int, count);
        TempRelease r;
        QList<QString> expected;
        QSet<QString> leaders;
        QByteArray gener = "// leaders\n";
        for (int i = 0; i < count; ++i) {
            // Names that share their first 16 letters, names that share
            // more than their first 32, names that differ in letter case
            // only, names outside ASCII, and short ones.
            QString name;
            // Subtracting from i makes pairs that differ only in letter case. For i = 0 and 1 the
            // names are Esqueleto_Guardiao_0 and esqueleto_guardiao_0; for i = 5 and 11 both long
            // names end in _5. The pairs need a file system that tells letter case apart, or one
            // file would overwrite the other.
            switch (i % 6) {
            case 0:
                name = QStringLiteral("Esqueleto_Guardiao_%1").arg(i);
                break;
            case 1:
                name = QStringLiteral("esqueleto_guardiao_%1").arg(i - 1);
                break;
            case 2:
                name = QString::fromUtf8("Dragão%1").arg(i);
                break;
            case 3:
                name = QString::fromUtf8("ÉLFICO%1").arg(i);
                break;
            case 5:
                name = i % 12 == 5 ? QStringLiteral("Esqueleto_Guardiao_Das_Cavernas_%1").arg(i)
                                   : QStringLiteral("esqueleto_guardiao_das_cavernas_%1").arg(i - 6);
                break;
            default:
                name = QStringLiteral("m%1").arg(i);
                break;
            }
            // The record carries its own number twice, as the name N<i> and as the level i, so a
            // name and level taken from two different files would show up below.
            QVERIFY(TestFiles::write(npc(r, name), mobRecord(QByteArray("N") + QByteArray::number(i), i)));
            expected << name;
            // Every 97th file is a leader. As 97 leaves 1 when divided by 6, the leaders run
            // through all the name shapes: 97 gives esqueleto_guardiao_96, whose capitalised twin
            // is not a leader, and 194 gives Dragão194, which must match through its UTF-8 bytes.
            if (i % 97 == 0) {
                leaders.insert(name);
                gener += "#\n\tLeader: " + name.toUtf8() + "\n";
            }
        }
        // Backups are left out unless a leader; links, short files and
        // empty ones are mobs; FIFOs, folders and hidden names are not.
        for (int i = 0; i < 40; ++i)
            QVERIFY(TestFiles::write(npc(r, QStringLiteral("m%1.bak.20250102-030405").arg(i)), mobRecord("B", 1)));
        // This name would be dropped as a backup without its leader line, unlike the 40 stamped
        // files above, which must not appear.
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("chefe.bak")), mobRecord("Chefe", 9)));
        leaders.insert(QStringLiteral("chefe.bak"));
        gener += "Leader: chefe.bak\n";
        expected << QStringLiteral("chefe.bak");
        // elo links to m4, the file written for i = 4, so it must be listed under its own name
        // with that record's name and level.
        QVERIFY(QFile::link(npc(r, QStringLiteral("m4")), npc(r, QStringLiteral("elo"))));
        expected << QStringLiteral("elo");
        // At 40 bytes the record is long enough for its name but short of the 96 that the level
        // needs, so Curto must come with level 0 and not 5.
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("curto")), mobRecord("Curto", 5, 40)));
        expected << QStringLiteral("curto");
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("vazio")), QByteArray()));
        expected << QStringLiteral("vazio");
        QCOMPARE(mkfifo(QFile::encodeName(npc(r, QStringLiteral("pipe"))).constData(), 0600), 0);
        QVERIFY(QDir().mkpath(npc(r, QStringLiteral("pasta"))));
        QVERIFY(TestFiles::write(npc(r, QStringLiteral(".oculto")), mobRecord("H", 1)));
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"), gener);

        // Leaders first, then the case-folded names, then the exact names. The last step puts
        // Esqueleto_Guardiao_0 before esqueleto_guardiao_0, since capitals have lower codes. File
        // names are unique, so no two compare equal and the order has a single valid result.
        std::sort(expected.begin(), expected.end(), [&leaders](const QString& a, const QString& b) {
            const bool la = leaders.contains(a);
            const bool lb = leaders.contains(b);
            if (la != lb)
                return la;
            const int c = a.toCaseFolded().compare(b.toCaseFolded());
            return c != 0 ? c < 0 : a < b;
        });

        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.scanMobs());
        QCOMPARE(m.lastError, QString());
        QStringList order;
        for (const MobDropEntry& e : m.mobs) {
            order << e.fileName;
            QCOMPARE(e.inNpcGener, leaders.contains(e.fileName));
            if (e.fileName == QLatin1String("vazio")) {
                QCOMPARE(e.name, e.fileName);
                QCOMPARE(e.level, 0);
            } else if (e.fileName == QLatin1String("curto")) {
                QCOMPARE(e.name, QStringLiteral("Curto"));
                QCOMPARE(e.level, 0);
            } else if (e.fileName == QLatin1String("chefe.bak")) {
                QCOMPARE(e.level, 9);
            } else {
                // The number is taken from the record's name, N123 giving 123, except for elo,
                // where it is fixed at 4 to prove that the link was followed to m4.
                const int i = e.fileName == QLatin1String("elo") ? 4 : e.name.mid(1).toInt();
                QCOMPARE(e.name, QStringLiteral("N%1").arg(i));
                QCOMPARE(e.level, i);
            }
        }
        QCOMPARE(order, QStringList(expected));
    }

    // The entry put in by hand stands for the result of an earlier scan: a failed scan must clear
    // mobs, so that no list from another folder stays on show. The second half has a folder set
    // but no npc/ inside it.
    void scanFailures()
    {
        MobDropModel m;
        m.mobs.append(MobDropEntry());
        QVERIFY(!m.scanMobs());
        QCOMPARE(m.lastError, QStringLiteral("Pasta GameServer nao configurada."));
        QVERIFY(m.mobs.isEmpty());

        TempRelease r;
        m.setGameServerPath(r.gameServer());
        QVERIFY(!m.scanMobs());
        QCOMPARE(m.lastError,
                 QStringLiteral("Pasta npc/ nao encontrada: %1").arg(QDir(r.gameServer()).filePath(QStringLiteral("npc"))));
        QVERIFY(m.mobs.isEmpty());
    }

    // An empty folder stays empty: nothing resolves to the working folder.
    void emptyPathReadsAndWritesNothing()
    {
        QTemporaryDir cwd;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        // Puts a valid mob where a relative "npc/orc" would lead. Were the empty path taken as the
        // working folder, the scan and the load below would find it and succeed.
        QVERIFY(TestFiles::write(cwd.filePath(QStringLiteral("npc/orc")), mobRecord("Orc", 3)));
        MobDropModel m;
        m.setGameServerPath(QString());
        QCOMPARE(m.gameServerPath, QString());
        QVERIFY(!m.scanMobs());
        QVERIFY(!m.loadMobInventory(QStringLiteral("orc")));
        QCOMPARE(m.lastError, QStringLiteral("Pasta GameServer nao configurada."));
        QVERIFY(!m.loadDropTaxes());
        QCOMPARE(m.lastError, QStringLiteral("Pasta GameServer nao configurada."));
        QVERIFY(!m.loadBlockedItems());
        QString error;
        QVERIFY(!m.saveDropTaxes(&error));
        QCOMPARE(error, QStringLiteral("Pasta GameServer nao configurada."));
        error.clear();
        QVERIFY(!m.saveBlockedItems(&error));
        QCOMPARE(error, QStringLiteral("Pasta GameServer nao configurada."));
        // The earlier folder comes back before the last check and before the temporary one is
        // removed at the end of the test. The listing then shows that the refused saves wrote no
        // file at the top of the working folder; npc is a folder and is not counted.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // 816 bytes is the smallest record that loads and 824 the smallest that is written. Sizes in
    // between are padded up to 824, and larger ones such as 1040 keep their length.
    void sizeRules_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("savedSize");
        QTest::newRow("815") << 815 << false << 815;
        QTest::newRow("816") << 816 << true << 824;
        QTest::newRow("820") << 820 << true << 824;
        QTest::newRow("824") << 824 << true << 824;
        QTest::newRow("1040") << 1040 << true << 1040;
    }

    // Checks a save region by region. The 64 slots of 8 bytes fill offsets 284 to 795; what lies
    // before and after them must be carried over unchanged, and bytes added to reach the new size
    // must be zero, which for a file of 816 means the last 8.
    void sizeRules()
    {
        QFETCH(int, size);
        QFETCH(bool, loads);
        QFETCH(int, savedSize);
        TempRelease r;
        const QByteArray before = mobRecord("Orc", 3, size);
        const QString path = npc(r, QStringLiteral("orc"));
        QVERIFY(TestFiles::write(path, before));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QCOMPARE(m.loadMobInventory(QStringLiteral("orc")), loads);
        QString error;
        if (!loads) {
            QCOMPARE(m.lastError, QStringLiteral("Arquivo mob invalido (815 bytes): %1").arg(QDir(r.gameServer()).filePath(QStringLiteral("npc/orc"))));
            QVERIFY(m.currentMobFile.isEmpty());
            // The failed load selected nothing, so there is no mob to save and the short file must
            // keep its 815 bytes.
            QVERIFY(!m.saveMobInventory(&error));
            QCOMPARE(TestFiles::read(path), before);
            return;
        }
        m.dropSlots[5].itemId = 1234;
        QVERIFY2(m.saveMobInventory(&error), qPrintable(error));
        const QByteArray after = TestFiles::read(path);
        QCOMPARE(after.size(), savedSize);
        QCOMPARE(after.left(284), before.left(284));
        QCOMPARE(after.mid(796, size - 796), before.mid(796));
        QCOMPARE(after.mid(size), QByteArray(savedSize - size, '\0'));
        QCOMPARE(slotId(after, 5), 1234);
        // Slot 5 starts at 284 + 5 * 8 = 324. Setting it in a copy of the old bytes and comparing
        // all 512 shows that the other 63 slots did not move.
        QByteArray expect = before;
        setSlot(&expect, 5, 1234);
        QCOMPARE(after.mid(284, 512), expect.mid(284, 512));
    }

    // Edited fields are clamped to what the slot can hold.
    void slotClampsOnEditedSlots_data()
    {
        QTest::addColumn<int>("field"); // 0 = id, 1..6 = ef1..v3
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        // The id is held within 0 to 6500, whereas the six effect bytes keep just their low eight
        // bits: 300 becomes 300 - 256 = 44, 256 becomes 0 and -1 becomes 255.
        QTest::newRow("id 9999") << 0 << 9999 << 6500;
        QTest::newRow("id 6500") << 0 << 6500 << 6500;
        QTest::newRow("id -5") << 0 << -5 << 0;
        QTest::newRow("ef1 300") << 1 << 300 << 44;
        QTest::newRow("v1 256") << 2 << 256 << 0;
        QTest::newRow("ef2 -1") << 3 << -1 << 255;
        QTest::newRow("v3 255") << 6 << 255 << 255;
    }

    // Changes a single member of slot 9, picked by the row, and checks both what was stored and
    // that the neighbours stayed. The slot starts with bytes 1 to 6, so member k must still read k
    // if it was not the one edited.
    void slotClampsOnEditedSlots()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(int, stored);
        TempRelease r;
        QByteArray rec = mobRecord("Orc", 3);
        setSlot(&rec, 9, 100, QByteArray("\x01\x02\x03\x04\x05\x06", 6));
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("orc")), rec));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        MobDropSlot& s = m.dropSlots[9];
        // The order follows the bytes in the file, so field k above 0 is stored at effect byte k -
        // 1. The pointers lead into the model's own slot, which makes the assignment below an edit
        // of the model.
        int* fields[] = {&s.itemId, &s.ef1, &s.v1, &s.ef2, &s.v2, &s.ef3, &s.v3};
        *fields[field] = value;
        QString error;
        QVERIFY2(m.saveMobInventory(&error), qPrintable(error));
        const QByteArray after = TestFiles::read(npc(r, QStringLiteral("orc")));
        QCOMPARE(field == 0 ? slotId(after, 9) : slotByte(after, 9, field - 1), stored);
        // The other members of the slot keep their bytes.
        for (int k = 1; k <= 6; ++k) {
            if (k != field)
                QCOMPARE(slotByte(after, 9, k - 1), k);
        }
        if (field != 0)
            QCOMPARE(slotId(after, 9), 100);
    }

    // Slots the operator did not change keep their bytes, even values the
    // writer would clamp; a change made on disk since the load survives.
    void untouchedSlotsKeepTheirBytes()
    {
        TempRelease r;
        QByteArray rec = mobRecord("Orc", 3);
        // Ids 7000, 65535 and 7001 are above the writer's limit of 6500, so rewriting these slots
        // from memory would bring them down to 6500 and show up in the comparison.
        setSlot(&rec, 3, 7000, QByteArray("\x2c\x10\x00\x00\x00\x00", 6));
        setSlot(&rec, 4, 65535);
        setSlot(&rec, 6, 7001, QByteArray("\x05\x06\x07\x08\x09\x0a", 6));
        const QString path = npc(r, QStringLiteral("orc"));
        QVERIFY(TestFiles::write(path, rec));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        QCOMPARE(m.dropSlots[3].itemId, 7000); // read as it is, not clamped
        QCOMPARE(m.dropSlots[4].itemId, 65535);

        m.dropSlots[10].itemId = 55;
        m.dropSlots[6].ef1 = 99; // only this member of slot 6 changes

        // Another program changes slot 20 between the load and the save.
        QByteArray onDisk = TestFiles::read(path);
        // The model loaded slot 20 before this write. Its value 321 can only survive if the save
        // starts from the file as it is now and puts in just the members that differ from what was
        // loaded.
        setSlot(&onDisk, 20, 321);
        QVERIFY(TestFiles::write(path, onDisk));

        QString error;
        QVERIFY2(m.saveMobInventory(&error), qPrintable(error));
        const QByteArray after = TestFiles::read(path);
        QByteArray expect = onDisk;
        setSlot(&expect, 10, 55);
        // Offset 284 + 48 + 2 = 334 is the ef1 byte of slot 6. The id beside it must stay 7001:
        // changes are tracked per member, so editing one does not cause the others to be clamped.
        expect[284 + 8 * 6 + 2] = char(99);
        QCOMPARE(after, expect);
        QCOMPARE(slotId(after, 3), 7000);
        QCOMPARE(slotId(after, 6), 7001);

        // A second save without edits writes the same bytes.
        QVERIFY(m.saveMobInventory(&error));
        QCOMPARE(TestFiles::read(path), expect);
    }

    // One ".bak", replaced by each save and holding the file as it was.
    void singleBackup()
    {
        TempRelease r;
        const QString path = npc(r, QStringLiteral("orc"));
        const QByteArray first = mobRecord("Orc", 3);
        QVERIFY(TestFiles::write(path, first));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        m.dropSlots[0].itemId = 1;
        QString error;
        QVERIFY(m.saveMobInventory(&error));
        QCOMPARE(m.lastBackupPath(), QDir(r.gameServer()).filePath(QStringLiteral("npc/orc.bak")));
        QCOMPARE(TestFiles::read(path + QStringLiteral(".bak")), first);
        const QByteArray second = TestFiles::read(path);
        // After the second save the backup must hold the result of the first, not the original
        // record. The listing below then shows that saves do not pile up further backups.
        m.dropSlots[0].itemId = 2;
        QVERIFY(m.saveMobInventory(&error));
        QCOMPARE(TestFiles::read(path + QStringLiteral(".bak")), second);
        QCOMPARE(slotId(TestFiles::read(path), 0), 2);
        QCOMPARE(QDir(r.gameServer() + QStringLiteral("/npc")).entryList(QDir::Files),
                 (QStringList{"orc", "orc.bak"}));
    }

    // A backup that cannot be made stops the save; the file is untouched.
    void backupFailureStopsSave()
    {
        TempRelease r;
        const QString path = npc(r, QStringLiteral("orc"));
        const QByteArray before = mobRecord("Orc", 3);
        QVERIFY(TestFiles::write(path, before));
        // A folder already sitting at orc.bak blocks the backup from being written there, without
        // any need to play with permissions.
        QVERIFY(QDir().mkpath(path + QStringLiteral(".bak")));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        m.dropSlots[0].itemId = 1;
        QString error;
        QVERIFY(!m.saveMobInventory(&error));
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao criar backup: ")), qPrintable(error));
        QCOMPARE(TestFiles::read(path), before);
    }

    // A full disk fails the save and leaves the old file.
    void fullDiskFailsSave()
    {
        TempRelease r;
        const QString path = npc(r, QStringLiteral("orc"));
        const QByteArray before = mobRecord("Orc", 3);
        QVERIFY(TestFiles::write(path, before));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        m.dropSlots[0].itemId = 1;
        QString error;
        {
            // The block ends the limit object's life before the file is read back. A record that
            // loads has at least 816 bytes, far beyond 100. The test asks for some error text but
            // not a particular one, as the failure may come at the backup or at the file itself.
            FileSizeLimit limit(100);
            QVERIFY(limit.isActive());
            QVERIFY(!m.saveMobInventory(&error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(TestFiles::read(path), before);
    }

    // Walks one model through three refusals: no mob loaded, the file gone since the load, and the
    // file too short since the load. A save must not recreate a deleted mob or stretch a short
    // one, and a refused save keeps the mob selected, which is why the third case needs no new
    // load.
    void saveRefusals()
    {
        TempRelease r;
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QString error;
        QVERIFY(!m.saveMobInventory(&error));
        QCOMPARE(error, QStringLiteral("Nenhum mob selecionado."));

        const QString path = npc(r, QStringLiteral("orc"));
        QVERIFY(TestFiles::write(path, mobRecord("Orc", 3)));
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        QVERIFY(QFile::remove(path));
        QVERIFY(!m.saveMobInventory(&error));
        QCOMPARE(error, QStringLiteral("Mob nao encontrado: %1").arg(QDir(r.gameServer()).filePath(QStringLiteral("npc/orc"))));
        QVERIFY(!QFileInfo::exists(path));

        // Shrunk on disk below the smallest record since the load.
        QVERIFY(TestFiles::write(path, mobRecord("Orc", 3, 815)));
        QVERIFY(!m.saveMobInventory(&error));
        QCOMPARE(error, QStringLiteral("Arquivo mob invalido: %1").arg(QDir(r.gameServer()).filePath(QStringLiteral("npc/orc"))));
        QCOMPARE(TestFiles::read(path).size(), 815);
    }

    // A failed load keeps the mob and the slots held before it.
    void failedLoadKeepsPreviousMob()
    {
        TempRelease r;
        QByteArray rec = mobRecord("Orc", 3);
        setSlot(&rec, 1, 77);
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("orc")), rec));
        QVERIFY(TestFiles::write(npc(r, QStringLiteral("short")), mobRecord("S", 1, 500)));
        MobDropModel m;
        m.setGameServerPath(r.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        // An edit not yet saved, so the checks below show that the failed loads neither reset the
        // slots nor reloaded them from disk.
        m.dropSlots[2].itemId = 88;
        QVERIFY(!m.loadMobInventory(QStringLiteral("short")));
        QCOMPARE(m.lastError, QStringLiteral("Arquivo mob invalido (500 bytes): %1").arg(QDir(r.gameServer()).filePath(QStringLiteral("npc/short"))));
        QVERIFY(!m.loadMobInventory(QStringLiteral("missing")));
        QCOMPARE(m.lastError, QStringLiteral("Mob nao encontrado: %1").arg(QDir(r.gameServer()).filePath(QStringLiteral("npc/missing"))));
        // The path leads back to an existing, valid mob, yet it is refused: a mob is chosen by its
        // plain file name within npc/.
        QVERIFY(!m.loadMobInventory(QStringLiteral("../npc/orc")));
        QCOMPARE(m.currentMobFile, QStringLiteral("orc"));
        QCOMPARE(m.dropSlots[1].itemId, 77);
        QCOMPARE(m.dropSlots[2].itemId, 88);
        QString error;
        // The save still goes to orc with the pending 88, and short keeps its 500 bytes.
        QVERIFY(m.saveMobInventory(&error));
        QCOMPARE(slotId(TestFiles::read(npc(r, QStringLiteral("orc"))), 2), 88);
        QCOMPARE(TestFiles::read(npc(r, QStringLiteral("short"))).size(), 500);
    }

    // Another GameServer folder drops the current mob: a save cannot write
    // one release's drops into the other's mob of the same name.
    void folderChangeClearsCurrentMob()
    {
        TempRelease a;
        TempRelease b;
        QVERIFY(TestFiles::write(npc(a, QStringLiteral("orc")), mobRecord("Orc", 3)));
        const QByteArray other = mobRecord("Orc", 9, 1040, 99);
        QVERIFY(TestFiles::write(npc(b, QStringLiteral("orc")), other));
        MobDropModel m;
        m.setGameServerPath(a.gameServer());
        QVERIFY(m.loadMobInventory(QStringLiteral("orc")));
        m.dropSlots[0].itemId = 5;
        // The same folder again (the hub hands it on every reload) keeps it.
        m.setGameServerPath(a.gameServer() + QStringLiteral("/"));
        QCOMPARE(m.currentMobFile, QStringLiteral("orc"));
        QCOMPARE(m.dropSlots[0].itemId, 5);

        // Both folders hold a valid orc, so without the reset the save below would succeed and put
        // the id 5 from the first folder into the second. No orc.bak may appear either, since the
        // refusal comes before any backup.
        m.setGameServerPath(b.gameServer());
        QVERIFY(m.currentMobFile.isEmpty());
        QCOMPARE(m.dropSlots[0].itemId, 0);
        QString error;
        QVERIFY(!m.saveMobInventory(&error));
        QCOMPARE(error, QStringLiteral("Nenhum mob selecionado."));
        QCOMPARE(TestFiles::read(npc(b, QStringLiteral("orc"))), other);
        QVERIFY(!QFileInfo::exists(npc(b, QStringLiteral("orc.bak"))));
    }

    // The folder does not have to exist. Making the path absolute when it is set ties it to the
    // working folder of that moment, so a later change of working folder cannot redirect reads and
    // saves.
    void setGameServerPathMakesAbsolute()
    {
        MobDropModel m;
        m.setGameServerPath(QStringLiteral("rel/GameServer"));
        QCOMPARE(m.gameServerPath, QDir(QStringLiteral("rel/GameServer")).absolutePath());
        QVERIFY(QFileInfo(m.gameServerPath).isAbsolute());
    }

    // Reading needs only the slot's own 8 bytes to be present, while writing demands a whole
    // record of at least 816 bytes. Refused calls must leave their target as it was, which the -9
    // and the unchanged size of 815 make visible.
    void slotCodecBounds()
    {
        MobDropModel m;
        MobDropSlot out;
        out.itemId = -9;
        // 292 bytes is exactly the end of slot 0 (284 + 8): slot 0 can be read, slot 1 cannot, and
        // with one byte less slot 0 is refused too. Byte 291 is the slot's last, v3.
        QByteArray data(292, '\0');
        qToLittleEndian<quint16>(4321, data.data() + 284);
        data[291] = char(200);
        QVERIFY(m.readItemSlot(data, 0, &out));
        QCOMPARE(out.itemId, 4321);
        QCOMPARE(out.v3, 200);
        MobDropSlot untouched;
        untouched.itemId = -9;
        QVERIFY(!m.readItemSlot(data, 1, &untouched));
        QCOMPARE(untouched.itemId, -9);
        QVERIFY(!m.readItemSlot(data.left(291), 0, &untouched));
        QVERIFY(!m.readItemSlot(data, -1, &untouched));
        QVERIFY(!m.readItemSlot(data, 0, nullptr));
        QCOMPARE(untouched.itemId, -9);

        QByteArray rec(815, '\x11');
        MobDropSlot in;
        in.itemId = 9000;
        in.ef1 = 300;
        in.v3 = -1;
        QVERIFY(!m.writeItemSlot(&rec, 0, in));
        QCOMPARE(rec.size(), 815);
        rec.append('\x11');
        QVERIFY(!m.writeItemSlot(&rec, 64, in));
        QVERIFY(!m.writeItemSlot(nullptr, 0, in));
        // Slot 63 is the last, at offsets 788 to 795. Writing it grows the 816 bytes to 824 with
        // zeros, stores 9000 as 6500, 300 as 44 and -1 as 255, and leaves the 788 bytes before it
        // as they were.
        QVERIFY(m.writeItemSlot(&rec, 63, in));
        QCOMPARE(rec.size(), 824);
        QCOMPARE(rec.mid(816), QByteArray(8, '\0'));
        QCOMPARE(slotId(rec, 63), 6500);
        QCOMPARE(slotByte(rec, 63, 0), 44);
        QCOMPARE(slotByte(rec, 63, 5), 255);
        QCOMPARE(slotByte(rec, 63, 1), 0);
        QCOMPARE(rec.left(284 + 8 * 63), QByteArray(284 + 8 * 63, '\x11'));
    }

    // Both readers accept data cut short: the level falls back to 0 below 96 bytes, and the name
    // ends where the data ends. Empty data gives an empty name here; putting the file name in its
    // place is done by the scan.
    void nameAndLevelFromData()
    {
        QByteArray d = mobRecord("Lobo", 1234);
        QCOMPARE(MobDropModel::readMobLevelFromData(d), 1234);
        QCOMPARE(MobDropModel::readMobLevelFromData(d.left(95)), 0);
        QCOMPARE(MobDropModel::readMobNameFromData(d.left(3)), QStringLiteral("Lob"));
        QCOMPARE(MobDropModel::readMobNameFromData(QByteArray()), QString());
    }

    // Rows sit on the edges of the groups, where an off-by-one would show, and just outside the
    // valid range of 0 to 63, where there is no label.
    void slotGroupLabels_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("label");
        QTest::newRow("-1") << -1 << QString();
        QTest::newRow("0") << 0 << QStringLiteral("Grupo A (slots 0-7)");
        QTest::newRow("7") << 7 << QStringLiteral("Grupo A (slots 0-7)");
        QTest::newRow("8") << 8 << QStringLiteral("Grupo B — ovos/raros (8-11)");
        QTest::newRow("11") << 11 << QStringLiteral("Grupo B — ovos/raros (8-11)");
        QTest::newRow("12") << 12 << QStringLiteral("Grupo C (12-15)");
        QTest::newRow("21") << 21 << QStringLiteral("Grupo D (16-21)");
        QTest::newRow("22") << 22 << QStringLiteral("Grupo E — comum (22-49)");
        QTest::newRow("49") << 49 << QStringLiteral("Grupo E — comum (22-49)");
        QTest::newRow("50") << 50 << QStringLiteral("Grupo F (50-57)");
        QTest::newRow("58") << 58 << QStringLiteral("Grupo G — P.O/P.L (58-63)");
        QTest::newRow("63") << 63 << QStringLiteral("Grupo G — P.O/P.L (58-63)");
        QTest::newRow("64") << 64 << QString();
    }

    void slotGroupLabels()
    {
        QFETCH(int, slot);
        QFETCH(QString, label);
        QCOMPARE(MobDropModel::slotGroupLabel(slot), label);
        // QString compares a null string equal to an empty one, so the line above would accept
        // either. This check insists that a slot out of range gives a null string.
        QCOMPARE(MobDropModel::slotGroupLabel(slot).isNull(), label.isNull());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QEL_TEST_MAIN(tst_MobDropModel)
#include "tst_MobDropModel.moc"
