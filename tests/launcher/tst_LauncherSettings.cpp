/*
 * Checks how LauncherSettings loads and saves its keys, picks up the client's Config.bin, and
 * finds the client program and Wine. The tests share one singleton, so init() resets it and the
 * store before each of them. Some tests write the store and call load(); others set the fields
 * directly and ask for a path. Those that depend on the working folder or PATH change them for the
 * whole process and put them back.
 */
#include "ConfigBin.h"
#include "LauncherSettings.h"
#include "LauncherTestUtil.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class LauncherSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultsWithoutStore();
    void loadsKeysAndNonNumbers();
    void saveWritesTwelveKeys();
    void clientFolderBesideLauncher();
    void configBinAtLoad_data();
    void configBinAtLoad();
    void clientPaths();
    void resolvedClientExe_data();
    void resolvedClientExe();
    void resolvedWine();
};

// QtTest calls this before each test function and again before each data row, so no row sees the
// fields or keys of the one before.
void LauncherSettingsTest::init()
{
    LauncherTestUtil::resetSettings();
}

void LauncherSettingsTest::defaultsWithoutStore()
{
    const LauncherSettings* s = LauncherSettings::instance();
    QVERIFY(s->clientDir.isEmpty());
    QCOMPARE(s->clientExe, QStringLiteral("Qelvarin.exe"));
    QVERIFY(s->winePath.isEmpty());
    QCOMPARE(s->useWine, true);
    QVERIFY(s->patchBaseUrl.isEmpty());
    QCOMPARE(s->serverName, QStringLiteral("ZRProject"));
    QCOMPARE(s->serverIp, QStringLiteral("127.0.0.1"));
    QCOMPARE(s->serverGroup, 0);
    QCOMPARE(s->serverChannel, 1);
    QVERIFY(s->website.isEmpty());
    QVERIFY(s->newsUrl.isEmpty());
    QCOMPARE(s->localVersion, QStringLiteral("1.0.0"));
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(2));
    // Loading the defaults must not create the store file.
    QVERIFY(!QFileInfo::exists(LauncherTestUtil::storePath()));
}

void LauncherSettingsTest::loadsKeysAndNonNumbers()
{
    QTemporaryDir client;
    // Values are written as text, as they stand in an INI file, so load() has to convert them. The
    // group "abc" is no number and must give 0, while the channel "7" gives 7 and "false" turns
    // Wine off.
    LauncherTestUtil::writeStore({{"client/dir", client.path()},
                                  {"client/exe", "Game.exe"},
                                  {"client/wine", "/opt/wine"},
                                  {"client/useWine", "false"},
                                  {"patch/baseUrl", "http://patch/"},
                                  {"server/name", "Outro"},
                                  {"server/ip", "10.1.2.3"},
                                  {"server/group", "abc"},
                                  {"server/channel", "7"},
                                  {"links/website", "http://site"},
                                  {"links/news", "http://news"},
                                  {"patch/localVersion", "2.3"}});
    LauncherSettings* s = LauncherSettings::instance();
    s->load();
    QCOMPARE(s->clientDir, client.path());
    QCOMPARE(s->clientExe, QStringLiteral("Game.exe"));
    QCOMPARE(s->winePath, QStringLiteral("/opt/wine"));
    QCOMPARE(s->useWine, false);
    QCOMPARE(s->patchBaseUrl, QStringLiteral("http://patch/"));
    QCOMPARE(s->serverName, QStringLiteral("Outro"));
    QCOMPARE(s->serverIp, QStringLiteral("10.1.2.3"));
    QCOMPARE(s->serverGroup, 0);
    QCOMPARE(s->serverChannel, 7);
    QCOMPARE(s->website, QStringLiteral("http://site"));
    QCOMPARE(s->newsUrl, QStringLiteral("http://news"));
    QCOMPARE(s->localVersion, QStringLiteral("2.3"));
}

void LauncherSettingsTest::saveWritesTwelveKeys()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->serverGroup = 15;
    s->serverIp = QStringLiteral("192.168.0.9");
    s->save();
    // Looks at the raw file for the section names, then asks for each key through a fresh
    // QSettings.
    const QString ini = QString::fromUtf8(TestFiles::read(LauncherTestUtil::storePath()));
    for (const char* section : {"[client]", "[patch]", "[server]", "[links]"})
        QVERIFY2(ini.contains(QLatin1String(section)), section);
    for (const char* key : {"client/dir", "client/exe", "client/wine", "client/useWine", "patch/baseUrl",
                            "server/name", "server/ip", "server/group", "server/channel", "links/website",
                            "links/news", "patch/localVersion"})
        QVERIFY2(LauncherTestUtil::storeHas(QLatin1String(key)), key);
    QCOMPARE(LauncherTestUtil::storedValue(QStringLiteral("server/group")), QStringLiteral("15"));
    // Changed in memory only, so the 15 checked below can come only from the store.
    s->serverGroup = 0;
    s->load();
    QCOMPARE(s->serverGroup, 15);
    QCOMPARE(s->serverIp, QStringLiteral("192.168.0.9"));
}

void LauncherSettingsTest::clientFolderBesideLauncher()
{
    // This is next to the folder of the test program, not in a temporary folder. The check that it
    // does not exist yet matters, as the test later deletes it with all its contents.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../QELVARIN"));
    QVERIFY(!QFileInfo::exists(beside));
    QVERIFY(QDir().mkpath(beside));
    LauncherSettings* s = LauncherSettings::instance();
    s->load();
    // The result is kept and the folder removed before anything is compared, since a failing
    // QCOMPARE leaves the function at once and the folder would stay for the next run.
    const QString found = s->clientDir;
    QDir(beside).removeRecursively();
    QCOMPARE(found, QFileInfo(beside).absoluteFilePath());
    // The folder found is used for this run only; load() does not write it to the store.
    QVERIFY(!LauncherTestUtil::storeHas(QStringLiteral("client/dir")));

    // Without the folder it stays empty.
    s->load();
    QVERIFY(s->clientDir.isEmpty());
}

void LauncherSettingsTest::configBinAtLoad_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("rawWords");
    // Size -1 means that no file is written. A missing file gives the defaults with all 14 raw
    // words, while one of the wrong size leaves the config as it was, with resolution 2 and no raw
    // words.
    QTest::newRow("missing") << -1 << 2 << 14;
    QTest::newRow("29 bytes") << 29 << 2 << 0;
    QTest::newRow("30 bytes") << 30 << 4 << 14;
}

void LauncherSettingsTest::configBinAtLoad()
{
    QFETCH(int, size);
    QFETCH(int, resolution);
    QFETCH(int, rawWords);
    QTemporaryDir client;
    if (size >= 0) {
        QByteArray bytes(size, '\0');
        if (size == 30)
            bytes[2] = 4;
        QVERIFY(TestFiles::write(client.filePath(QStringLiteral("Config.bin")), bytes));
    }
    // The folder must be in the store and not just in the field, because load() reads it from
    // there before it looks for Config.bin.
    LauncherTestUtil::writeStore({{"client/dir", client.path()}});
    LauncherSettings* s = LauncherSettings::instance();
    s->load();
    QCOMPARE(int(s->clientConfig.resolutionIndex), resolution);
    QCOMPARE(int(s->clientConfig.rawWords.size()), rawWords);
}

void LauncherSettingsTest::clientPaths()
{
    LauncherSettings* s = LauncherSettings::instance();
    // The folder need not exist: these paths are only put together.
    s->clientDir = QStringLiteral("/games/qel");
    QCOMPARE(s->configBinPath(), QStringLiteral("/games/qel/Config.bin"));
    QCOMPARE(s->serverListPath(), QStringLiteral("/games/qel/serverlist.txt"));
    QCOMPARE(s->noticePath(), QStringLiteral("/games/qel/notice.txt"));
}

void LauncherSettingsTest::resolvedClientExe_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QStringList>("inClient");
    QTest::addColumn<QStringList>("inWorking");
    QTest::addColumn<QString>("expected"); // "client/NAME", "work/NAME" or "join/NAME"
    // The same name lies in both folders, and the one in the working folder wins.
    QTest::newRow("working folder first")
        << "Qelvarin.exe" << QStringList{"Qelvarin.exe"} << QStringList{"Qelvarin.exe"} << "work/Qelvarin.exe";
    // The configured name comes before the known names, although Qelvarin.exe is there too.
    QTest::newRow("inside client") << "Game.exe" << QStringList{"Game.exe", "Qelvarin.exe"} << QStringList()
                                   << "client/Game.exe";
    // Neither file has the configured name. Both are known names, and "QEL IP 14.exe" is tried
    // before "QELLauncher.exe".
    QTest::newRow("known names in order")
        << "Missing.exe" << QStringList{"QELLauncher.exe", "QEL IP 14.exe"} << QStringList() << "client/QEL IP 14.exe";
    QTest::newRow("last known name") << "Missing.exe" << QStringList{"QELLauncher.exe"} << QStringList()
                                     << "client/QELLauncher.exe";
    // With no file to be found, the result is still the configured name joined to the client
    // folder.
    QTest::newRow("nothing found") << "Missing.exe" << QStringList() << QStringList() << "join/Missing.exe";
    // The trailing slash tells the test to create a folder of that name, which must not be taken
    // for the program.
    QTest::newRow("folder is not a file") << "Game.exe" << QStringList{"Game.exe/"} << QStringList()
                                          << "join/Game.exe";
}

void LauncherSettingsTest::resolvedClientExe()
{
    QFETCH(QString, exe);
    QFETCH(QStringList, inClient);
    QFETCH(QStringList, inWorking);
    QFETCH(QString, expected);
    QTemporaryDir client;
    QTemporaryDir work;
    for (const QString& name : inClient) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(client.filePath(name)));
        else
            QVERIFY(TestFiles::write(client.filePath(name), "MZ"));
    }
    for (const QString& name : inWorking)
        QVERIFY(TestFiles::write(work.filePath(name), "MZ"));
    // The working folder belongs to the whole process. It is restored right after the call, ahead
    // of the comparisons, because a failing one returns early.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    LauncherSettings* s = LauncherSettings::instance();
    s->clientDir = client.path();
    s->clientExe = exe;
    const QString got = s->resolvedClientExe();
    QDir::setCurrent(before);

    // Cuts off "work/" or "join/", five characters each. "client/" has seven, so that branch cuts
    // for itself: "client/Game.exe" gives "Game.exe".
    const QString name = expected.mid(5);
    if (expected.startsWith(QLatin1String("work/")))
        QCOMPARE(got, QFileInfo(work.filePath(name)).absoluteFilePath());
    else if (expected.startsWith(QLatin1String("client/")))
        QCOMPARE(got, QFileInfo(client.filePath(expected.mid(7))).absoluteFilePath());
    else
        QCOMPARE(got, QDir(client.path()).filePath(name));
}

void LauncherSettingsTest::resolvedWine()
{
    // These fixed paths are tried before PATH, so an installed Wine would win over the scripts
    // made below.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/wine")) || QFileInfo::exists(QStringLiteral("/usr/bin/wine64")))
        QSKIP("a real Wine is installed here");
    QTemporaryDir bin;
    QTemporaryDir work;
    // Puts PATH back when the function ends, also when a comparison fails and returns early.
    EnvGuard path("PATH");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    LauncherSettings* s = LauncherSettings::instance();

    // PATH now holds just the empty temporary folder, so no Wine elsewhere on the machine can be
    // found through it.
    qputenv("PATH", bin.path().toLocal8Bit());
    s->winePath = QStringLiteral("/nonexistent/wine");
    // The configured path does not exist and the search finds nothing, so the bare name comes
    // back.
    QCOMPARE(s->resolvedWine(), QStringLiteral("wine"));

    // The candidates are /usr/bin/wine, /usr/bin/wine64 and "wine": only the
    // last one is looked up on PATH.
    QVERIFY(TestFiles::writeScript(bin.filePath(QStringLiteral("wine64")), "exit 0\n"));
    QCOMPARE(s->resolvedWine(), QStringLiteral("wine"));
    QVERIFY(TestFiles::writeScript(bin.filePath(QStringLiteral("wine")), "exit 0\n"));
    // Once a script named wine is on PATH, the result is its full path and no longer the bare
    // name.
    QCOMPARE(s->resolvedWine(), bin.filePath(QStringLiteral("wine")));

    const QString own = work.filePath(QStringLiteral("mywine"));
    QVERIFY(TestFiles::writeScript(own, "exit 0\n"));
    // A configured program that exists wins over the wine that is still on PATH.
    s->winePath = own;
    QCOMPARE(s->resolvedWine(), own);
    QDir::setCurrent(before);
}

QEL_TEST_MAIN(LauncherSettingsTest)
#include "tst_LauncherSettings.moc"
