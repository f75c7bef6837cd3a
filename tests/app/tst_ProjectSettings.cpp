/*
 * Runs the release detection, the derived defaults and the load and save of the ProjectSettings
 * singleton against small folder trees. A test builds its tree in a fresh temporary folder, often
 * moves the working folder into it, calls the singleton or the AppSettings facade, and then
 * compares the getters or the raw QSettings store with what the tree should give. The working
 * folder, PATH, the store and the singleton are shared by the whole process, so they are reset
 * before each test row and cleared after it. One test also starts a copy of this binary inside a
 * release, which reports back through a file.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "AppSettings.h"
#include "ProjectSettings.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

using Values = QMap<QString, QString>;

// The ten keys a save writes. One test compares this count with the size of a saved store, so a
// key added to the save has to be added here too. The last key is the one that current() leaves
// out.
const QStringList kKeys = {
    QStringLiteral("releaseRoot"), QStringLiteral("dataServerBin"), QStringLiteral("dataServerDir"),
    QStringLiteral("gameServerBin"), QStringLiteral("gameServerDir"), QStringLiteral("accountCreaterBin"),
    QStringLiteral("accountDir"), QStringLiteral("clientExe"), QStringLiteral("winePath"),
    QStringLiteral("gameServerPath"),
};

// Set in the environment of a copy of this binary that reports what the
// detection finds from its own program folder.
const char kChildOut[] = "QEL_DETECT_OUT";

// Only the presence of the variable counts here; its value is the path of the report file. The
// parent sets it in the child's environment alone, so this stays false in the parent.
bool childMode()
{
    return qEnvironmentVariableIsSet(kChildOut);
}

// Takes the path from QSettings itself, built with the same two names as the helpers below, so
// checks on the file look where those helpers write.
QString storeFile()
{
    return QSettings(QStringLiteral("ZRProject"), QStringLiteral("QEL")).fileName();
}

// Replaces the whole store rather than merging into it: without the clear, keys left by an earlier
// write would still be read. An empty map therefore leaves no keys.
void writeStore(const Values& values)
{
    QSettings store(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
    store.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        store.setValue(it.key(), it.value());
    // Pushes the change out to the file now, so checks on the file itself do not depend on when Qt
    // would write it.
    store.sync();
}

// Returns each stored value as a string. A key that was never written is absent from the map, but
// value() on it compares equal to an empty string, so the two cases differ only in the map's size
// and in whole-map comparisons.
Values readStore()
{
    const QSettings store(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
    Values values;
    for (const QString& key : store.allKeys())
        values.insert(key, store.value(key).toString());
    return values;
}

// Snapshot of the singleton under the store's key names, so it can be compared directly with
// readStore(). It has nine entries: gameServerPath is left out because its getter falls back to
// other folders and is not empty even when no override is set.
Values current()
{
    const ProjectSettings* s = ProjectSettings::instance();
    return {
        {QStringLiteral("releaseRoot"), s->releaseRoot()},
        {QStringLiteral("dataServerBin"), s->dataServerBin()},
        {QStringLiteral("dataServerDir"), s->dataServerDir()},
        {QStringLiteral("gameServerBin"), s->gameServerBin()},
        {QStringLiteral("gameServerDir"), s->gameServerDir()},
        {QStringLiteral("accountCreaterBin"), s->accountCreaterBin()},
        {QStringLiteral("accountDir"), s->accountDir()},
        {QStringLiteral("clientExe"), s->clientExe()},
        {QStringLiteral("winePath"), s->winePath()},
    };
}

// The content does not matter, only that the file exists. Callers pass paths whose parent folders
// were not made before, so they rely on the write creating them.
bool touch(const QString& path)
{
    return TestFiles::write(path, QByteArray("x"));
}

// Also makes the missing parents, and succeeds when the folder is already there.
bool mkpath(const QString& path)
{
    return QDir().mkpath(path);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the test of the same name, and init and cleanup run around every row, not
// just once per test.
class TestProjectSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void detectFromWorkingFolder_data();
    void detectFromWorkingFolder();
    void detectFromProgramFolder_data();
    void detectFromProgramFolder();
    void detectResultIsCanonical();

    void pickBin_data();
    void pickBin();
    void defaultsFromRelease();
    void defaultsKeepStoredWineAndClient();
    void clientCandidates_data();
    void clientCandidates();
    void wineCandidates_data();
    void wineCandidates();

    void setReleaseRootCanonical();
    void setGameServerPathCanonical();
    void gameServerPathOrder_data();
    void gameServerPathOrder();
    void relativeDataFolder();

    void emptyStoreDetectsInMemoryOnly();
    void loadKeepsStoreWhenNothingFound();
    void detectionKeepsStoredPaths();
    void saveLoadRoundTrip();
    void saveReportsWriteFailure();
    void missingClientKeepsStoredPaths();
    void missingClientFillsEmptyPaths_data();
    void missingClientFillsEmptyPaths();
    void missingClientWithoutCandidateKeepsValue();
    void missingReleaseFolderGivesNoRootPaths();

private:
    // Plain joining: links are not resolved and nothing has to exist. Results that the settings
    // make canonical must be compared with a canonical path, since the temporary folder may itself
    // be reached through a link. Needs m_base, which is null in the child.
    QString path(const QString& relative) const { return m_base->path() + QLatin1Char('/') + relative; }
    void reset();

    // Created in init and deleted in cleanup, so each row starts with an empty folder.
    QTemporaryDir* m_base = nullptr;   // per test
    QTemporaryDir m_neutral;           // a working folder with no release around it
    QString m_startDir;
    // PATH as it was at the start, put back around each test because the Wine test replaces it.
    QByteArray m_path;
};

void TestProjectSettings::initTestCase()
{
    // The child must stay in the working folder its parent chose, as the detection result depends
    // on it.
    if (childMode())
        return;
    QVERIFY(m_neutral.isValid());
    m_startDir = QDir::currentPath();
    m_path = qgetenv("PATH");
    // From a folder with no release around it, anything found must come from around the program
    // folder. That one would win over every tree built here, so the whole run is skipped.
    QVERIFY(QDir::setCurrent(m_neutral.path()));
    if (!ProjectSettings::findReleaseRoot().isEmpty())
        QSKIP("the test binary lies inside a release folder; detection results would not be ours");
}

void TestProjectSettings::init()
{
    // A reset in the child would leave the parent's chosen working folder and write to the store
    // whose absence the child has to report.
    if (childMode())
        return;
    m_base = new QTemporaryDir;
    QVERIFY(m_base->isValid());
    reset();
}

void TestProjectSettings::cleanup()
{
    if (childMode())
        return;
    // Steps out of the test's folder before it is deleted, so the process is not left in a working
    // folder that no longer exists.
    QDir::setCurrent(m_neutral.path());
    qputenv("PATH", m_path);
    delete m_base;
    m_base = nullptr;
    // Paths stored by one test point into a folder that is now gone and must not reach the next
    // one.
    writeStore({});
}

// Brings the shared state back to a known start. The order matters: load reads the store and
// searches from the working folder, so both have to be neutral before it runs. A failing QVERIFY
// leaves only this function, which is why it is the last step of init.
void TestProjectSettings::reset()
{
    QVERIFY(QDir::setCurrent(m_neutral.path()));
    qputenv("PATH", m_path);
    writeStore({});
    // An empty store and no release around: every value reads empty.
    ProjectSettings::instance()->load();
    // This also covers Wine and the client: with no release found, load derives nothing at all.
    for (const QString& value : current())
        QVERIFY(value.isEmpty());
}

// ---- release detection ------------------------------------------------------

void TestProjectSettings::detectFromWorkingFolder_data()
{
    // Entries in files that end in a slash become folders, the others files. All paths are
    // relative to the test's folder, and an empty expected value means that no release is found.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QString>("expected");

    // Seven folders below R. The search looks at the start folder and seven parents, eight in all:
    // from g it checks g, f, e, d, c, b, a and then R. Started one deeper in h, the eighth is a,
    // and R is not reached.
    const QString deep7 = QStringLiteral("R/a/b/c/d/e/f/g");
    QTest::newRow("in the release") << QStringList{"R/DataServer/dbsrv"} << "R" << "R";
    QTest::newRow("from R/bin") << QStringList{"R/DataServer/dbsrv", "R/bin/"} << "R/bin" << "R";
    QTest::newRow("seven levels below") << QStringList{"R/DataServer/dbsrv", deep7 + "/"} << deep7 << "R";
    QTest::newRow("eight levels below") << QStringList{"R/DataServer/dbsrv", deep7 + "/h/"} << deep7 + "/h" << "";
    QTest::newRow("linux build only") << QStringList{"R/DataServer/dbsrv_linux"} << "R" << "R";
    // The marker only has to exist; a folder of that name counts as well.
    QTest::newRow("marker is a folder") << QStringList{"R/DataServer/dbsrv/"} << "R" << "R";
    // At each level a Release subfolder is tried before the folder itself, so P/Release wins
    // although P would also qualify.
    QTest::newRow("Release preferred") << QStringList{"P/Release/DataServer/dbsrv", "P/DataServer/dbsrv"} << "P" << "P/Release";
    QTest::newRow("Release from below P") << QStringList{"P/Release/DataServer/dbsrv", "P/tools/"} << "P/tools" << "P/Release";
    // A Release subfolder is accepted only with the plain dbsrv, while a folder checked directly
    // may also hold dbsrv_linux.
    QTest::newRow("Release needs plain dbsrv") << QStringList{"P/Release/DataServer/dbsrv_linux"} << "P" << "";
    QTest::newRow("nearest wins") << QStringList{"R/DataServer/dbsrv", "R/inner/DataServer/dbsrv"} << "R/inner" << "R/inner";
    // The DataServer folder without a dbsrv inside is not enough, whatever GameServer holds.
    QTest::newRow("DataServer alone") << QStringList{"R/DataServer/", "R/GameServer/zrsrv"} << "R" << "";
    QTest::newRow("GameServer not a marker") << QStringList{"R/GameServer/zrsrv", "R/DataServer/accountcreater"} << "R" << "";
}

void TestProjectSettings::detectFromWorkingFolder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, cwd);
    QFETCH(QString, expected);

    // The trailing slash decides between folder and file, as described for the rows.
    for (const QString& f : files)
        QVERIFY(f.endsWith(QLatin1Char('/')) ? mkpath(path(f)) : touch(path(f)));
    QVERIFY(QDir::setCurrent(path(cwd)));

    // The empty case needs its own branch: path("") names the test's folder, so its canonical path
    // would be a real folder instead of nothing.
    const QString want = expected.isEmpty() ? QString() : QDir(path(expected)).canonicalPath();
    QCOMPARE(ProjectSettings::findReleaseRoot(), want);
}

// A copy of this binary placed inside a release folder: the detection must
// start from its program folder first, then from its working folder.
void TestProjectSettings::detectFromProgramFolder_data()
{
    // The program column is the folder that receives the copy. An empty cwd means the neutral
    // folder, and O is a second release used only as a working folder.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QString>("expected");

    const QString deep7 = QStringLiteral("R/a/b/c/d/e/f/g");
    QTest::newRow("R/bin") << "R/bin" << "" << "R";
    // Both searches would succeed here; the one from the program folder has to win.
    QTest::newRow("program folder first") << "R/bin" << "O" << "R";
    QTest::newRow("seven below") << deep7 << "" << "R";
    // R is one level out of reach from the program folder, so the search goes on from the working
    // folder and finds O.
    QTest::newRow("eight below, then working folder") << deep7 + "/h" << "O" << "O";
    QTest::newRow("eight below, nothing") << deep7 + "/h" << "" << "";
}

// Runs in two processes. The parent builds the releases, starts the copy for the same row and
// checks the report; the child takes the first branch, writes one key=value line per result and
// returns before any of the parent's work.
void TestProjectSettings::detectFromProgramFolder()
{
    if (childMode()) {
        // The child: an empty private store, so load detects and derives.
        ProjectSettings* s = ProjectSettings::instance();
        // Asked before load, so the report holds both the bare detection and the release folder
        // that load made of it.
        const QString found = ProjectSettings::findReleaseRoot();
        s->load();
        QByteArray out = "found=" + found.toUtf8() + '\n';
        const Values values = current();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            out += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
        // Checked after load, because the question is whether load itself creates the store.
        out += "storeExists=" + QByteArray(QFile::exists(storeFile()) ? "1" : "0") + '\n';
        QVERIFY(TestFiles::write(qEnvironmentVariable(kChildOut), out));
        return;
    }

    QFETCH(QString, program);
    QFETCH(QString, cwd);
    QFETCH(QString, expected);

    // Both releases exist for every row; only the place of the copy and the working folder differ.
    // R has a plain dbsrv but only the Linux zrsrv, so the derived names show both choices.
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(touch(path("R/GameServer/zrsrv_linux")));
    QVERIFY(touch(path("O/DataServer/dbsrv_linux")));
    QVERIFY(mkpath(path(program)));
    const QString copy = path(program + "/tst_copy");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // The copy has to be executable by its owner, or the child cannot start.
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));

    const QString outFile = path("child.out");
    QProcess child;
    // Starts from this process's environment and adds the variable for the child alone; setting it
    // here with qputenv would turn the parent into a child as well.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildOut), outFile);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(cwd.isEmpty() ? m_neutral.path() : path(cwd));
    // Brings standard error into the text that is shown when the child fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Qt Test accepts function:tag as an argument and then runs just that row. The tag may contain
    // spaces and commas, which is no problem because the list is passed without a shell.
    child.start(copy, {QStringLiteral("detectFromProgramFolder:") + QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForStarted(20000));
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAll().constData());

    Values got;
    // Splits at the first equals sign only, so a path may contain more of them. For
    // "storeExists=0" eq is 11: the key is the first 11 characters and the value starts at 12. The
    // empty piece after the last newline gives -1 and is skipped.
    for (const QByteArray& line : TestFiles::read(outFile).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            got.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // Has to come before the comparisons: without a report every value would read empty, and the
    // row that expects nothing would pass.
    QVERIFY2(got.contains("storeExists"), "the child reported nothing");
    const QString want = expected.isEmpty() ? QString() : QDir(path(expected)).canonicalPath();
    QCOMPARE(got.value("found"), want);
    QCOMPARE(got.value("releaseRoot"), want);
    // Whatever was detected lives in memory only.
    QCOMPARE(got.value("storeExists"), QStringLiteral("0"));
    // The account folder was never created, so its path is derived from the release without a
    // check that it exists.
    if (expected == QLatin1String("R")) {
        QCOMPARE(got.value("dataServerBin"), want + "/DataServer/dbsrv");
        QCOMPARE(got.value("gameServerBin"), want + "/GameServer/zrsrv_linux");
        QCOMPARE(got.value("accountDir"), want + "/DataServer/account");
    }
}

void TestProjectSettings::detectResultIsCanonical()
{
    // The release is entered through a link, and the result must name the real folder, not the way
    // it was reached.
    QVERIFY(touch(path("real/DataServer/dbsrv")));
    QVERIFY(QFile::link(path("real"), path("alias")));
    QVERIFY(QDir::setCurrent(path("alias")));
    QCOMPARE(ProjectSettings::findReleaseRoot(), QDir(path("real")).canonicalPath());
}

// ---- defaults ---------------------------------------------------------------

void TestProjectSettings::pickBin_data()
{
    // Names are relative to the folder GS; a trailing slash makes a folder.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringList{"zrsrv"} << "zrsrv";
    QTest::newRow("plain over linux") << QStringList{"zrsrv", "zrsrv_linux"} << "zrsrv";
    QTest::newRow("linux only") << QStringList{"zrsrv_linux"} << "zrsrv_linux";
    // With no build present the plain name is still returned, so a path from pickBin does not
    // prove that the program exists.
    QTest::newRow("neither") << QStringList{} << "zrsrv";
    QTest::newRow("plain is a folder") << QStringList{"zrsrv/"} << "zrsrv";
}

void TestProjectSettings::pickBin()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    // Needed for the row without files, which would otherwise have no GS folder at all.
    QVERIFY(mkpath(path("GS")));
    for (const QString& f : files)
        QVERIFY(f.endsWith(QLatin1Char('/')) ? mkpath(path("GS/" + f)) : touch(path("GS/" + f)));
    QCOMPARE(ProjectSettings::pickBin(path("GS"), "zrsrv"), path("GS/" + expected));
}

// The release is given through a link and holds only Linux builds and an empty GameServer folder.
// The results therefore show the root made canonical, the _linux names chosen where they exist,
// and the plain zrsrv as the fallback.
void TestProjectSettings::defaultsFromRelease()
{
    QVERIFY(touch(path("R/DataServer/dbsrv_linux")));
    QVERIFY(touch(path("R/DataServer/accountcreater_linux")));
    QVERIFY(mkpath(path("R/GameServer")));   // no zrsrv at all
    QVERIFY(QFile::link(path("R"), path("alias")));

    ProjectSettings* s = ProjectSettings::instance();
    // Set beforehand so the result does not depend on a Wine installed on the machine.
    s->setWinePath("/opt/w/wine");
    s->applyDefaultsFromReleaseRoot(path("alias"));

    const QString r = QDir(path("R")).canonicalPath();
    QCOMPARE(s->releaseRoot(), r);
    QCOMPARE(s->dataServerBin(), r + "/DataServer/dbsrv_linux");
    QCOMPARE(s->dataServerDir(), r + "/DataServer");
    QCOMPARE(s->gameServerBin(), r + "/GameServer/zrsrv");
    QCOMPARE(s->gameServerDir(), r + "/GameServer");
    QCOMPARE(s->accountCreaterBin(), r + "/DataServer/accountcreater_linux");
    QCOMPARE(s->accountDir(), r + "/DataServer/account");
    QCOMPARE(s->gameServerPath(), r + "/GameServer");
    QCOMPARE(s->itemListPath(), r + "/GameServer/ItemList.csv");
    QCOMPARE(s->itemEffectPath(), r + "/GameServer/ItemEffect.h");
    QCOMPARE(s->npcEventoPath(), r + "/GameServer/Data/NPCEvento.txt");
    QCOMPARE(s->winePath(), QStringLiteral("/opt/w/wine"));
    // There is no client in any of the candidate places, so the value stays empty instead of
    // naming a guess.
    QCOMPARE(s->clientExe(), QString());
    // Nothing is saved by the defaults.
    QVERIFY(readStore().isEmpty());
}

// The two values follow different rules: Wine is kept whenever it is not empty, the client only
// while its file exists.
void TestProjectSettings::defaultsKeepStoredWineAndClient()
{
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(touch(path("R/QEL.exe")));
    QVERIFY(touch(path("elsewhere/Game.exe")));

    ProjectSettings* s = ProjectSettings::instance();
    s->setWinePath("/missing/wine");             // kept although it does not exist
    s->setClientExe(path("elsewhere/Game.exe")); // exists: candidates not consulted
    s->applyDefaultsFromReleaseRoot(path("R"));
    QCOMPARE(s->winePath(), QStringLiteral("/missing/wine"));
    QCOMPARE(s->clientExe(), path("elsewhere/Game.exe"));

    s->setClientExe(path("elsewhere/Gone.exe"));  // missing: first candidate
    s->applyDefaultsFromReleaseRoot(path("R"));
    QCOMPARE(s->clientExe(), QFileInfo(path("R/QEL.exe")).canonicalFilePath());
}

void TestProjectSettings::clientCandidates_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    // The five candidates in their order of preference: three beside the release folder, then two
    // inside it. Each row leaves out the first of the row before, so the next one has to be
    // chosen.
    const QString a = QStringLiteral("QELVARIN/QEL.exe");
    const QString b = QStringLiteral("QELVARIN/Qelvarin.exe");
    const QString c = QStringLiteral("Source cliente/Qelvarin.exe");
    const QString d = QStringLiteral("R/QEL.exe");
    const QString e = QStringLiteral("R/Qelvarin.exe");
    QTest::newRow("all") << QStringList{a, b, c, d, e} << a;
    QTest::newRow("second") << QStringList{b, c, d, e} << b;
    QTest::newRow("third") << QStringList{c, d, e} << c;
    QTest::newRow("fourth") << QStringList{d, e} << d;
    QTest::newRow("fifth") << QStringList{e} << e;
    QTest::newRow("none") << QStringList{} << "";
}

void TestProjectSettings::clientCandidates()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    for (const QString& f : files)
        QVERIFY(touch(path(f)));

    ProjectSettings* s = ProjectSettings::instance();
    // A value that is already set keeps the Wine search out of this test.
    s->setWinePath("wine");
    s->applyDefaultsFromReleaseRoot(path("R"));
    QCOMPARE(s->clientExe(), expected.isEmpty() ? QString() : QFileInfo(path(expected)).canonicalFilePath());
    // Some candidates lie in the parent of the release folder, so an unresolved path could still
    // contain a step upwards.
    QVERIFY(!s->clientExe().contains(QStringLiteral("..")));
}

void TestProjectSettings::wineCandidates_data()
{
    // When expectOnPath is true the result is the full path of bin/wine in the test's folder;
    // otherwise it is the bare name "wine".
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<bool>("expectOnPath");

    QTest::newRow("on the search path") << true << false << true;
    QTest::newRow("search path before working folder") << true << true << true;
    QTest::newRow("only in working folder") << false << true << false;
    QTest::newRow("nowhere") << false << false << false;
}

// Checks that Wine is looked up through PATH and that a program of that name in the working folder
// is never taken for it.
void TestProjectSettings::wineCandidates()
{
    QFETCH(bool, onPath);
    QFETCH(bool, inWorkingFolder);
    QFETCH(bool, expectOnPath);
    // The expected values hold only where /usr/bin has no Wine of its own.
    if (QFileInfo::exists("/usr/bin/wine") || QFileInfo::exists("/usr/bin/wine64"))
        QSKIP("a Wine is installed in /usr/bin on this machine");

    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(mkpath(path("bin")));
    QVERIFY(mkpath(path("work")));
    if (onPath)
        QVERIFY(TestFiles::writeScript(path("bin/wine"), "exit 0\n"));
    else
        QVERIFY(mkpath(path("bin/wine")));   // a folder is not a program
    if (inWorkingFolder)
        QVERIFY(TestFiles::writeScript(path("work/wine"), "exit 0\n"));
    // PATH now holds this single folder, so nothing else on the machine can be found through it.
    // cleanup puts the old value back.
    qputenv("PATH", path("bin").toLocal8Bit());
    QVERIFY(QDir::setCurrent(path("work")));

    ProjectSettings* s = ProjectSettings::instance();
    s->applyDefaultsFromReleaseRoot(path("R"));
    QCOMPARE(s->winePath(), expectOnPath ? path("bin/wine") : QStringLiteral("wine"));
}

// ---- canonical forms and the data folder --------------------------------------

void TestProjectSettings::setReleaseRootCanonical()
{
    // Covers the three cases of the setter: an existing folder is stored with links and "/."
    // resolved, while a missing one and an empty one both end up empty.
    ProjectSettings* s = ProjectSettings::instance();
    QVERIFY(mkpath(path("R")));
    QVERIFY(QFile::link(path("R"), path("alias")));

    s->setReleaseRoot(path("alias") + "/.");
    QCOMPARE(s->releaseRoot(), QDir(path("R")).canonicalPath());
    s->setReleaseRoot(path("missing"));
    QCOMPARE(s->releaseRoot(), QString());
    // An empty folder stays empty rather than becoming the working folder.
    s->setReleaseRoot(path("R"));
    s->setReleaseRoot(QString());
    QCOMPARE(s->releaseRoot(), QString());
}

void TestProjectSettings::setGameServerPathCanonical()
{
    ProjectSettings* s = ProjectSettings::instance();
    QVERIFY(mkpath(path("R/GameServer")));
    QVERIFY(QFile::link(path("R/GameServer"), path("gs")));
    s->setReleaseRoot(path("R"));
    const QString r = s->releaseRoot();

    // A different value first, so the check below proves that setGameServerPath also replaces the
    // GameServer folder.
    s->setGameServerDir("/first");
    s->setGameServerPath(path("gs"));
    QCOMPARE(s->gameServerPath(), r + "/GameServer");
    QCOMPARE(s->gameServerDir(), r + "/GameServer");

    // A path that does not exist cannot be made canonical and is kept as typed, even when
    // relative. The release folder behaves differently: there a missing path becomes empty.
    s->setGameServerPath("relative/missing");
    QCOMPARE(s->gameServerPath(), QStringLiteral("relative/missing"));
    QCOMPARE(s->gameServerDir(), QStringLiteral("relative/missing"));

    // Clearing the override clears the GameServer folder with it, so the getter falls through to
    // the release.
    s->setGameServerPath(QString());
    QCOMPARE(s->gameServerDir(), QString());
    QCOMPARE(s->gameServerPath(), r + "/GameServer");
    // This empties the release folder as well and leaves only the last fallback, beside the
    // program folder. Its ".." is not resolved, as the second check shows.
    s->setReleaseRoot(path("missing"));
    QCOMPARE(s->gameServerPath(),
             QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../GameServer"));
    QVERIFY(s->gameServerPath().endsWith(QStringLiteral("/../GameServer")));

    // The save stores the override itself, which is empty, and not the fallback that the getter
    // returns.
    QVERIFY(s->save());
    QCOMPARE(readStore().value("gameServerPath"), QString());
}

void TestProjectSettings::gameServerPathOrder_data()
{
    // The getter takes the first of four that is available: the override, the GameServer folder,
    // the release's GameServer, and the one beside the program folder. The rows remove them one at
    // a time.
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("gameServerDir");
    QTest::addColumn<bool>("withRelease");
    QTest::addColumn<QString>("expected");   // "@R" = release/GameServer, "@P" = program/../GameServer

    QTest::newRow("override first") << "/srv/data" << "/srv/gs" << true << "/srv/data";
    QTest::newRow("then GameServer folder") << "" << "/srv/gs" << true << "/srv/gs";
    QTest::newRow("then release") << "" << "" << true << "@R";
    QTest::newRow("then program folder") << "" << "" << false << "@P";
    QTest::newRow("override without release") << "/srv/data" << "" << false << "/srv/data";
}

void TestProjectSettings::gameServerPathOrder()
{
    QFETCH(QString, override);
    QFETCH(QString, gameServerDir);
    QFETCH(bool, withRelease);
    QFETCH(QString, expected);

    QVERIFY(mkpath(path("R")));
    // The client exists and Wine is set, so load has no missing client as a reason to fill the
    // empty values from the release, and the order is tested on just what the store holds.
    QVERIFY(touch(path("client.exe")));
    const QString r = QDir(path("R")).canonicalPath();
    writeStore({{"releaseRoot", withRelease ? r : QString()},
                {"gameServerDir", gameServerDir},
                {"gameServerPath", override},
                {"clientExe", path("client.exe")},
                {"winePath", "wine"}});
    ProjectSettings* s = ProjectSettings::instance();
    s->load();

    // The real folders are known only while the test runs, so the rows carry markers that are
    // replaced here.
    if (expected == QLatin1String("@R"))
        expected = r + "/GameServer";
    else if (expected == QLatin1String("@P"))
        expected = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../GameServer");
    QCOMPARE(s->gameServerPath(), expected);
    QCOMPARE(AppSettings::instance()->gameServerPath(), expected);
    QCOMPARE(s->itemListPath(), QDir(expected).absoluteFilePath("ItemList.csv"));
}

void TestProjectSettings::relativeDataFolder()
{
    QVERIFY(mkpath(path("work")));
    QVERIFY(QDir::setCurrent(path("work")));
    ProjectSettings* s = ProjectSettings::instance();
    AppSettings* a = AppSettings::instance();
    a->setGameServerPath("data/gs");
    // Read back from Qt instead of using path("work"), as the two may be spelled differently when
    // the temporary folder lies behind a link.
    const QString work = QDir::currentPath();

    // There is no data/gs below the working folder, so the setter keeps the text as given; only
    // the item and NPCEvento paths are made absolute from it.
    QCOMPARE(a->gameServerPath(), QStringLiteral("data/gs"));
    QCOMPARE(s->gameServerDir(), QStringLiteral("data/gs"));
    QCOMPARE(a->itemListPath(), work + "/data/gs/ItemList.csv");
    QCOMPARE(a->itemEffectPath(), work + "/data/gs/ItemEffect.h");
    QCOMPARE(a->npcEventoPath(), work + "/data/gs/Data/NPCEvento.txt");
    // These two are joined, not made absolute.
    QCOMPARE(a->npcGenerPath(), QStringLiteral("data/gs/NPCGener.txt"));
    QCOMPARE(a->npcMobDir(), QStringLiteral("data/gs/npc"));
}

// ---- load and save ----------------------------------------------------------

void TestProjectSettings::emptyStoreDetectsInMemoryOnly()
{
    // The working folder is R/bin, so the release is found one level up, and the client lies
    // beside the release folder.
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(touch(path("R/DataServer/accountcreater")));
    QVERIFY(touch(path("R/GameServer/zrsrv")));
    QVERIFY(touch(path("QELVARIN/Qelvarin.exe")));
    QVERIFY(mkpath(path("R/bin")));
    QVERIFY(QDir::setCurrent(path("R/bin")));

    ProjectSettings* s = ProjectSettings::instance();
    AppSettings::instance()->load();
    const QString r = QDir(path("R")).canonicalPath();
    QCOMPARE(s->releaseRoot(), r);
    QCOMPARE(s->dataServerBin(), r + "/DataServer/dbsrv");
    QCOMPARE(s->gameServerBin(), r + "/GameServer/zrsrv");
    QCOMPARE(s->accountCreaterBin(), r + "/DataServer/accountcreater");
    QCOMPARE(s->accountDir(), r + "/DataServer/account");
    QCOMPARE(s->clientExe(), QFileInfo(path("QELVARIN/Qelvarin.exe")).canonicalFilePath());
    // Which Wine is found depends on the machine, so only the presence of a value is checked.
    QVERIFY(!s->winePath().isEmpty());
    QCOMPARE(s->gameServerPath(), r + "/GameServer");
    // The reset has already written an empty store, so either no file or a file without keys is a
    // pass.
    QVERIFY(!QFile::exists(storeFile()) || readStore().isEmpty());

    // The detection is stored only by a save.
    QVERIFY(AppSettings::instance()->save());
    const Values stored = readStore();
    QCOMPARE(stored.value("releaseRoot"), r);
    // The defaults set the override to the release's GameServer, so it is stored here as a real
    // value, unlike in the tests where no defaults were applied.
    QCOMPARE(stored.value("gameServerPath"), r + "/GameServer");
    QCOMPARE(stored.size(), kKeys.size());
}

void TestProjectSettings::loadKeepsStoreWhenNothingFound()
{
    // No release folder stored and none found: values stay as read.
    writeStore({{"dataServerBin", "/opt/ds/dbsrv"}, {"accountDir", "/opt/acc"}});
    ProjectSettings* s = ProjectSettings::instance();
    s->load();
    QCOMPARE(s->releaseRoot(), QString());
    QCOMPARE(s->dataServerBin(), QStringLiteral("/opt/ds/dbsrv"));
    QCOMPARE(s->accountDir(), QStringLiteral("/opt/acc"));
    // Not even the bare name "wine" is filled in: without a release folder no defaults are
    // applied.
    QCOMPARE(s->winePath(), QString());
    QCOMPARE(s->clientExe(), QString());
}

void TestProjectSettings::detectionKeepsStoredPaths()
{
    // No release folder stored, but a detected one: it fills only the empty
    // values, so paths stored by hand survive the next save.
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(touch(path("R/GameServer/zrsrv")));
    QVERIFY(QDir::setCurrent(path("R")));
    // No releaseRoot key here, which is what makes load search for one.
    writeStore({{"dataServerBin", "/opt/ds/dbsrv"}, {"accountDir", "/opt/acc"}, {"gameServerPath", "/opt/gs"}});
    ProjectSettings* s = ProjectSettings::instance();
    s->load();
    const QString r = QDir(path("R")).canonicalPath();
    QCOMPARE(s->releaseRoot(), r);
    QCOMPARE(s->dataServerBin(), QStringLiteral("/opt/ds/dbsrv"));
    QCOMPARE(s->accountDir(), QStringLiteral("/opt/acc"));
    QCOMPARE(s->gameServerPath(), QStringLiteral("/opt/gs"));
    // Each empty value is filled on its own: this folder comes from the release although the
    // stored dbsrv lies elsewhere.
    QCOMPARE(s->dataServerDir(), r + "/DataServer");
    QCOMPARE(s->gameServerBin(), r + "/GameServer/zrsrv");
}

void TestProjectSettings::saveLoadRoundTrip()
{
    QVERIFY(mkpath(path("R")));
    // The client must really exist; a missing one would make load derive values and spoil the
    // comparison. The other paths are never checked and need not exist.
    QVERIFY(touch(path("game/Client.exe")));
    const QString r = QDir(path("R")).canonicalPath();

    ProjectSettings* s = ProjectSettings::instance();
    s->setReleaseRoot(path("R"));
    s->setDataServerBin("/a/dbsrv");
    s->setDataServerDir("/a");
    s->setGameServerBin("/b/zrsrv");
    s->setGameServerDir("/b");
    s->setAccountCreaterBin("/a/tool");
    // A space and letters outside ASCII have to survive the store as well.
    s->setAccountDir("/a/contas ção");
    s->setClientExe(path("game/Client.exe"));
    s->setWinePath("/opt/wine/bin/wine");
    QVERIFY(s->save());

    Values expected = current();
    // The snapshot has no such key, but the save writes it. No override was set, so it is stored
    // empty even though the getter would answer "/b".
    expected.insert("gameServerPath", QString());
    QCOMPARE(readStore(), expected);

    // Unsaved changes go on the next load.
    s->setDataServerBin("/changed");
    // Also changes the GameServer folder in memory, so the "/b" read back below shows that load
    // restores both values.
    s->setGameServerPath("/override");
    s->load();
    QCOMPARE(s->releaseRoot(), r);
    QCOMPARE(s->dataServerBin(), QStringLiteral("/a/dbsrv"));
    QCOMPARE(s->gameServerDir(), QStringLiteral("/b"));
    QCOMPARE(s->gameServerPath(), QStringLiteral("/b"));
    QCOMPARE(s->accountDir(), QStringLiteral("/a/contas ção"));
    Values afterLoad = current();
    afterLoad.insert("gameServerPath", QString());
    QCOMPARE(afterLoad, expected);

    // The override travels through the store as well.
    s->setGameServerPath("/override");
    QVERIFY(s->save());
    s->load();
    QCOMPARE(s->gameServerPath(), QStringLiteral("/override"));
    QCOMPARE(readStore().value("gameServerPath"), QStringLiteral("/override"));
}

void TestProjectSettings::saveReportsWriteFailure()
{
    // Provokes a failing save by putting a folder where the file should go. The file has to be
    // removed first, since a folder cannot be created over it.
    const QString file = storeFile();
    QFile::remove(file);
    QVERIFY(mkpath(file));   // a folder where the store's file belongs

    ProjectSettings* s = ProjectSettings::instance();
    s->setDataServerBin("/a/dbsrv");
    // Both results are kept and the folder is removed before they are checked: a failing QVERIFY
    // returns at once and would leave the folder blocking the store for later tests.
    const bool saved = s->save();
    const bool savedFacade = AppSettings::instance()->save();
    QVERIFY(QDir(file).removeRecursively());
    QVERIFY(!saved);
    QVERIFY(!savedFacade);

    // The failure does not lose the value: with the way clear, a second save writes it without
    // setting it again.
    QVERIFY(s->save());
    QCOMPARE(readStore().value("dataServerBin"), QStringLiteral("/a/dbsrv"));
}

void TestProjectSettings::missingClientKeepsStoredPaths()
{
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(touch(path("R/Qelvarin.exe")));
    const QString r = QDir(path("R")).canonicalPath();
    // Every key has a value except Wine. The custom paths do not exist, so keeping them cannot
    // depend on a check of the disk; only the client's absence leads to a new search.
    const Values stored = {
        {"releaseRoot", r},
        {"dataServerBin", "/custom/ds/dbsrv"},
        {"dataServerDir", "/custom/ds"},
        {"gameServerBin", "/custom/gs/zrsrv"},
        {"gameServerDir", "/custom/gs"},
        {"accountCreaterBin", "/custom/ds/tool"},
        {"accountDir", "/custom/accounts"},
        {"clientExe", path("gone/QEL.exe")},
        {"winePath", ""},
        {"gameServerPath", "/custom/data"},
    };
    writeStore(stored);

    ProjectSettings* s = ProjectSettings::instance();
    s->load();
    QCOMPARE(s->dataServerBin(), QStringLiteral("/custom/ds/dbsrv"));
    QCOMPARE(s->dataServerDir(), QStringLiteral("/custom/ds"));
    QCOMPARE(s->gameServerBin(), QStringLiteral("/custom/gs/zrsrv"));
    QCOMPARE(s->gameServerDir(), QStringLiteral("/custom/gs"));
    QCOMPARE(s->accountCreaterBin(), QStringLiteral("/custom/ds/tool"));
    QCOMPARE(s->accountDir(), QStringLiteral("/custom/accounts"));
    QCOMPARE(s->gameServerPath(), QStringLiteral("/custom/data"));
    // Only the client, and Wine as it was empty, are derived again.
    QCOMPARE(s->clientExe(), QFileInfo(path("R/Qelvarin.exe")).canonicalFilePath());
    QVERIFY(!s->winePath().isEmpty());

    // A save after such a load keeps the operator's paths.
    QVERIFY(s->save());
    const Values after = readStore();
    // The client and Wine are left out because load has just derived both again.
    for (const QString& key : kKeys) {
        if (key != QLatin1String("clientExe") && key != QLatin1String("winePath"))
            QCOMPARE(after.value(key), stored.value(key));
    }
}

void TestProjectSettings::missingClientFillsEmptyPaths_data()
{
    // The alias Values is needed here and in QFETCH: a map type written out has a comma, which the
    // macro would take as the end of its first argument.
    QTest::addColumn<Values>("stored");     // besides releaseRoot and a missing clientExe
    QTest::addColumn<Values>("expected");   // "@R" stands for the release folder

    QTest::newRow("all empty") << Values{}
                               << Values{{"dataServerBin", "@R/DataServer/dbsrv"},
                                         {"dataServerDir", "@R/DataServer"},
                                         {"gameServerBin", "@R/GameServer/zrsrv_linux"},
                                         {"gameServerDir", "@R/GameServer"},
                                         {"accountCreaterBin", "@R/DataServer/accountcreater"},
                                         {"accountDir", "@R/DataServer/account"},
                                         {"gameServerPath", "@R/GameServer"}};
    QTest::newRow("some set") << Values{{"dataServerBin", "/meu/dbsrv"}, {"accountDir", "/minhas/contas"},
                                        {"gameServerPath", "/meus/dados"}}
                              << Values{{"dataServerBin", "/meu/dbsrv"},
                                        {"dataServerDir", "@R/DataServer"},
                                        {"gameServerBin", "@R/GameServer/zrsrv_linux"},
                                        {"gameServerDir", "@R/GameServer"},
                                        {"accountCreaterBin", "@R/DataServer/accountcreater"},
                                        {"accountDir", "/minhas/contas"},
                                        {"gameServerPath", "/meus/dados"}};
    // A stored GameServer folder keeps deciding the data folder: the
    // release's folder is not put in as the override.
    QTest::newRow("GameServer folder set") << Values{{"gameServerDir", "/meu/gs"}}
                                           << Values{{"dataServerBin", "@R/DataServer/dbsrv"},
                                                     {"dataServerDir", "@R/DataServer"},
                                                     {"gameServerBin", "@R/GameServer/zrsrv_linux"},
                                                     {"gameServerDir", "/meu/gs"},
                                                     {"accountCreaterBin", "@R/DataServer/accountcreater"},
                                                     {"accountDir", "@R/DataServer/account"},
                                                     {"gameServerPath", "/meu/gs"}};
}

// A stored release folder and a client that is missing: the release's
// defaults fill the values the store leaves empty and never replace one.
void TestProjectSettings::missingClientFillsEmptyPaths()
{
    QFETCH(Values, stored);
    QFETCH(Values, expected);
    QVERIFY(touch(path("R/DataServer/dbsrv")));
    QVERIFY(touch(path("R/DataServer/accountcreater")));
    QVERIFY(touch(path("R/GameServer/zrsrv_linux")));
    QVERIFY(touch(path("R/QEL.exe")));
    const QString r = QDir(path("R")).canonicalPath();
    // Every row gets the same three additions: an existing release folder, a missing client that
    // triggers the defaults, and a Wine that must stay as it is.
    Values store = stored;
    store.insert("releaseRoot", r);
    store.insert("clientExe", path("gone/QEL.exe"));
    store.insert("winePath", "/opt/wine");
    writeStore(store);

    ProjectSettings* s = ProjectSettings::instance();
    s->load();
    const Values got = current();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        QString want = it.value();
        want.replace(QStringLiteral("@R"), r);
        // The snapshot lacks this key, so the getter is asked. It may answer with the GameServer
        // folder, as in the last row.
        if (it.key() == QLatin1String("gameServerPath"))
            QCOMPARE(s->gameServerPath(), want);
        else
            QCOMPARE(got.value(it.key()), want);
    }
    QCOMPARE(s->releaseRoot(), r);
    QCOMPARE(s->clientExe(), QFileInfo(path("R/QEL.exe")).canonicalFilePath());
    QCOMPARE(s->winePath(), QStringLiteral("/opt/wine"));
    // What a later save stores for the values that were set is what was set.
    QVERIFY(s->save());
    // Only keys set by the row are compared; the filled ones may be stored too, and the row with
    // nothing set has nothing to check here.
    const Values after = readStore();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
}

void TestProjectSettings::missingClientWithoutCandidateKeepsValue()
{
    // The release folder exists but is bare, so the client is missing and no candidate can replace
    // it. The stored path then stays instead of being emptied.
    QVERIFY(mkpath(path("R")));
    const QString r = QDir(path("R")).canonicalPath();
    writeStore({{"releaseRoot", r}, {"clientExe", path("gone/QEL.exe")},
                {"winePath", "/missing/wine"}, {"dataServerBin", "/custom/dbsrv"}});
    ProjectSettings* s = ProjectSettings::instance();
    s->load();
    QCOMPARE(s->clientExe(), path("gone/QEL.exe"));
    QCOMPARE(s->winePath(), QStringLiteral("/missing/wine"));
    QCOMPARE(s->dataServerBin(), QStringLiteral("/custom/dbsrv"));
    s->load();   // every load behaves the same
    QCOMPARE(s->dataServerBin(), QStringLiteral("/custom/dbsrv"));
    QCOMPARE(s->releaseRoot(), r);
}

// The canonical path of a missing folder is empty, and joining "/DataServer" to that would give a
// folder at the root of the disk. No value may start that way, neither after load nor after asking
// for the defaults.
void TestProjectSettings::missingReleaseFolderGivesNoRootPaths()
{
    writeStore({{"releaseRoot", path("vanished")}, {"dataServerDir", "/keep/ds"}, {"winePath", "wine"}});
    ProjectSettings* s = ProjectSettings::instance();
    s->load();
    for (const QString& value : current()) {
        QVERIFY2(!value.startsWith(QStringLiteral("/DataServer")), qPrintable(value));
        QVERIFY2(!value.startsWith(QStringLiteral("/GameServer")), qPrintable(value));
    }
    // The missing client leads to the defaults here, yet the stored folder is untouched.
    QCOMPARE(s->dataServerDir(), QStringLiteral("/keep/ds"));
    // load keeps the stored text of a folder that is gone, whereas setReleaseRoot would turn the
    // same path into an empty value.
    QCOMPARE(s->releaseRoot(), path("vanished"));

    // Asking for the defaults of a folder that is not there changes nothing.
    const Values before = current();
    s->applyDefaultsFromReleaseRoot(path("vanished"));
    QCOMPARE(current(), before);
    s->applyDefaultsFromReleaseRoot(QString());
    QCOMPARE(current(), before);
    // Checked separately because the snapshot does not include this getter, which could build the
    // same kind of path from the vanished release.
    QVERIFY(!s->gameServerPath().startsWith(QStringLiteral("/GameServer")));
}

// The class is declared in a .cpp file, so the moc output has to be included after it; otherwise
// the code for Q_OBJECT would be missing at link time.
QEL_TEST_MAIN(TestProjectSettings)
#include "tst_ProjectSettings.moc"
