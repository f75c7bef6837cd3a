/*
 * Writes small folder trees and checks what the scanner reads from them: the group a program gets
 * from its name, the files the folder walk accepts, and the addresses found in a file's raw bytes.
 * Single rules are tested first, mostly with data rows, and scanProject then puts them together on
 * one release. The last two tests go through the shared ProjectSettings instance, and there the
 * order counts: the first needs a release root that is still empty, the second sets one. Qt Test
 * runs the slots in the order of their declaration.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ProjectScanner.h"
#include "ProjectSettings.h"
#include "TempRelease.h"
#include "TestFiles.h"
#include "TestMain.h"

class TestProjectScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void binaryAcceptance_data();
    void binaryAcceptance();
    void configAcceptance_data();
    void configAcceptance();
    void walkSkipsHiddenAndFolderLinks();
    void walkSortsByCodeUnit();
    void elfTest_data();
    void elfTest();
    void extractIps_data();
    void extractIps();
    void extractIpsMissingFile();
    void jsonScannedAsWritten_data();
    void jsonScannedAsWritten();
    void jsonArrayIsScannedRaw();
    void scanProject();
    void scanMissingFolder();
    // Has to stay ahead of scanCurrentProjectUsesReleaseRoot, which leaves a release root set in
    // the shared settings.
    void scanCurrentProjectWithoutRelease();
    void scanCurrentProjectUsesReleaseRoot();
};

void TestProjectScanner::classify_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    // The paths and names in these rows are not created by the test; the type is expected from the
    // text alone.
    QTest::newRow("dbsrv_linux") << "/r/DataServer/dbsrv_linux" << "DB";
    QTest::newRow("bisrv") << "BISrv.exe" << "DB";
    QTest::newRow("logserver") << "LogServer.exe" << "DB";
    QTest::newRow("zrsrv_linux") << "/r/GameServer/zrsrv_linux" << "GS";
    QTest::newRow("korlenn") << "Korlenn" << "GS";
    QTest::newRow("accountapi") << "AccountAPI.exe" << "API";
    QTest::newRow("accserver") << "accserver" << "API";
    QTest::newRow("client") << "QEL.exe" << "CLIENT";
    QTest::newRow("qelvarin") << "/c/Qelvarin.exe" << "CLIENT";
    QTest::newRow("launcher") << "QELLauncher.exe" << "CLIENT";
    QTest::newRow("accountcreater_linux") << "accountcreater_linux" << "TOOL";
    QTest::newRow("item editor") << "ItemEditor.exe" << "TOOL";
    QTest::newRow("droptool") << "DropTool.exe" << "TOOL";
    // A name that fits no group gets OTHER. scanProject below expects such a program in none of
    // its lists.
    QTest::newRow("setup") << "setup.exe" << "OTHER";
    // The name fits both the GS and the DB group, and DB wins. Changing the order in which the
    // groups are tried would change this type.
    QTest::newRow("first group wins") << "gameserver_dataserver" << "DB";
    // The folder is called dbsrv, yet only the last part of the path decides.
    QTest::newRow("folder name ignored") << "/dbsrv/setup.exe" << "OTHER";
    // The client name may stand anywhere in the file name, not just at its start.
    QTest::newRow("qel.exe inside name") << "myqel.exe" << "CLIENT";
}

void TestProjectScanner::classify()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QCOMPARE(ProjectScanner::classifyBinary(path), type);
}

void TestProjectScanner::binaryAcceptance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // With the .exe ending any name will do, even one that is later classified as OTHER.
    QTest::newRow("exe") << "setup.exe" << true;
    QTest::newRow("EXE upper") << "QEL.EXE" << true;
    QTest::newRow("dbsrv") << "dbsrv" << true;
    QTest::newRow("dbsrv_linux") << "dbsrv_linux" << true;
    QTest::newRow("zrsrv") << "zrsrv" << true;
    QTest::newRow("ZRSRV_LINUX") << "ZRSRV_LINUX" << true;
    QTest::newRow("accountcreater") << "accountcreater" << true;
    QTest::newRow("accountcreater_linux") << "accountcreater_linux" << true;
    QTest::newRow("qelserver") << "qelserver" << true;
    QTest::newRow("korlenn") << "korlenn" << true;
    // Names without .exe must match as a whole, apart from case: an added ".bak" or "2" is enough
    // to be refused.
    QTest::newRow("dbsrv.bak") << "dbsrv.bak" << false;
    QTest::newRow("exe.bak") << "QEL.exe.bak" << false;
    QTest::newRow("dbsrv2") << "dbsrv2" << false;
    QTest::newRow("text") << "notes.txt" << false;
}

void TestProjectScanner::binaryAcceptance()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // The file lies one folder down, so an accepted name also proves that the walk goes into
    // subfolders.
    QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("sub/") + name), "x"));
    const QStringList found = ProjectScanner().findBinaries(dir.path());
    QCOMPARE(found.size(), accepted ? 1 : 0);
    // The path comes back in full and with the name's own case, as QEL.EXE shows: ignoring case
    // when matching must not change what is returned.
    if (accepted)
        QCOMPARE(found.first(), dir.path() + QStringLiteral("/sub/") + name);
}

void TestProjectScanner::configAcceptance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    const char* names[] = {"serverlist.txt", "biserver.txt", "localip.txt", "serverip.txt",
                           "dataserver.txt", "server.txt", "SQL.ini", "config.json",
                           "GameConfig.ini", "Configuration.ini", "gameconfig.txt", "Config.txt"};
    for (const char* n : names)
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    // The same names in another case are accepted too, while the three rows at the end show that
    // the whole name has to match: an extra ending, prefix or letter is refused.
    QTest::newRow("SERVERLIST.TXT") << "SERVERLIST.TXT" << true;
    QTest::newRow("sql.INI") << "sql.INI" << true;
    QTest::newRow("serverlist.txt.bak") << "serverlist.txt.bak" << false;
    QTest::newRow("myserver.txt") << "myserver.txt" << false;
    QTest::newRow("config.json5") << "config.json5" << false;
}

void TestProjectScanner::configAcceptance()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a/b/") + name), "10.0.0.1"));
    const QStringList found = ProjectScanner().findConfigs(dir.path());
    QCOMPARE(found.size(), accepted ? 1 : 0);
}

void TestProjectScanner::walkSkipsHiddenAndFolderLinks()
{
    QTemporaryDir dir;
    const QString base = dir.path();
    QVERIFY(TestFiles::write(base + QStringLiteral("/DataServer/localip.txt"), "10.0.0.1"));
    QVERIFY(TestFiles::write(base + QStringLiteral("/DataServer/dbsrv"), "x"));
    // Both files in this folder have names that would be accepted elsewhere, so only the dot in
    // the folder's name can keep them out.
    QVERIFY(TestFiles::write(base + QStringLiteral("/.backup/localip.txt"), "10.0.0.2"));
    QVERIFY(TestFiles::write(base + QStringLiteral("/.backup/dbsrv"), "x"));
    // A hidden file in a visible folder: it ends in .exe and is still to be left out.
    QVERIFY(TestFiles::write(base + QStringLiteral("/GameServer/.old.exe"), "x"));
    // A link to a folder, and a link that loops back to the base.
    QVERIFY(QFile::link(base + QStringLiteral("/DataServer"), base + QStringLiteral("/DataLink")));
    // A walk that followed this link would come back to the base again and again.
    QVERIFY(QFile::link(base, base + QStringLiteral("/GameServer/loop")));
    // A link to a file is a file and is listed.
    QVERIFY(QFile::link(base + QStringLiteral("/DataServer/localip.txt"), base + QStringLiteral("/GameServer/serverip.txt")));

    ProjectScanner scanner;
    // The linked file is listed under the link's own path, not its target's. Had DataLink been
    // followed, localip.txt would appear a second time below it.
    QCOMPARE(scanner.findConfigs(base), QStringList({base + QStringLiteral("/DataServer/localip.txt"),
                                                     base + QStringLiteral("/GameServer/serverip.txt")}));
    QCOMPARE(scanner.findBinaries(base), QStringList({base + QStringLiteral("/DataServer/dbsrv")}));
}

void TestProjectScanner::walkSortsByCodeUnit()
{
    QTemporaryDir dir;
    const QString base = dir.path();
    // Written in an order that differs from the expected one. The file system must tell B from b,
    // or the four files would not lie in four folders.
    for (const char* rel : {"b/server.txt", "B/server.txt", "a/server.txt", "A/Z/server.txt"})
        QVERIFY(TestFiles::write(base + QLatin1Char('/') + QLatin1String(rel), "1.2.3.4"));
    // Capital letters have lower codes than small ones, so the order is A, B, a, b. A sort by
    // language rules or without regard to case would put A and a side by side.
    QCOMPARE(ProjectScanner().findConfigs(base),
             QStringList({base + QStringLiteral("/A/Z/server.txt"), base + QStringLiteral("/B/server.txt"),
                          base + QStringLiteral("/a/server.txt"), base + QStringLiteral("/b/server.txt")}));
}

void TestProjectScanner::elfTest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("elf");
    // The literal is split after \x7f because E is a hex digit and would be read as part of the
    // escape.
    QTest::newRow("elf") << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << true;
    // The four marker bytes alone are enough, and the next row shows that three are not: a short
    // read must give false.
    QTest::newRow("exactly four") << QByteArray("\x7f" "ELF", 4) << true;
    QTest::newRow("short") << QByteArray("\x7f" "EL", 3) << false;
    QTest::newRow("script") << QByteArray("#!/bin/bash\n") << false;
    // The length is given because the last byte is a NUL, which a plain literal would lose.
    QTest::newRow("pe") << QByteArray("MZ\x90\x00", 4) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestProjectScanner::elfTest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, elf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog"));
    QVERIFY(TestFiles::write(path, bytes));
    QCOMPARE(ProjectScanner::isElfFile(path), elf);
    // A missing file and a folder give a plain false, so callers need not check the path first.
    QVERIFY(!ProjectScanner::isElfFile(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!ProjectScanner::isElfFile(dir.path()));
}

void TestProjectScanner::extractIps_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("ips");
    QTest::newRow("two, longer first") << QByteArray("a=10.0.0.10\nb=10.0.0.1\n")
                                       << QStringList{"10.0.0.10", "10.0.0.1"};
    // The same reading as in the rewriter's test: four groups are taken and the fifth is left
    // over.
    QTest::newRow("five groups") << QByteArray("10.0.0.1.5") << QStringList{"10.0.0.1"};
    QTest::newRow("letter before") << QByteArray("a10.0.0.1") << QStringList();
    QTest::newRow("underscore before") << QByteArray("_10.0.0.1") << QStringList();
    QTest::newRow("four digits") << QByteArray("10.0.0.1234") << QStringList();
    // Octets are not checked against 255, so the list can hold text that is not a valid address.
    QTest::newRow("octets above 255") << QByteArray("host 999.1.2.3 ok") << QStringList{"999.1.2.3"};
    // A version number with four groups looks just like an address and is listed as one.
    QTest::newRow("version number") << QByteArray("version=1.0.0.0") << QStringList{"1.0.0.0"};
    // Repeats are dropped and the order of first appearance is kept; sorting or a plain set would
    // not promise that.
    QTest::newRow("repeated") << QByteArray("1.1.1.1 2.2.2.2 1.1.1.1 3.3.3.3 2.2.2.2")
                              << QStringList{"1.1.1.1", "2.2.2.2", "3.3.3.3"};
    QTest::newRow("eight groups") << QByteArray("1.2.3.4.5.6.7.8") << QStringList{"1.2.3.4", "5.6.7.8"};
    QTest::newRow("port") << QByteArray("192.0.2.7:8281") << QStringList{"192.0.2.7"};
    // Bytes outside ASCII do not count as letters, so an address right beside one is found, unlike
    // the one after a plain "a" above.
    QTest::newRow("non-ascii letter next") << QByteArray("ip\xc3\xa9" "10.0.0.1\xc3\xa9") << QStringList{"10.0.0.1"};
    QTest::newRow("latin-1 letter next") << QByteArray("\xe9" "10.0.0.1") << QStringList{"10.0.0.1"};
    // If the two leading characters counted as digits there would be four groups. As bytes, only
    // .0.0.1 is left, which is three.
    QTest::newRow("arabic-indic digits are not digits")
        << QByteArray("\xd9\xa1\xd9\xa2.0.0.1") << QStringList();
    QTest::newRow("none") << QByteArray("[Server]\nPort=7514\n") << QStringList();
}

void TestProjectScanner::extractIps()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ips);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serverlist.txt"));
    QVERIFY(TestFiles::write(path, content));
    QCOMPARE(ProjectScanner::extractIps(path), ips);
}

void TestProjectScanner::extractIpsMissingFile()
{
    QTemporaryDir dir;
    // A missing file and a folder give an empty list, the same as a file without addresses, so the
    // caller cannot tell them apart by this result.
    QVERIFY(ProjectScanner::extractIps(dir.filePath(QStringLiteral("config.json"))).isEmpty());
    QVERIFY(ProjectScanner::extractIps(dir.path()).isEmpty());
}

void TestProjectScanner::jsonScannedAsWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("ips");
    QTest::newRow("spread over lines, file order")
        << QByteArray("{\n  \"zeta\": \"192.0.2.9\",\n  \"api\": {\n    \"host\": \"127.0.0.5\",\n    \"port\": 8080\n  }\n}\n")
        << QStringList{"192.0.2.9", "127.0.0.5"};
    QTest::newRow("escaped digit is no address")
        << QByteArray("{\"hidden\": \"\\u00310.0.0.1\", \"db\": \"192.0.2.9\"}") << QStringList{"192.0.2.9"};
    QTest::newRow("escaped dot is no address")
        << QByteArray("{\"h\": \"10\\u002e0.0.1\", \"db\": \"192.0.2.9\"}") << QStringList{"192.0.2.9"};
    // A real tab byte, which strict JSON forbids inside a string. The addresses are still found
    // because no parser has to accept the file.
    QTest::newRow("raw tab before an address")
        << QByteArray("{\"host\": \"\t10.0.0.1\", \"db\": \"192.0.2.9\"}") << QStringList{"10.0.0.1", "192.0.2.9"};
    // The second address is part of a key, not a value; a scan of the bytes makes no difference
    // between the two.
    QTest::newRow("raw control byte before an address")
        << QByteArray("{\"host\": \"\x01" "10.0.0.2\", \"k\x02" "3.4.5.6\": 1}") << QStringList{"10.0.0.2", "3.4.5.6"};
    // Here the file holds a backslash and the letter t, so the address directly follows a letter
    // and is refused. The raw tab above was a boundary.
    QTest::newRow("escaped tab before digits")
        << QByteArray("{\"host\": \"\\t10.0.0.1\"}") << QStringList();
}

// A configuration file's addresses are read from its bytes as they stand,
// JSON files too: what the list shows is what "Trocar IP" finds.
void TestProjectScanner::jsonScannedAsWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ips);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QVERIFY(TestFiles::write(path, content));
    const QStringList listed = ProjectScanner::extractIps(path);
    QCOMPARE(listed, ips);
    for (const QString& ip : listed) {
        // Each address is tried on the original content: the bytes are kept here and put back at
        // the end of the turn, so one replacement cannot affect the next.
        const QByteArray before = TestFiles::read(path);
        const IpReplaceResult result = ProjectScanner::replaceIpInFile(path, ip, QStringLiteral("198.51.100.7"));
        QVERIFY2(result.found() && result.written, qPrintable(ip));
        // The listing must agree that the address is gone, which also means that every occurrence
        // was replaced.
        QVERIFY(!ProjectScanner::extractIps(path).contains(ip));
        QVERIFY(TestFiles::write(path, before));
    }
}

void TestProjectScanner::jsonArrayIsScannedRaw()
{
    QTemporaryDir dir;
    const QString array = dir.filePath(QStringLiteral("config.json"));
    // The same escape as in the rows above, now with an array at the top level instead of an
    // object.
    QVERIFY(TestFiles::write(array, "[\"\\u00310.0.0.1\", \"192.0.2.3\"]"));
    QCOMPARE(ProjectScanner::extractIps(array), QStringList{"192.0.2.3"});
    // Broken JSON is scanned as text too.
    QVERIFY(TestFiles::write(array, "{\"host\": \"192.0.2.4\", "));
    QCOMPARE(ProjectScanner::extractIps(array), QStringList{"192.0.2.4"});
}

void TestProjectScanner::scanProject()
{
    TempRelease release;
    const QString base = release.root();
    QVERIFY(!release.addFile(QStringLiteral("DataServer/dbsrv_linux"), QByteArray("\x7f" "ELF\x02\x01", 6)).isEmpty());
    // Gets the type GS from its name but is a script, so isElf has to be false. The type and the
    // ELF test do not depend on each other.
    QVERIFY(!release.addScript(QStringLiteral("GameServer/zrsrv"), "echo hi\n").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("DataServer/accountcreater"), "x").isEmpty());
    // Accepted by the walk for its .exe ending, then classified as OTHER: of the six programs
    // written here only five turn up in the result.
    QVERIFY(!release.addFile(QStringLiteral("Tools/setup.exe"), "MZ").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("Client/QEL.exe"), "MZ").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("Api/AccountApi.exe"), "MZ").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("GameServer/serverip.txt"), "192.0.2.1 7514\n127.0.0.1\n").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("DataServer/localip.txt"), "127.0.0.1\n").isEmpty());
    QVERIFY(!release.addFile(QStringLiteral("DataServer/SQL.ini"), "[MySQL]\nPort=3306\n").isEmpty());

    const ProjectInfo info = ProjectScanner().scanProject(base);
    QCOMPARE(info.basePath, base);
    QCOMPARE(info.name, QDir(base).dirName());

    // API, DB and GS programs share this list, in path order: Api, DataServer, GameServer. CLIENT
    // and TOOL have lists of their own.
    QCOMPARE(info.servers.size(), 3);
    QCOMPARE(info.servers.at(0).fileName, QStringLiteral("AccountApi.exe"));
    QCOMPARE(info.servers.at(0).type, QStringLiteral("API"));
    QCOMPARE(info.servers.at(1).path, base + QStringLiteral("/DataServer/dbsrv_linux"));
    QCOMPARE(info.servers.at(1).type, QStringLiteral("DB"));
    QVERIFY(info.servers.at(1).isElf);
    QCOMPARE(info.servers.at(2).fileName, QStringLiteral("zrsrv"));
    QCOMPARE(info.servers.at(2).type, QStringLiteral("GS"));
    QVERIFY(!info.servers.at(2).isElf);

    QCOMPARE(info.clients.size(), 1);
    QCOMPARE(info.clients.first().fileName, QStringLiteral("QEL.exe"));
    QCOMPARE(info.tools.size(), 1);
    QCOMPARE(info.tools.first().fileName, QStringLiteral("accountcreater"));
    for (const auto& list : {info.servers, info.clients, info.tools}) {
        for (const ServerBinary& b : list)
            QVERIFY(b.fileName != QLatin1String("setup.exe"));
    }

    // SQL.ini has no address and is left out; DataServer sorts before GameServer.
    QCOMPARE(info.configs.size(), 2);
    QCOMPARE(info.configs.at(0).path, base + QStringLiteral("/DataServer/localip.txt"));
    QCOMPARE(info.configs.at(0).ips, QStringList{"127.0.0.1"});
    QCOMPARE(info.configs.at(1).path, base + QStringLiteral("/GameServer/serverip.txt"));
    // Within one file the addresses keep the order in which they are written.
    QCOMPARE(info.configs.at(1).ips, QStringList({"192.0.2.1", "127.0.0.1"}));

    QCOMPARE(info.ipSources.size(), 2);
    QCOMPARE(info.ipSources.value(QStringLiteral("127.0.0.1")), base + QStringLiteral("/DataServer/localip.txt"));
    QCOMPARE(info.ipSources.value(QStringLiteral("192.0.2.1")), base + QStringLiteral("/GameServer/serverip.txt"));
}

void TestProjectScanner::scanMissingFolder()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("Vanished"));
    const ProjectInfo info = ProjectScanner().scanProject(base);
    // The name comes from the path's last part, so it is filled in even when the folder does not
    // exist.
    QCOMPARE(info.name, QStringLiteral("Vanished"));
    QCOMPARE(info.basePath, base);
    QVERIFY(info.servers.isEmpty());
    QVERIFY(info.clients.isEmpty());
    QVERIFY(info.tools.isEmpty());
    QVERIFY(info.configs.isEmpty());
    QVERIFY(info.ipSources.isEmpty());
}

void TestProjectScanner::scanCurrentProjectWithoutRelease()
{
    // If a release can be found from the place where the test runs, the root need not be empty and
    // the checks below would say nothing.
    if (!ProjectSettings::findReleaseRoot().isEmpty())
        QSKIP("a release folder is detectable from where this test runs");
    ProjectSettings* settings = ProjectSettings::instance();
    QVERIFY(settings->releaseRoot().isEmpty());
    // Unlike a scan of a missing folder, which still gives a name and a base path, a scan without
    // a root leaves those two empty as well.
    const ProjectInfo info = settings->scanCurrentProject();
    QVERIFY(info.name.isEmpty());
    QVERIFY(info.basePath.isEmpty());
    QVERIFY(info.servers.isEmpty() && info.clients.isEmpty() && info.tools.isEmpty());
    QVERIFY(info.configs.isEmpty() && info.ipSources.isEmpty());
}

void TestProjectScanner::scanCurrentProjectUsesReleaseRoot()
{
    TempRelease release;
    QVERIFY(!release.addFile(QStringLiteral("DataServer/localip.txt"), "192.0.2.44\n").isEmpty());
    ProjectSettings* settings = ProjectSettings::instance();
    settings->setReleaseRoot(release.root());
    // Read back instead of using release.root(), so the test does not depend on the form in which
    // the settings keep the path.
    const QString stored = settings->releaseRoot();
    const ProjectInfo info = settings->scanCurrentProject();
    QCOMPARE(info.basePath, stored);
    QCOMPARE(info.configs.size(), 1);
    QCOMPARE(info.configs.first().ips, QStringList{"192.0.2.44"});
    // Scanning must not change the configured root.
    QCOMPARE(settings->releaseRoot(), stored);
    // The settings object outlives this test's release, so it is pointed at another path and does
    // not keep the one used here.
    settings->setReleaseRoot(QStringLiteral("/nonexistent-release-folder"));
}

QEL_TEST_MAIN(TestProjectScanner)
#include "tst_ProjectScanner.moc"
