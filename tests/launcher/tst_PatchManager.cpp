/*
 * Runs PatchManager against local HTTP servers and compares its signals, the requests that
 * arrived, the files in a temporary client folder and the stored local version. A plain folder
 * behind Python's http.server covers the ordinary cases; FaultHttpServer answers by route and can
 * pause, hold or cut a reply at a chosen byte. A test puts together a manifest with entry() and
 * manifest(), attaches a Run to record the signals, and only then starts the check, because a
 * check may finish before checkAndUpdate() returns. Most failure tests look for the same outcome:
 * old files intact, no leftovers, and a local version that has not moved. Parts of the code read
 * /proc and so need Linux.
 */
#include "FaultHttpServer.h"
#include "FileSizeLimit.h"
#include "LauncherSettings.h"
#include "LauncherTestUtil.h"
#include "PatchManager.h"
#include "PythonHttpServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Upper bound in milliseconds for waits on the network. It is below the patcher's default stall
// limit of 30 seconds, so a reply that hangs by mistake fails the wait instead of ending as a
// stall.
const int kWait = 20000;

// Gives the digest as 64 lower-case hex digits; fullUpdateFromTrimmedBase() also feeds an
// upper-case one to show that letter case does not matter.
QString sha(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Makes a manifest entry whose size and digest both follow from the body. Tests that want a
// contradiction overwrite a field afterwards or serve a different body. Without a digest the size
// is still listed, so the length can still be compared.
QJsonObject entry(const QString& path, const QByteArray& body = QByteArray(), bool withDigest = true)
{
    QJsonObject o{{"path", path}, {"size", body.size()}};
    if (withDigest)
        o.insert(QStringLiteral("sha256"), sha(body));
    return o;
}

// Without a version the key is left out altogether, which is a different case from an empty string
// in the file.
QByteArray manifest(const QString& version, const QJsonArray& files, bool withVersion = true)
{
    QJsonObject o{{"files", files}};
    if (withVersion)
        o.insert(QStringLiteral("version"), version);
    return QJsonDocument(o).toJson();
}

// Every file below the folder, relative, sorted.
QStringList tree(const QString& folder)
{
    QStringList out;
    // Hidden and system entries are included so that leftover temporary files and dangling links
    // are seen too. Links to folders are not entered, so the listing stays within the folder
    // itself.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare whole lists. Upper-case letters sort
    // before lower-case ones, hence "Data/sub/b.bin" before "a.txt".
    out.sort();
    return out;
}

// Every plain file below the folder (links left out), relative, sorted.
QStringList regularFiles(const QString& folder)
{
    // For tests that plant links in the client folder themselves: those would show up in tree(),
    // whereas an empty list here means that no real file was written.
    QStringList out;
    for (const QString& f : tree(folder))
        if (!QFileInfo(QDir(folder).filePath(f)).isSymLink())
            out << f;
    return out;
}

// The largest file this process holds open in the folder. The save file
// may have no name until it is committed, so it is found through the
// process's open descriptors.
qint64 largestOpenFileUnder(const QString& folder)
{
    qint64 most = 0;
    // The closing slash keeps a sibling folder whose name merely begins with this one from
    // matching.
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        // Each descriptor is a link to what it has open. For a file without a name the link still
        // begins with the folder's path, so the prefix test finds it as well.
        if (!fd.symLinkTarget().startsWith(prefix))
            continue;
        struct stat st;
        // stat() goes through the descriptor's link and not through the path it shows, so it
        // reaches the open file even when that has no name on disk. The result stays 0 if nothing
        // is open below the folder.
        if (::stat(QFile::encodeName(fd.filePath()).constData(), &st) == 0)
            most = qMax<qint64>(most, st.st_size);
    }
    return most;
}

// Records one check: statuses, progress values and the end.
struct Run
{
    // The spies record from here on, so a Run must exist before checkAndUpdate() is called. It
    // goes on recording for as long as it lives, later checks on the same PatchManager included.
    explicit Run(PatchManager* pm)
        : status(pm, &PatchManager::statusChanged)
        , progress(pm, &PatchManager::progressChanged)
        , done(pm, &PatchManager::finished)
    {
    }
    // QSignalSpy::wait() only reacts to a new signal. A check that has already ended must be
    // recognised by its count first, or the wait would run to its limit and report failure.
    bool wait(int ms = kWait) { return done.count() > 0 || done.wait(ms); }
    // Reads the first end only and gives false if there was none. A second, unwanted end does not
    // show here; tests that care compare done.count().
    bool success() const { return done.count() ? done.at(0).at(0).toBool() : false; }
    QString message() const { return done.count() ? done.at(0).at(1).toString() : QString(); }
    QStringList statuses() const
    {
        QStringList out;
        for (const auto& a : status)
            out << a.at(0).toString();
        return out;
    }
    // Repeated values are kept, so a test can compare the exact sequence that was emitted.
    QList<int> percents() const
    {
        QList<int> out;
        for (const auto& a : progress)
            out << a.at(0).toInt();
        return out;
    }
    QSignalSpy status;
    QSignalSpy progress;
    QSignalSpy done;
};
}

// The tests fall into two groups, one per server. Those using the Python server mostly go through
// checkServed(); those using the fault server set the address and start the check themselves,
// since checkServed() only knows the served folder.
class PatchManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Against python's http.server.
    void fullUpdateFromTrimmedBase();
    void versionRoads_data();
    void versionRoads();
    void emptyOrInvalidBase_data();
    void emptyOrInvalidBase();
    void missingManifest();
    void badPathAnywhereWritesNothing_data();
    void badPathAnywhereWritesNothing();
    void siblingFolderIsOutside();
    void absoluteUrlStaysOnPatchServer_data();
    void absoluteUrlStaysOnPatchServer();
    void thirdOfFiveFails();
    void linksLeadingOutsideAreRefused_data();
    void linksLeadingOutsideAreRefused();
    void linksInsideTheFolderAreFollowed_data();
    void linksInsideTheFolderAreFollowed();
    void failedFileLeavesNoFolders_data();
    void failedFileLeavesNoFolders();
    void backslashIsASeparator();
    void largeManifestLoadsWhole();

    // Against the fault server.
    void progressOfHalfReceivedSecondFile();
    void noLengthMovesBetweenFilesOnly();
    void oldFileSurvives_data();
    void oldFileSurvives();
    void stallOfManifest();
    void manifestOverLimitNamesItsSize_data();
    void manifestOverLimitNamesItsSize();
    void redirectsStayOnPatchHost_data();
    void redirectsStayOnPatchHost();
    void largeBodyIsStreamedToDisk();
    void abortNeverReportsIntoNextCheck();
    void targetFolderCannotBeMade();

private:
    // Plain pointers to the folders owned by the two holders below. init() sets them anew, so they
    // are valid within one test row only.
    QTemporaryDir* client = nullptr;
    QTemporaryDir* served = nullptr;
    QString clientPath() const { return client->path(); }
    QString servedPath(const QString& rel = QString()) const { return served->filePath(rel); }
    std::unique_ptr<QTemporaryDir> clientHolder;
    std::unique_ptr<QTemporaryDir> servedHolder;
    // Null until startPython() is called; tests on the fault server leave it that way.
    std::unique_ptr<PythonHttpServer> python;
    bool startPython();
    // Serves the served folder and runs one check of pm against it into
    // clientDir (the test's client folder when empty); true once it ended.
    bool checkServed(PatchManager& pm, const QString& clientDir = QString());
};

// When this check fails, QtTest runs none of the test functions, so a missing Python gives one
// clear message instead of many timeouts.
void PatchManagerTest::initTestCase()
{
    QVERIFY2(!PythonHttpServer::python().isEmpty(), "python3 is needed (scripts/deps.sh installs it)");
}

// Gives each row reset settings and two empty folders. There is no cleanup(): the folders of one
// row are deleted when the next row replaces them, and the last ones when the test object is
// destroyed.
void PatchManagerTest::init()
{
    LauncherTestUtil::resetSettings();
    // The server is ended first, while the folder it serves still exists.
    python.reset();
    clientHolder = std::make_unique<QTemporaryDir>();
    servedHolder = std::make_unique<QTemporaryDir>();
    client = clientHolder.get();
    served = servedHolder.get();
}

// Starts a new server on the current served folder and replaces any earlier one. The reason for a
// failure is printed here because the callers only receive a bool.
bool PatchManagerTest::startPython()
{
    python = std::make_unique<PythonHttpServer>(served->path());
    QString error;
    const bool ok = python->start(&error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// The result says only that the check ended, not that it succeeded; for that the caller needs its
// own Run on the same PatchManager, created before this call. On return pm keeps its folder and
// address, so a second check can follow directly.
bool PatchManagerTest::checkServed(PatchManager& pm, const QString& clientDir)
{
    if (!startPython())
        return false;
    // A spy of its own, connected before the start, since a check can end inside checkAndUpdate().
    QSignalSpy done(&pm, &PatchManager::finished);
    pm.clientDir = clientDir.isEmpty() ? clientPath() : clientDir;
    pm.baseUrl = python->url();
    pm.checkAndUpdate();
    return done.count() > 0 || done.wait(kWait);
}

// The full successful path. Of five manifest entries, the one without a path and the one with an
// empty path are skipped and not counted, so the statuses run from 1/3 to 3/3.
void PatchManagerTest::fullUpdateFromTrimmedBase()
{
    const QByteArray a = "primeiro arquivo\n";
    const QByteArray b = TestFiles::pseudoRandom(300000, 7);
    const QByteArray c = "versao 2 do c\n";
    QJsonObject upper = entry(QStringLiteral("a.txt"), a);
    upper.insert(QStringLiteral("sha256"), sha(a).toUpper()); // letter case ignored
    QJsonObject nested = entry(QStringLiteral("Data/sub/b.bin"), b, false); // no digest: no test
    QJsonObject moved = entry(QStringLiteral("c.dat"), c);
    // With a "url" the body comes from there, while "path" still decides where it is saved:
    // store/c-v2.dat on the server becomes c.dat in the client.
    moved.insert(QStringLiteral("url"), QStringLiteral("store/c-v2.dat"));
    QJsonObject noPath{{"url", "ignored.bin"}};
    QJsonObject emptyPath{{"path", ""}};
    QVERIFY(TestFiles::write(servedPath("patch/manifest.json"),
                             manifest("1.0.1", {upper, noPath, nested, emptyPath, moved})));
    QVERIFY(TestFiles::write(servedPath("patch/a.txt"), a));
    QVERIFY(TestFiles::write(servedPath("patch/Data/sub/b.bin"), b));
    QVERIFY(TestFiles::write(servedPath("patch/store/c-v2.dat"), c));
    QVERIFY(TestFiles::write(client->filePath("c.dat"), "versao 1"));
    QVERIFY(startPython());

    PatchManager pm;
    pm.clientDir = clientPath();
    // The blanks around the address must be removed. Names are then looked up below the patch
    // folder, as the request list further down shows, and not beside it.
    pm.baseUrl = QStringLiteral("  ") + python->url(QStringLiteral("patch")) + QStringLiteral("  ");
    Run run(&pm);
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QVERIFY(run.success());
    // The list is compared in order, so it also shows that the manifest comes first and the files
    // follow one after another as listed.
    QCOMPARE(python->requests(), QStringList({"/patch/manifest.json", "/patch/a.txt", "/patch/Data/sub/b.bin",
                                              "/patch/store/c-v2.dat"}));
    QCOMPARE(TestFiles::read(client->filePath("a.txt")), a);
    QCOMPARE(TestFiles::read(client->filePath("Data/sub/b.bin")), b);
    QCOMPARE(TestFiles::read(client->filePath("c.dat")), c);
    // Only the three targets exist afterwards; no temporary file is left next to them.
    QCOMPARE(tree(clientPath()), QStringList({"Data/sub/b.bin", "a.txt", "c.dat"}));
    QCOMPARE(run.statuses(), QStringList({"Verificando versao...", "Baixando 3 arquivo(s)...", "Baixando a.txt (1/3)",
                                          "Baixando Data/sub/b.bin (2/3)", "Baixando c.dat (3/3)"}));
    QCOMPARE(run.percents().first(), 0);
    QCOMPARE(run.percents().last(), 100);
    // After one of three files the bar stands at 33.3 and after two at 66.7. The expected 33 and
    // 66 show that the fraction is cut off and not rounded.
    QVERIFY(run.percents().contains(33));
    QVERIFY(run.percents().contains(66));
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.1"));
    // The new version must be in the store as well as in memory, otherwise the next start of the
    // launcher would still see the old one.
    QCOMPARE(LauncherTestUtil::storedValue(QStringLiteral("patch/localVersion")), QStringLiteral("1.0.1"));
}

// The outcome depends on whether the version differs from the local 1.0.0 and on whether files are
// listed. Listed files are fetched even when the version is the same. A manifest without a version
// clears the local version if it lists no files, but leaves 1.0.0 in place if it does.
void PatchManagerTest::versionRoads_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("version"); // local version afterwards
    QTest::addColumn<bool>("written");
    const QJsonArray one{entry(QStringLiteral("x.txt"), "x")};
    QTest::newRow("same version, no files") << manifest("1.0.0", {}) << true << "Cliente ja esta atualizado."
                                            << "1.0.0" << false;
    QTest::newRow("other version, no files")
        << manifest("2.0", {}) << true << "Versao verificada. Nenhum arquivo para baixar." << "2.0" << false;
    QTest::newRow("no version, no files")
        << manifest("", {}, false) << true << "Versao verificada. Nenhum arquivo para baixar." << "" << false;
    QTest::newRow("same version with files") << manifest("1.0.0", one) << true << "Atualizacao concluida."
                                             << "1.0.0" << true;
    QTest::newRow("no version with files") << manifest("", one, false) << true << "Atualizacao concluida."
                                           << "1.0.0" << true;
    // Valid JSON, but the top level is a list where an object is required, so it is refused with
    // the same message as a text that is not JSON.
    QTest::newRow("array") << QByteArray("[1, 2]") << false << "manifest.json invalido." << "1.0.0" << false;
    QTest::newRow("not json") << QByteArray("<html>oops</html>") << false << "manifest.json invalido." << "1.0.0"
                              << false;
}

void PatchManagerTest::versionRoads()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, version);
    QFETCH(bool, written);
    QVERIFY(TestFiles::write(servedPath("manifest.json"), body));
    QVERIFY(TestFiles::write(servedPath("x.txt"), "x"));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QCOMPARE(run.message(), message);
    QCOMPARE(run.success(), success);
    QCOMPARE(LauncherSettings::instance()->localVersion, version);
    QCOMPARE(QFileInfo::exists(client->filePath("x.txt")), written);
    // A bar at 100 is reserved for success; a failed check must not show it at any point.
    if (success)
        QCOMPARE(run.percents().last(), 100);
    else
        QVERIFY(!run.percents().contains(100));

    // The first check left an empty local version. The same manifest, still without a version, now
    // compares as equal, so the second check reports an up-to-date client. It reuses the server
    // and settings that checkServed() left in place.
    if (QByteArray(QTest::currentDataTag()) == "no version, no files") {
        Run again(&pm);
        pm.checkAndUpdate();
        QVERIFY(again.wait());
        QCOMPARE(again.message(), QStringLiteral("Cliente ja esta atualizado."));
    }
}

// No address means that updates are switched off, which counts as success and lets play continue.
// The unclosed bracket of an IPv6 host makes the last address one that QUrl rejects, and that is
// an error.
void PatchManagerTest::emptyOrInvalidBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << true << "Atualizacao desativada (URL de patch vazia).";
    QTest::newRow("blanks") << "   " << true << "Atualizacao desativada (URL de patch vazia).";
    QTest::newRow("invalid") << "http://[::1" << false << "URL de patch invalida.";
}

void PatchManagerTest::emptyOrInvalidBase()
{
    QFETCH(QString, base);
    QFETCH(bool, success);
    QFETCH(QString, message);
    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = base;
    Run run(&pm);
    pm.checkAndUpdate();
    // finished() is emitted inside checkAndUpdate(), with no event loop turn in between. Callers
    // must therefore be connected before they start a check.
    QCOMPARE(run.done.count(), 1); // at once
    QCOMPARE(run.success(), success);
    QCOMPARE(run.message(), message);
    if (success)
        QCOMPARE(run.percents(), QList<int>{100});
}

// The server runs but has no "nada" folder, so it answers the manifest request with an error
// status.
void PatchManagerTest::missingManifest()
{
    QVERIFY(startPython());
    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = python->url(QStringLiteral("nada"));
    Run run(&pm);
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    QVERIFY(!run.success());
    QVERIFY2(run.message().startsWith(QStringLiteral("Nao foi possivel baixar manifest.json: ")), qPrintable(run.message()));
    // Something has to follow the fixed prefix, so that the player also sees the reason.
    QVERIFY(run.message().size() > QStringLiteral("Nao foi possivel baixar manifest.json: ").size());
}

// Paths that must be refused. "." and "Data/.." name the client folder itself and not a file in
// it. "Data/../x.txt" would clean to a place inside, yet it is refused as well: any parent step
// disqualifies a path, whether written with slashes or backslashes.
void PatchManagerTest::badPathAnywhereWritesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("parent first") << "../fora.txt";
    QTest::newRow("parent inside") << "Data/../../fora.txt";
    QTest::newRow("absolute") << "/tmp/qel-fora.txt";
    QTest::newRow("the folder itself") << ".";
    QTest::newRow("folder after cleaning") << "Data/..";
    QTest::newRow("parent that cleans to inside") << "Data/../x.txt";
    QTest::newRow("backslash parent first") << "..\\fora.txt";
    QTest::newRow("backslash parent inside") << "Data\\..\\..\\fora.txt";
    QTest::newRow("backslash parent that cleans to inside") << "Data\\..\\x.txt";
}

// The bad entry stands last, after two good ones that the server could deliver. That neither of
// them is requested shows that the whole list is checked before the first download.
void PatchManagerTest::badPathAnywhereWritesNothing()
{
    QFETCH(QString, path);
    QVERIFY(TestFiles::write(servedPath("manifest.json"),
                             manifest("9", {entry("a.txt", "a"), entry("b.txt", "b"), entry(path, "z")})));
    QVERIFY(TestFiles::write(servedPath("a.txt"), "a"));
    QVERIFY(TestFiles::write(servedPath("b.txt"), "b"));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QVERIFY(!run.success());
    // A backslash separates folders as a slash does.
    QVERIFY2(run.message().contains(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))),
             qPrintable(run.message()));
    // Only the manifest was fetched, so the refusal came before any file request.
    QCOMPARE(python->requests(), QStringList{"/manifest.json"});
    QVERIFY(tree(clientPath()).isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/qel-fora.txt")));
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.0"));
}

// The good entry ok.txt comes first and must not be written either, because one bad path refuses
// the whole manifest.
void PatchManagerTest::siblingFolderIsOutside()
{
    // A client folder ".../c" must not take ".../c2/x", however the path is spelt.
    QTemporaryDir base;
    // Comparing plain text, ".../c2/x" begins with ".../c". Only a comparison that includes the
    // separator tells the two folders apart.
    const QString c = base.filePath(QStringLiteral("c"));
    QVERIFY(QDir().mkpath(c));
    QVERIFY(TestFiles::write(servedPath("manifest.json"),
                             manifest("9", {entry("ok.txt", "ok"), entry("./../c2/x", "x")})));
    QVERIFY(TestFiles::write(servedPath("ok.txt"), "ok"));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm, c + QStringLiteral("/"))); // a trailing slash changes nothing
    QVERIFY(!run.success());
    QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("c2/x"))));
    QVERIFY(tree(c).isEmpty());
}

// The capital words are placeholders, filled in by the test once the second server has its port.
void PatchManagerTest::absoluteUrlStaysOnPatchServer_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("other host") << "OTHER/evil.txt";
    QTest::newRow("file url") << "file:///etc/hostname";
    QTest::newRow("scheme relative") << "//OTHERHOST/evil.txt";
}

// An entry's "url" that names another host or scheme is not followed there. It is looked up below
// the patch address instead, where nothing exists, so the file fails with a download error and the
// second server sees no request.
void PatchManagerTest::absoluteUrlStaysOnPatchServer()
{
    QFETCH(QString, url);
    FaultHttpServer other;
    QVERIFY(other.listen());
    // The fields of a route are status, body, whether the length is announced, the number of bytes
    // sent before the last action (-1 for the whole body), and that action.
    other.setRoute(QStringLiteral("/evil.txt"), {200, "evil", true, -1, FaultHttpServer::After::Finish});
    url.replace(QStringLiteral("OTHERHOST"), QStringLiteral("127.0.0.1:%1").arg(other.port()));
    url.replace(QStringLiteral("OTHER/"), other.url());
    // No digest is listed and the size fits the four bytes of "evil", so a body fetched from the
    // wrong server would be accepted. Only the rule about the address can make this check fail.
    QJsonObject e = entry(QStringLiteral("got.txt"), "evil", false);
    e.insert(QStringLiteral("url"), url);
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("9", {e})));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QVERIFY(!run.success());
    QVERIFY2(run.message().startsWith(QStringLiteral("Falha ao baixar got.txt: ")), qPrintable(run.message()));
    QVERIFY(other.requests().isEmpty());
    QCOMPARE(python->requests().size(), 2); // the manifest, then the url under the base
    QVERIFY(!QFileInfo::exists(client->filePath("got.txt")));
}

// File 3 is listed but not put in the served folder, so its request fails. Files finished before
// it stay in place, files 4 and 5 are not fetched, and the local version does not change, so the
// next check goes through the list again.
void PatchManagerTest::thirdOfFiveFails()
{
    QJsonArray list;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray body = "arquivo " + QByteArray::number(i);
        list.append(entry(QStringLiteral("f%1.txt").arg(i), body));
        if (i != 3)
            QVERIFY(TestFiles::write(servedPath(QStringLiteral("f%1.txt").arg(i)), body));
    }
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("5.0", list)));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QVERIFY(!run.success());
    QVERIFY2(run.message().startsWith(QStringLiteral("Falha ao baixar f3.txt: ")), qPrintable(run.message()));
    QCOMPARE(tree(clientPath()), QStringList({"f1.txt", "f2.txt"}));
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.0"));
    QCOMPARE(run.percents().last(), 40); // an error page does not move the bar
}

// Relative link targets start from the folder that holds the link: "../../outside" in c/Data leads
// to the folder next to c. The dangling row matters because opening such a link for writing would
// create the file outside. The loop leads nowhere at all and must be refused rather than followed
// without end.
void PatchManagerTest::linksLeadingOutsideAreRefused_data()
{
    QTest::addColumn<QString>("link");   // in the client folder
    QTest::addColumn<QString>("target"); // OUT stands for the outside folder
    QTest::addColumn<QString>("path");   // the manifest's entry
    QTest::newRow("folder link") << "link" << "../outside" << "link/pwn.txt";
    QTest::newRow("file link") << "game.dll" << "../outside/victim.txt" << "game.dll";
    QTest::newRow("dangling link") << "new.dll" << "../outside/created.txt" << "new.dll";
    QTest::newRow("link in a sub folder") << "Data/up" << "../../outside" << "Data/up/deep/x.txt";
    QTest::newRow("absolute link") << "abs" << "OUT" << "abs/x.txt";
    QTest::newRow("link to a link") << "Data/hop" << "../link2" << "Data/hop/x.txt";
    QTest::newRow("link loop") << "loop" << "loop" << "loop/x.txt";
}

// The client folder c and the folder outside are neighbours below one temporary base, so the
// relative targets in the table really lead from one to the other.
void PatchManagerTest::linksLeadingOutsideAreRefused()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, path);
    QTemporaryDir base;
    const QString c = base.filePath(QStringLiteral("c"));
    const QString outside = base.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(c + QStringLiteral("/Data")));
    QVERIFY(TestFiles::write(outside + QStringLiteral("/victim.txt"), "vitima"));
    // This row needs a second link in between: Data/hop points to link2, and only link2 leads
    // outside. Looking at the first link's target alone would find it inside the client folder.
    if (link == "Data/hop")
        QVERIFY(QFile::link(QStringLiteral("../outside"), c + QStringLiteral("/link2")));
    QVERIFY(QFile::link(target == "OUT" ? outside : target, c + QLatin1Char('/') + link));
    QVERIFY(TestFiles::write(servedPath("manifest.json"),
                             manifest("9", {entry("ok.txt", "ok"), entry(path, "pwn")})));
    QVERIFY(TestFiles::write(servedPath("ok.txt"), "ok"));
    // The server could deliver the file, so a failure cannot be put down to a missing download.
    QVERIFY(TestFiles::write(servedPath(path), "pwn"));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm, c));
    QVERIFY(!run.success());
    QVERIFY2(run.message().contains(path), qPrintable(run.message()));
    // Refused before any download: nothing written, inside or out.
    QCOMPARE(python->requests(), QStringList{"/manifest.json"});
    QCOMPARE(tree(outside), QStringList{"victim.txt"});
    QCOMPARE(TestFiles::read(outside + QStringLiteral("/victim.txt")), QByteArray("vitima"));
    // The links planted by the test are still there, hence regularFiles() and not tree().
    QVERIFY(regularFiles(c).isEmpty());
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.0"));
}

// Links as such are allowed; what counts is where they end. "Data/volta" leaves the client folder
// and comes back to c/Data, so it is accepted. In the last row the client folder itself is reached
// through a link, which must not make its own files look as if they were outside.
void PatchManagerTest::linksInsideTheFolderAreFollowed_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");   // the manifest's entry
    QTest::addColumn<QString>("landed"); // where its body ends up, in the real folder
    QTest::newRow("file link") << "alias.dll" << "Data/real.dll" << "alias.dll" << "Data/real.dll";
    QTest::newRow("folder link") << "Atalho" << "Data" << "Atalho/novo.txt" << "Data/novo.txt";
    QTest::newRow("out and back in") << "Data/volta" << "../../c/Data" << "Data/volta/x.txt" << "Data/x.txt";
    QTest::newRow("client folder is a link") << "" << "" << "Data/y.txt" << "Data/y.txt";
}

// The body has to arrive in the file the link points to. Replacing the name in the manifest
// directly would turn the link into a plain file and leave the real one with its old content.
void PatchManagerTest::linksInsideTheFolderAreFollowed()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFETCH(QString, landed);
    QTemporaryDir base;
    const QString c = base.filePath(QStringLiteral("c"));
    QVERIFY(TestFiles::write(c + QStringLiteral("/Data/real.dll"), "antigo"));
    QString clientDir = c;
    // An empty link name marks the row in which the client folder is given through a link; the
    // other rows plant a link inside the real folder.
    if (link.isEmpty()) {
        clientDir = base.filePath(QStringLiteral("atalho-do-cliente"));
        QVERIFY(QFile::link(c, clientDir));
    } else {
        QVERIFY(QFile::link(target, c + QLatin1Char('/') + link));
    }
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("9", {entry(path, "novo")})));
    QVERIFY(TestFiles::write(servedPath(path), "novo"));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm, clientDir));
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QCOMPARE(TestFiles::read(c + QLatin1Char('/') + landed), QByteArray("novo"));
    QVERIFY(QFileInfo(c + QLatin1Char('/') + link).isSymLink() || link.isEmpty()); // the link stays a link
}

void PatchManagerTest::failedFileLeavesNoFolders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("before"); // files in the client folder before and after
    QTest::newRow("new folders") << "NovaPasta/sub/a.bin" << QStringList();
    QTest::newRow("inside a folder that exists") << "Data/nova/a.bin" << QStringList{"Data/velho.bin"};
}

// Folders made for a download must disappear again when the file fails, while folders that existed
// before must stay.
void PatchManagerTest::failedFileLeavesNoFolders()
{
    QFETCH(QString, path);
    QFETCH(QStringList, before);
    for (const QString& f : before)
        QVERIFY(TestFiles::write(client->filePath(f), "antigo"));
    // The digest belongs to a different text from the 300000 bytes served below, so the download
    // itself succeeds and the file fails only when it is checked.
    QJsonObject e = entry(path, "o que o manifesto espera");
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("2", {e})));
    QVERIFY(TestFiles::write(servedPath(path), TestFiles::pseudoRandom(300000, 21)));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QVERIFY(!run.success());
    QVERIFY2(run.message().contains(QStringLiteral("SHA-256")), qPrintable(run.message()));
    QCOMPARE(tree(clientPath()), before);
    // tree() lists files only, so empty folders left behind would go unnoticed without this second
    // listing. For "Data/nova/a.bin" only Data may remain, since it held velho.bin beforehand.
    QStringList folders;
    QDirIterator it(clientPath(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(clientPath()).relativeFilePath(it.next());
    QCOMPARE(folders, before.isEmpty() ? QStringList() : QStringList{"Data"});
}

// The path written with backslashes must come out with slashes in all three places: the request,
// the file on disk and the status text. Without the conversion, Linux would create a single file
// with backslashes in its name.
void PatchManagerTest::backslashIsASeparator()
{
    const QByteArray body = "pacote";
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("3", {entry("Data\\Sub\\x.pak", body)})));
    QVERIFY(TestFiles::write(servedPath("Data/Sub/x.pak"), body));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QCOMPARE(tree(clientPath()), QStringList{"Data/Sub/x.pak"});
    QCOMPARE(TestFiles::read(client->filePath("Data/Sub/x.pak")), body);
    QCOMPARE(python->requests(), QStringList({"/manifest.json", "/Data/Sub/x.pak"}));
    QVERIFY(run.statuses().contains(QStringLiteral("Baixando Data/Sub/x.pak (1/1)")));
}

void PatchManagerTest::largeManifestLoadsWhole()
{
    // Over 6 MB of manifest: read whole, however it compares with the buffer
    // a file body streams through.
    QJsonArray list{entry(QStringLiteral("x.txt"), "x")};
    // The padding entries have an empty path and are skipped, so the manifest grows without adding
    // downloads. Only x.txt is fetched.
    for (int i = 0; i < 45000; ++i)
        list.append(QJsonObject{{"path", ""}, {"url", QStringLiteral("Data/arquivo-numero-%1.dat").arg(i)},
                                {"sha256", sha(QByteArray::number(i))}});
    const QByteArray body = manifest("7.0", list);
    // Makes sure the padding does its job: 45000 entries need about 140 bytes each to pass 6 MiB.
    QVERIFY(body.size() > 6 * 1024 * 1024);
    QVERIFY(TestFiles::write(servedPath("manifest.json"), body));
    QVERIFY(TestFiles::write(servedPath("x.txt"), "x"));
    PatchManager pm;
    QCOMPARE(pm.manifestLimit(), qint64(64 * 1024 * 1024));
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QCOMPARE(TestFiles::read(client->filePath("x.txt")), QByteArray("x"));
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("7.0"));
}

// Within a file, the bar moves with the share of the announced length that has arrived. The second
// of four files stops at 200000 of 400000 bytes, so one and a half files are done: 1.5 / 4 = 37.5,
// shown as 37.
void PatchManagerTest::progressOfHalfReceivedSecondFile()
{
    FaultHttpServer server;
    QVERIFY(server.listen());
    const QByteArray body = TestFiles::pseudoRandom(400000, 3);
    QJsonArray list;
    for (const char* name : {"a", "b", "c", "d"}) {
        list.append(entry(QLatin1String(name), body));
        server.setRoute(QStringLiteral("/") + QLatin1String(name), {200, body, true, -1, FaultHttpServer::After::Finish});
    }
    // Replaces the route that the loop set for b, so it has to come after the loop.
    server.setRoute(QStringLiteral("/b"), {200, body, true, 200000, FaultHttpServer::After::Pause});
    server.setRoute(QStringLiteral("/manifest.json"), {200, manifest("4", list), true, -1, FaultHttpServer::After::Finish});
    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = server.url();
    Run run(&pm);
    pm.checkAndUpdate();
    // The server stays paused until resume(), so the bar comes to rest at 37 and polling cannot
    // miss the value.
    QTRY_VERIFY_WITH_TIMEOUT(!run.percents().isEmpty() && run.percents().last() == 37, kWait);
    QCOMPARE(run.done.count(), 0);
    server.resume();
    QVERIFY(run.wait());
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    for (int p : run.percents())
        QVERIFY(p >= 0 && p <= 100);
    // 100 appears once, at the real end, and is not emitted a second time by the last file
    // reaching its full length.
    QCOMPARE(run.percents().count(100), 1);
    QCOMPARE(TestFiles::read(client->filePath("d")), body);
}

// When the server announces no length there is no share to compute, even though the manifest lists
// the sizes. The bar then moves only as files are completed, a quarter for each of the four.
void PatchManagerTest::noLengthMovesBetweenFilesOnly()
{
    FaultHttpServer server;
    QVERIFY(server.listen());
    QJsonArray list;
    for (const char* name : {"a", "b", "c", "d"}) {
        // The first letter seeds the generator, so the four bodies differ and a mix-up between
        // files would fail the digest.
        const QByteArray body = TestFiles::pseudoRandom(150000, quint32(name[0]));
        list.append(entry(QLatin1String(name), body));
        server.setRoute(QStringLiteral("/") + QLatin1String(name), {200, body, false, -1, FaultHttpServer::After::Finish});
    }
    server.setRoute(QStringLiteral("/manifest.json"), {200, manifest("4", list), false, -1, FaultHttpServer::After::Finish});
    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = server.url();
    Run run(&pm);
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QCOMPARE(run.percents(), QList<int>({0, 0, 25, 50, 75, 100}));
    QCOMPARE(tree(clientPath()), QStringList({"a", "b", "c", "d"}));
}

// The table covers ways in which replacing an existing file can fail. Each row describes the
// reply, what the manifest claims about it, any limits in force and the message expected. The
// checks on the old file afterwards are the same for all rows.
void PatchManagerTest::oldFileSurvives_data()
{
    using After = FaultHttpServer::After;
    QTest::addColumn<QByteArray>("body");    // what the server sends for a.bin
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("stopAt");      // bytes sent before `after`
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("digest");     // none, right, wrong
    QTest::addColumn<qint64>("listedSize");  // the manifest's "size"; -1: the body's
    QTest::addColumn<int>("stallMs");        // 0: the default
    QTest::addColumn<qint64>("cap");         // file size limit while it runs; 0: none
    QTest::addColumn<QString>("trigger");    // what the test does midway
    QTest::addColumn<QString>("message");    // TARGET stands for the target's path
    QTest::addColumn<bool>("exact");         // else the message starts with it
    QTest::addColumn<QStringList>("naming"); // the message holds each

    const QByteArray small = "outra coisa";
    // The body has 11 bytes where the manifest lists 24, yet the message must speak of the digest:
    // with a digest given, that is what gets reported.
    QTest::newRow("digest differs") << small << 200 << qint64(-1) << int(After::Finish) << "wrong"
                                    << qint64(24) << 0 << qint64(0) << "" << "Arquivo corrompido: " << false
                                    << QStringList{"a.bin", "SHA-256"};
    // The message column is empty, which any text starts with, so only the file name from the last
    // column is checked here.
    QTest::newRow("digest differs, streamed")
        << TestFiles::pseudoRandom(2000000, 12) << 200 << qint64(-1) << int(After::Finish) << "wrong" << qint64(-1)
        << 0 << qint64(0) << "" << "" << false << QStringList{"a.bin"};
    // The digest listed is that of the error page itself, so the content would pass. Only the
    // status 404 marks the reply as a failure.
    QTest::newRow("not found") << QByteArray("pagina de erro") << 404 << qint64(-1) << int(After::Finish)
                               << "right" << qint64(-1) << 0 << qint64(0) << "" << "Falha ao baixar a.bin: "
                               << false << QStringList();
    // The server sends 300000 of 1000000 bytes and then keeps the connection open in silence, so
    // nothing but the patcher's own time limit can end the wait.
    QTest::newRow("stall") << TestFiles::pseudoRandom(1000000, 9) << 200 << qint64(300000) << int(After::Hold)
                           << "right" << qint64(-1) << 400 << qint64(0) << ""
                           << "Falha ao baixar a.bin: nenhum dado recebido em 400 ms" << true << QStringList();
    // No digest is listed in this row and the next, so the missing bytes have to be noticed
    // without one, whether the connection breaks off or is closed in good order.
    QTest::newRow("cut mid body") << TestFiles::pseudoRandom(600000, 4) << 200 << qint64(300000)
                                  << int(After::Close) << "none" << qint64(-1) << 0 << qint64(0) << ""
                                  << "Falha ao baixar a.bin: " << false << QStringList();
    QTest::newRow("closed in good order mid body")
        << TestFiles::pseudoRandom(600000, 4) << 200 << qint64(300000) << int(After::End) << "none" << qint64(-1)
        << 0 << qint64(0) << "" << "Falha ao baixar a.bin: " << false << QStringList();
    // The reply is complete by its own announced length. Only the manifest's size shows that
    // something is missing, and the message has to name both numbers.
    QTest::newRow("shorter than the manifest says")
        << TestFiles::pseudoRandom(1000, 14) << 200 << qint64(-1) << int(After::Finish) << "none" << qint64(2000)
        << 0 << qint64(0) << "" << "Falha ao baixar a.bin: " << false << QStringList{"1000", "2000"};
    QTest::newRow("cancelled") << TestFiles::pseudoRandom(500000, 6) << 200 << qint64(100000) << int(After::Hold)
                               << "right" << qint64(-1) << 0 << qint64(0) << "cancel"
                               << "Atualizacao cancelada." << true << QStringList();
    // A cap of 1 MiB on a 4 MiB body makes a write fail while data is still arriving, as a full
    // disk would.
    QTest::newRow("disk full midway") << TestFiles::pseudoRandom(4 * 1024 * 1024, 8) << 200 << qint64(-1)
                                      << int(After::Finish) << "none" << qint64(-1) << 0 << qint64(1024 * 1024)
                                      << "" << "Falha ao salvar TARGET" << true << QStringList();
    // The last piece stays in the file's own buffer until the commit
    // flushes it: 800 KiB sent as 792 KiB, a pause, then 8 KiB, with the
    // disk full 4 KiB before the end.
    QTest::newRow("disk full at the final flush")
        << TestFiles::pseudoRandom(800 * 1024, 15) << 200 << qint64(792 * 1024) << int(After::Pause) << "none"
        << qint64(-1) << 0 << qint64(796 * 1024) << "resume at 99" << "Falha ao salvar TARGET" << true
        << QStringList();
}

// A file that fails for whatever reason in the table must leave the old a.bin byte for byte as it
// was, with nothing beside it and the local version unchanged.
void PatchManagerTest::oldFileSurvives()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(qint64, stopAt);
    QFETCH(int, after);
    QFETCH(QString, digest);
    QFETCH(qint64, listedSize);
    QFETCH(int, stallMs);
    QFETCH(qint64, cap);
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    QFETCH(bool, exact);
    QFETCH(QStringList, naming);

    FaultHttpServer server;
    QVERIFY(server.listen());
    QJsonObject e = entry(QStringLiteral("a.bin"), body, digest != "none");
    // Must follow entry(), which has already filled in the digest that fits the body.
    if (digest == "wrong")
        e.insert(QStringLiteral("sha256"), sha("o que o manifesto espera"));
    if (listedSize >= 0)
        e.insert(QStringLiteral("size"), listedSize);
    server.setRoute(QStringLiteral("/manifest.json"), {200, manifest("4", {e}), true, -1, FaultHttpServer::After::Finish});
    server.setRoute(QStringLiteral("/a.bin"), {status, body, true, stopAt, static_cast<FaultHttpServer::After>(after)});
    QVERIFY(TestFiles::write(client->filePath("a.bin"), "antigo"));
    PatchManager pm;
    QCOMPARE(pm.stallTimeout(), 30000);
    if (stallMs)
        pm.setStallTimeout(stallMs);
    pm.clientDir = clientPath();
    pm.baseUrl = server.url();
    Run run(&pm);
    {
        // Held by pointer because only rows with a cap need it. The block ends the cap before the
        // results are read.
        std::unique_ptr<FileSizeLimit> limit;
        if (cap) {
            limit = std::make_unique<FileSizeLimit>(rlim_t(cap));
            QVERIFY(limit->isActive());
        }
        QElapsedTimer clock;
        clock.start();
        pm.checkAndUpdate();
        if (trigger == "cancel") {
            // Once the server has sent its share, the download is surely under way, so the cancel
            // hits a file in progress and not the manifest request.
            QTRY_COMPARE_WITH_TIMEOUT(server.sentOfLatest(), stopAt, kWait);
            pm.cancel();
            QCOMPARE(run.done.count(), 1); // at once
        } else if (trigger == "resume at 99") {
            // Every byte before the pause has been taken from the reply.
            QTRY_VERIFY_WITH_TIMEOUT(run.percents().contains(99), kWait);
            QCOMPARE(run.done.count(), 0);
            server.resume();
        }
        // The wait's own bound, well under the default 30 s, is the upper
        // bound of a stall; it never fires before its time (a coarse timer
        // may fire 5 % early).
        QVERIFY(run.wait());
        // For the 400 ms row at least 360 ms must have passed, which would expose a timer that
        // fires at once.
        if (stallMs)
            QVERIFY2(clock.elapsed() >= stallMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    }
    QVERIFY(!run.success());
    // The table is built before the client folder is known, so the path is filled in here, in the
    // cleaned form that the messages use.
    message.replace(QStringLiteral("TARGET"), QDir::cleanPath(client->filePath("a.bin")));
    if (exact)
        QCOMPARE(run.message(), message);
    else
        QVERIFY2(run.message().startsWith(message), qPrintable(run.message()));
    for (const QString& part : naming)
        QVERIFY2(run.message().contains(part), qPrintable(run.message()));
    QCOMPARE(TestFiles::read(client->filePath("a.bin")), QByteArray("antigo"));
    QCOMPARE(tree(clientPath()), QStringList{"a.bin"});
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.0"));
    if (stallMs || !trigger.isEmpty()) {
        // Nothing reports into the check after its end.
        QTest::qWait(300);
        QCOMPARE(run.done.count(), 1);
    }
}

// The time limit applies to the manifest as well. Five bytes arrive and then nothing more; the
// limit of 2000 ms is worded as "2 s", while the 400 ms in the table above stay in milliseconds.
void PatchManagerTest::stallOfManifest()
{
    FaultHttpServer server;
    QVERIFY(server.listen());
    server.setRoute(QStringLiteral("/manifest.json"),
                    {200, manifest("4", {}), true, 5, FaultHttpServer::After::Hold});
    PatchManager pm;
    pm.setStallTimeout(2000);
    pm.clientDir = clientPath();
    pm.baseUrl = server.url();
    Run run(&pm);
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    QCOMPARE(run.message(), QStringLiteral("Nao foi possivel baixar manifest.json: nenhum dado recebido em 2 s"));
}

// The two rows differ in when the excess can be known: from the announced length before the body
// is read, or only by counting the bytes as they arrive.
void PatchManagerTest::manifestOverLimitNamesItsSize_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("length announced") << true;
    QTest::newRow("no length") << false;
}

// A manifest above the limit is refused, and the message gives the limit along with the size. With
// an announced length that is the exact number of bytes; without one only "mais de" (more than)
// can be said, as reading stops before the end.
void PatchManagerTest::manifestOverLimitNamesItsSize()
{
    QFETCH(bool, announced);
    FaultHttpServer server;
    QVERIFY(server.listen());
    QJsonArray list;
    for (int i = 0; i < 20000; ++i)
        list.append(QJsonObject{{"path", ""}, {"url", QStringLiteral("Data/arquivo-numero-%1.dat").arg(i)}});
    const QByteArray body = manifest("8", list);
    // Guards the setup: 20000 entries need about 53 bytes each to exceed the limit of 1 MiB set
    // below.
    QVERIFY(body.size() > 1024 * 1024);
    server.setRoute(QStringLiteral("/manifest.json"), {200, body, announced, -1, FaultHttpServer::After::Finish});
    PatchManager pm;
    pm.setManifestLimit(1024 * 1024);
    pm.clientDir = clientPath();
    pm.baseUrl = server.url();
    Run run(&pm);
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    QVERIFY(!run.success());
    QVERIFY2(run.message().startsWith(QStringLiteral("Nao foi possivel baixar manifest.json: ")), qPrintable(run.message()));
    QVERIFY2(run.message().contains(QStringLiteral("1 MiB")), qPrintable(run.message()));
    if (announced)
        QVERIFY2(run.message().contains(QString::number(body.size()) + QStringLiteral(" bytes")), qPrintable(run.message()));
    else
        QVERIFY2(run.message().contains(QStringLiteral("mais de ")), qPrintable(run.message()));
    QVERIFY(tree(clientPath()).isEmpty());
    // All entries have an empty path, so an accepted manifest would download nothing but would
    // still change the version to 8. The unchanged 1.0.0 shows that it was not used.
    QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.0"));
}

void PatchManagerTest::redirectsStayOnPatchHost_data()
{
    QTest::addColumn<QString>("from");     // the patch server's path that redirects
    QTest::addColumn<bool>("toOtherHost"); // else to another path of the patch server
    QTest::addColumn<QString>("message");  // the end starts with it
    QTest::newRow("file to another host") << "/a.bin" << true << "Falha ao baixar a.bin: ";
    QTest::newRow("manifest to another host") << "/manifest.json" << true << "Nao foi possivel baixar manifest.json: ";
    QTest::newRow("file to the same host") << "/a.bin" << false << "Atualizacao concluida.";
}

// A redirect is followed only as long as it stays on the patch server's host. This holds for the
// manifest as well as for the files, and the request lists of both servers show where the patcher
// really went.
void PatchManagerTest::redirectsStayOnPatchHost()
{
    QFETCH(QString, from);
    QFETCH(bool, toOtherHost);
    QFETCH(QString, message);
    FaultHttpServer patch;
    QVERIFY(patch.listen());
    FaultHttpServer other; // another host: the loopback's 127.0.0.2
    if (!other.listen(QHostAddress(QStringLiteral("127.0.0.2"))))
        QSKIP("127.0.0.2 is not reachable here");
    const QByteArray body = "corpo certo";
    const QByteArray list = manifest("5", {entry(QStringLiteral("a.bin"), body, false)});
    const FaultHttpServer::Route file{200, body, true, -1, FaultHttpServer::After::Finish};
    const FaultHttpServer::Route json{200, list, true, -1, FaultHttpServer::After::Finish};
    patch.setRoute(QStringLiteral("/manifest.json"), json);
    patch.setRoute(QStringLiteral("/a.bin"), file);
    patch.setRoute(QStringLiteral("/store/a.bin"), file);
    other.setRoute(QStringLiteral("/manifest.json"), json);
    other.setRoute(QStringLiteral("/a.bin"), {200, "corpo de outro servidor", true, -1, FaultHttpServer::After::Finish});
    // The second server offers the same path, so a redirect that was followed would find something
    // there. mid(1) drops the leading slash because url() is given relative names elsewhere too.
    const QString location = toOtherHost ? other.url(from.mid(1)) : patch.url(QStringLiteral("store/a.bin"));
    // Replaces one of the plain routes set above, so it has to come after them.
    patch.setRoute(from, {302, "movido", true, -1, FaultHttpServer::After::Finish});
    patch.setHeaders(from, {{"Location", location.toLatin1()}});
    QVERIFY(TestFiles::write(client->filePath("a.bin"), "antigo"));
    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = patch.url();
    Run run(&pm);
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    QVERIFY2(run.message().startsWith(message), qPrintable(run.message()));
    QCOMPARE(run.success(), !toOtherHost);
    // An empty request list is the real proof: the other host was not even contacted, rather than
    // contacted and its answer thrown away.
    QVERIFY(other.requests().isEmpty());
    QCOMPARE(TestFiles::read(client->filePath("a.bin")), toOtherHost ? QByteArray("antigo") : body);
    if (toOtherHost) {
        QVERIFY2(run.message().contains(QStringLiteral("127.0.0.2")), qPrintable(run.message()));
        QCOMPARE(LauncherSettings::instance()->localVersion, QStringLiteral("1.0.0"));
    } else {
        // The redirecting address and its target both appear, in this order, so the body came by
        // way of the redirect.
        QCOMPARE(patch.requests(), QStringList({"/manifest.json", "/a.bin", "/store/a.bin"}));
    }
}

// A large body has to go to disk as it arrives instead of being gathered in memory. The server
// pauses halfway so that the state in between can be examined.
void PatchManagerTest::largeBodyIsStreamedToDisk()
{
    FaultHttpServer server;
    QVERIFY(server.listen());
    const int size = 64 * 1024 * 1024;
    const QByteArray body = TestFiles::pseudoRandom(size, 11);
    server.setRoute(QStringLiteral("/manifest.json"),
                    {200, manifest("64", {entry("Data/big.bin", body)}), true, -1, FaultHttpServer::After::Finish});
    server.setRoute(QStringLiteral("/Data/big.bin"), {200, body, true, size / 2, FaultHttpServer::After::Pause});
    QVERIFY(TestFiles::write(client->filePath("Data/big.bin"), "antigo"));
    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = server.url();
    Run run(&pm);
    pm.checkAndUpdate();
    // This counts what the server has sent. The patcher may not have read all of it yet, which is
    // why the file size below is polled and not compared once.
    QTRY_COMPARE_WITH_TIMEOUT(server.sentOfLatest(), qint64(size / 2), kWait);

    // Halfway, the body is already on disk in the save file beside the
    // target (only what the network still buffers is missing), and the
    // target itself is untouched.
    const QString folder = client->filePath("Data");
    // At least 32 - 8 = 24 MiB must already be in an open file below Data. If the body were kept
    // in memory until the end, no such file would be found and the result would stay 0.
    QTRY_VERIFY_WITH_TIMEOUT(largestOpenFileUnder(folder) >= size / 2 - 8 * 1024 * 1024, kWait);
    QCOMPARE(TestFiles::read(client->filePath("Data/big.bin")), QByteArray("antigo"));
    QCOMPARE(run.done.count(), 0);

    server.resume();
    // Waits longer than elsewhere, because the rest of the body still has to arrive and the whole
    // file to be finished.
    QVERIFY(run.wait(60000));
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QCOMPARE(QFileInfo(client->filePath("Data/big.bin")).size(), qint64(size));
    QVERIFY(TestFiles::read(client->filePath("Data/big.bin")) == body);
    QCOMPARE(tree(clientPath()), QStringList{"Data/big.bin"});
}

// Starting a check while another is running drops the first one silently. One Run covers both, so
// a late report from the dropped download would show up as a second end.
void PatchManagerTest::abortNeverReportsIntoNextCheck()
{
    FaultHttpServer stalled;
    QVERIFY(stalled.listen());
    const QByteArray body = TestFiles::pseudoRandom(500000, 5);
    stalled.setRoute(QStringLiteral("/manifest.json"),
                     {200, manifest("4", {entry("a.bin", body)}), true, -1, FaultHttpServer::After::Finish});
    stalled.setRoute(QStringLiteral("/a.bin"), {200, body, true, 100000, FaultHttpServer::After::Hold});
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("7", {entry("b.txt", "b")})));
    QVERIFY(TestFiles::write(servedPath("b.txt"), "b"));
    QVERIFY(startPython());

    PatchManager pm;
    pm.clientDir = clientPath();
    pm.baseUrl = stalled.url();
    Run run(&pm);
    pm.checkAndUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(stalled.sentOfLatest(), qint64(100000), kWait);
    // Gives the patcher time to take in the bytes sent so far, so that its save file is in use
    // when the next check begins.
    QTest::qWait(100);
    QCOMPARE(run.done.count(), 0);

    // A new check while the first one's file is in flight.
    pm.baseUrl = python->url();
    pm.checkAndUpdate();
    QVERIFY(run.wait());
    // Events of the dropped reply would come through the event loop, so it runs a little longer
    // before the ends are counted.
    QTest::qWait(300);
    QCOMPARE(run.done.count(), 1);
    QCOMPARE(run.message(), QStringLiteral("Atualizacao concluida."));
    QVERIFY(run.success());
    // Only the second check's file is present: the half-received a.bin has left neither a target
    // nor a temporary file.
    QCOMPARE(tree(clientPath()), QStringList{"b.txt"});
}

// The client has a plain file where the entry needs a folder, so the folder cannot be created. The
// server could deliver the body, and the message must name the full target path instead of
// reporting a download error.
void PatchManagerTest::targetFolderCannotBeMade()
{
    QVERIFY(TestFiles::write(servedPath("manifest.json"), manifest("3", {entry("blocker/x.bin", "x")})));
    QVERIFY(TestFiles::write(servedPath("blocker/x.bin"), "x"));
    QVERIFY(TestFiles::write(client->filePath("blocker"), "a file where the folder should be"));
    PatchManager pm;
    Run run(&pm);
    QVERIFY(checkServed(pm));
    QVERIFY(!run.success());
    QCOMPARE(run.message(), QStringLiteral("Nao foi possivel gravar ") + QDir::cleanPath(client->filePath("blocker/x.bin")));
}

// As in the window tests, the .moc file has to be included because the class with Q_OBJECT is
// declared in this source file.
QEL_TEST_MAIN(PatchManagerTest)
#include "tst_PatchManager.moc"
