/*
 * Exercises the launcher's main window through its own buttons: a test sets fields of the shared
 * LauncherSettings instance, builds a ProbeWindow, usually clicks something, and then compares
 * labels, recorded message boxes and files in a temporary client folder. The game and Wine are
 * shell scripts that append what they saw to client.log, so a launch is judged by what that file
 * holds, or by its absence. Settings have to be in place before the window is built, since its
 * labels and news panel are checked straight after construction. Work that ends later, such as a
 * game exit or a download, is awaited by polling, which keeps the event loop running. The scripts
 * and several checks read /proc, so the tests need Linux.
 */
#include "ConfigBin.h"
#include "Dialogs.h"
#include "FileSizeLimit.h"
#include "LauncherSettings.h"
#include "LauncherTestUtil.h"
#include "MainWindow.h"
#include "PatchManager.h"
#include "PythonHttpServer.h"
#include "QelTheme.h"
#include "TestFiles.h"
#include "TestLook.h"
#include "TestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtEndian>
#include <QtTest>

namespace {
// Upper bound in milliseconds for the polling macros. They return as soon as their condition
// holds, so a generous value costs time only when a test is about to fail.
const int kWait = 15000;

// Stand-in game client: notes where it runs, its arguments and where its
// output goes into client.log beside itself, then exits with the code in
// exit-code (0 when absent), or runs until it is ended when that file says
// "wait".
const QByteArray kClient = R"SH(here=$(cd "$(dirname "$0")" && pwd -P)
log="$here/client.log"
out=$(readlink /proc/$$/fd/1)
err=$(readlink /proc/$$/fd/2)
{
  printf 'cwd=%s\n' "$(pwd -P)"
  for a in "$@"; do printf 'arg=%s\n' "$a"; done
  printf 'stdout=%s\n' "$out"
  printf 'stderr=%s\n' "$err"
} >> "$log"
head -c 300000 /dev/zero
head -c 300000 /dev/zero >&2
code=$(cat "$here/exit-code" 2>/dev/null || echo 0)
if [ "$code" = wait ]; then
  echo $$ > "$here/pid"
  while :; do sleep 0.1; done
fi
exit "$code"
)SH";

// Stand-in wine: notes its arguments, then runs the "exe" it was given.
const QByteArray kWine = R"SH(printf 'wine=%s\n' "$*" >> "$(dirname "$1")/client.log"
exec "$1"
)SH";

// Collects the values of all "key=value" lines in file order. For key "arg" the line "arg=-x"
// gives "-x", since mid() skips the three letters and the equals sign. The scripts append to the
// log, so a second launch would show up as a second value, and comparing with a one-element list
// also proves a single launch.
QStringList logged(const QString& path, const QString& key)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(TestFiles::read(path)).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            out << line.mid(key.size() + 1);
    return out;
}

// Builds the 30-byte image of Config.bin from 16-bit words: word i goes to bytes 2i and 2i+1, low
// byte first. The callers pass 14 words, which fill bytes 0 to 27 and leave the last two at zero.
// More than 15 words would not fit in the buffer.
QByteArray configWords(const QList<qint16>& w)
{
    QByteArray out(30, '\0');
    for (int i = 0; i < w.size(); ++i)
        qToLittleEndian<qint16>(w[i], reinterpret_cast<uchar*>(out.data()) + 2 * i);
    return out;
}

// Catches what the desktop's URL opener is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it has to remain a slot
    // called "open" that takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};
}

// Opens up the window's inherited widgets, game process and patcher to the tests through plain
// getters. It adds no state and overrides nothing, so what is tested is the behaviour of
// MainWindow itself. The pointers belong to the window and die with it.
class ProbeWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    QPushButton* play() const { return playButton; }
    QPushButton* check() const { return checkButton; }
    QPushButton* settings() const { return settingsButton; }
    QPushButton* site() const { return siteButton; }
    QLabel* status() const { return statusLabel; }
    QLabel* server() const { return serverLabel; }
    QLabel* version() const { return versionLabel; }
    QTextBrowser* news() const { return newsView; }
    QProgressBar* progress() const { return progressBar; }
    QProcess* game() const { return gameProcess; }
    PatchManager* patch() const { return patcher; }
    // The window counts as idle when the three buttons that a running check or game disables are
    // usable again. The site button is left out because it depends on whether a website is set:
    // layoutAndLines() expects an idle window with that button disabled.
    bool idle() const { return play()->isEnabled() && check()->isEnabled() && settings()->isEnabled(); }
};

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row, with init() and cleanup()
// around each row.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutAndLines();
    void noClientFolder();
    void missingExecutableWritesFilesOnly();
    void playDirectAndExitCode();
    void playThroughWine();
    void gameOutputGoesNowhere();
    void configReReadBeforePlay();
    void wrongSizeConfigIsRepaired();
    void failedConfigWriteReachesWarning();
    void failedServerListReachesWarning();
    void blankPatchUrlPlaysWithoutBox();
    void upToDateClientThenPlay();
    void unreachableServerAsks_data();
    void unreachableServerAsks();
    void checkAfterPlayEndsBusy();
    void clientNotStarted();
    void newsSources_data();
    void newsSources();
    void newsLinksOnlyForWeb_data();
    void newsLinksOnlyForWeb();
    void newsScrollBarIsDark_data();
    void newsScrollBarIsDark();
    void closingEndsTheGame();

private:
    // The client folder of the current test row. init() replaces it and cleanup() deletes it from
    // disk, so paths made by clientFile() must not be kept from one row to the next.
    std::unique_ptr<QTemporaryDir> client;
    QString clientFile(const QString& rel) const { return client->filePath(rel); }
    // Sets up a playable client; tests that need a game to start call it before they build the
    // window.
    void useStandIn(bool wine = false);
};

// Runs once, ahead of the first init(), so the application name is already set when the settings
// are first reset.
void MainWindowTest::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("qel_launcher"));
}

// The settings object and the dialog record are shared by the whole process, so both are cleared
// before each row. Otherwise Dialogs::shown().size() would also count the boxes of earlier tests.
void MainWindowTest::init()
{
    LauncherTestUtil::resetSettings();
    Dialogs::clear();
    client = std::make_unique<QTemporaryDir>();
}

// Runs after the test function has returned, and so after a window on its stack is gone. Only then
// is the folder deleted, with the game's working directory in it.
void MainWindowTest::cleanup()
{
    client.reset();
}

// Installs the client script under the name that play looks for when a test leaves clientExe
// alone, and points the settings at the folder. A QVERIFY that fails here leaves only this helper:
// the test is marked as failed, yet the caller's next lines still run.
void MainWindowTest::useStandIn(bool wine)
{
    LauncherSettings* s = LauncherSettings::instance();
    QVERIFY(TestFiles::writeScript(clientFile("Qelvarin.exe"), kClient));
    // These assignments change the settings in memory only. A test that calls load() afterwards
    // has to put the same values in the store first, as configReReadBeforePlay() does.
    s->clientDir = client->path();
    s->useWine = wine;
    if (wine) {
        QVERIFY(TestFiles::writeScript(clientFile("bin/wine"), kWine));
        s->winePath = clientFile("bin/wine");
    }
}

// Checks the window as it stands right after construction, with no event loop turn, so the texts
// must already be filled in by the constructor.
void MainWindowTest::layoutAndLines()
{
    LauncherSettings* s = LauncherSettings::instance();
    s->serverName = QStringLiteral("Meu Servidor");
    s->serverIp = QStringLiteral("10.0.0.2");
    s->localVersion = QStringLiteral("3.1");
    ProbeWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("QEL Launcher"));
    QCOMPARE(w.size(), QSize(920, 620));
    // Equal minimum and maximum sizes mean that the player cannot resize the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.server()->text(), QStringLiteral("Meu Servidor  |  10.0.0.2"));
    QCOMPARE(w.version()->text(), QStringLiteral("Versao local: 3.1"));
    QCOMPARE(w.status()->text(), QStringLiteral("Pronto para jogar."));
    QCOMPARE(w.play()->text(), QStringLiteral("JOGAR"));
    QCOMPARE(w.check()->text(), QStringLiteral("Verificar atualizacoes"));
    QCOMPARE(w.settings()->text(), QStringLiteral("Configuracoes"));
    QCOMPARE(w.site()->text(), QStringLiteral("Site"));
    // No website is set here, so the site button has nothing to open and stays disabled, while
    // idle() below is still true.
    QVERIFY(!w.site()->isEnabled());
    QCOMPARE(w.progress()->value(), 0);
    // Both panels are found by object name, so renaming them in the window makes these lookups
    // return null.
    QVERIFY(w.findChild<QFrame*>(QStringLiteral("LauncherLeft")));
    QVERIFY(w.findChild<QFrame*>(QStringLiteral("LauncherRight")));
    QVERIFY(w.idle());
}

// Play and check refuse with the same text but under different titles, so the title shows which of
// the two raised the box. The window must be idle afterwards, or the player could not open the
// settings to choose a folder.
void MainWindowTest::noClientFolder()
{
    ProbeWindow w;
    w.play()->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("QEL Launcher"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Configure a pasta do cliente."));
    w.check()->click();
    QCOMPARE(Dialogs::last().title, QStringLiteral("Atualizacao"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Configure a pasta do cliente."));
    QVERIFY(w.idle());

    // A folder that does not exist counts as none for play.
    LauncherSettings::instance()->clientDir = client->filePath(QStringLiteral("nada"));
    w.play()->click();
    QCOMPARE(Dialogs::last().text, QStringLiteral("Configure a pasta do cliente."));
}

// Play writes Config.bin and serverlist.txt before it looks for the executable, and looks for the
// executable before it contacts the patch server. A live server is configured so that a check
// started by mistake would leave a request or a signal behind.
void MainWindowTest::missingExecutableWritesFilesOnly()
{
    QTemporaryDir served;
    PythonHttpServer http(served.path());
    QVERIFY(http.start());
    LauncherSettings* s = LauncherSettings::instance();
    s->clientDir = client->path();
    s->clientExe = QStringLiteral("Nenhum.exe");
    s->patchBaseUrl = http.url();
    ProbeWindow w;
    // A check would announce itself at once, before its request goes out.
    QSignalSpy checkStarted(w.patch(), &PatchManager::statusChanged);
    QSignalSpy checkEnded(w.patch(), &PatchManager::finished);
    w.play()->click();
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().text,
             QStringLiteral("Executavel nao encontrado:\n") + QDir(client->path()).filePath(QStringLiteral("Nenhum.exe")));
    // The client folder starts out empty, so these 30 bytes were written from the launcher's own
    // values and not copied from an earlier file.
    QCOMPARE(TestFiles::read(clientFile("Config.bin")).size(), 30);
    // The last line holds group, channel, address and name, here with the values that the reset
    // settings give.
    QVERIFY(TestFiles::read(clientFile("serverlist.txt")).endsWith("0 1 127.0.0.1 ZRProject\n"));
    QCOMPARE(checkStarted.count(), 0);
    QCOMPARE(checkEnded.count(), 0);
    QVERIFY(http.requests().isEmpty());
    QVERIFY(w.idle());
}

// Follows a launch without Wine from click to exit. The 3 in exit-code becomes the script's exit
// status and has to turn up in the status line.
void MainWindowTest::playDirectAndExitCode()
{
    useStandIn();
    QVERIFY(TestFiles::write(clientFile("exit-code"), "3"));
    LauncherSettings* s = LauncherSettings::instance();
    s->serverGroup = 2;
    s->serverChannel = 4;
    s->serverIp = QStringLiteral("10.9.8.7");
    s->serverName = QStringLiteral("QEL");
    ProbeWindow w;
    w.play()->click();
    // No event loop turn lies between the click and these two checks, so they read the state that
    // the click itself left behind.
    QCOMPARE(w.status()->text(), QStringLiteral("Jogo em execucao..."));
    QVERIFY(!w.play()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 3)."), kWait);
    QVERIFY(w.idle());
    QVERIFY(Dialogs::shown().isEmpty());
    // The script prints its folder with links resolved (pwd -P), so the expected path is made
    // canonical too. Without that the test would fail wherever the temporary folder is reached
    // through a link.
    QCOMPARE(logged(clientFile("client.log"), "cwd"), QStringList{QDir(client->path()).canonicalPath()});
    QVERIFY(logged(clientFile("client.log"), "arg").isEmpty());
    // The leading newline makes sure the entry is a whole line of its own: group 2, channel 4,
    // then address and name.
    QVERIFY(TestFiles::read(clientFile("serverlist.txt")).endsWith("\n2 4 10.9.8.7 QEL\n"));
}

// The Wine script logs its arguments and then replaces itself with the program it was given. The
// client's own lines therefore reach the same log, and its exit code 0 is what the launcher sees.
void MainWindowTest::playThroughWine()
{
    useStandIn(true);
    ProbeWindow w;
    w.play()->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 0)."), kWait);
    const QString exe = QFileInfo(clientFile("Qelvarin.exe")).absoluteFilePath();
    // The script joins all its arguments with spaces, so one extra argument would change this
    // value. The absolute path of the executable has to be the only one.
    QCOMPARE(logged(clientFile("client.log"), "wine"), QStringList{exe});
    QCOMPARE(logged(clientFile("client.log"), "cwd"), QStringList{QDir(client->path()).canonicalPath()});
}

// The client script writes 300000 bytes to both of its output streams. Had the launcher attached
// pipes, the log would show pipe names instead of /dev/null, and the bytes would pile up in the
// QProcess.
void MainWindowTest::gameOutputGoesNowhere()
{
    useStandIn();
    ProbeWindow w;
    w.play()->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 0)."), kWait);
    QCOMPARE(logged(clientFile("client.log"), "stdout"), QStringList{"/dev/null"});
    QCOMPARE(logged(clientFile("client.log"), "stderr"), QStringList{"/dev/null"});
    QCOMPARE(w.game()->bytesAvailable(), qint64(0));
}

// Play must merge two sources: the launcher's choices win for resolution (word 1) and window mode
// (word 8), and the other words come from the file as it is at that moment. The file is therefore
// changed after load(), so its 7s and 6s can only arrive through a second read.
void MainWindowTest::configReReadBeforePlay()
{
    useStandIn();
    QVERIFY(TestFiles::write(clientFile("Config.bin"), configWords({9, 1, 3, 3, 3, 3, 3, 3, 0, 4, 4, 4, 4, 4})));
    // load() takes the client folder from the store and then reads that folder's Config.bin, so
    // the store has to be written first.
    LauncherTestUtil::writeStore({{"client/dir", client->path()}, {"client/useWine", "false"}});
    LauncherSettings* s = LauncherSettings::instance();
    s->load();
    QCOMPARE(s->clientConfig.resolutionIndex, qint16(1));
    s->clientConfig.resolutionIndex = 4; // the player's choice in the launcher
    s->clientConfig.windowMode = 1;

    // The game rewrites its options while the launcher is open.
    QVERIFY(TestFiles::write(clientFile("Config.bin"), configWords({8, 0, 7, 7, 7, 7, 7, 7, 0, 6, 6, 6, 6, 6})));
    ProbeWindow w;
    w.play()->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 0)."), kWait);
    // Words 1 and 8 hold the launcher's 4 and 1, although the game's file had 0 in both. The 8,
    // the 7s and the 6s are the game's latest values; the 9, 3s and 4s from the first read are
    // gone.
    QCOMPARE(TestFiles::read(clientFile("Config.bin")), configWords({8, 4, 7, 7, 7, 7, 7, 7, 1, 6, 6, 6, 6, 6}));
}

// A Config.bin of 29 bytes is one short of a valid one, so none of its content is used and play
// replaces it with a full file of default values.
void MainWindowTest::wrongSizeConfigIsRepaired()
{
    useStandIn();
    QVERIFY(TestFiles::write(clientFile("Config.bin"), QByteArray(29, '\x01')));
    LauncherTestUtil::writeStore({{"client/dir", client->path()}, {"client/useWine", "false"}});
    LauncherSettings::instance()->load();
    ProbeWindow w;
    w.play()->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 0)."), kWait);
    const QByteArray bytes = TestFiles::read(clientFile("Config.bin"));
    QByteArray expected(30, '\0');
    // Byte 2 is the low byte of word 1, so the default file is all zeros apart from resolution
    // index 2. None of the 0x01 bytes has been carried over.
    expected[2] = 2;
    QCOMPARE(bytes, expected);
}

void MainWindowTest::failedConfigWriteReachesWarning()
{
    useStandIn();
    const QByteArray old = configWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    QVERIFY(TestFiles::write(clientFile("Config.bin"), old));
    ProbeWindow w;
    {
        // With files capped at 10 bytes, the 30 bytes of Config.bin cannot be written in full. The
        // inner scope ends the cap right after the click, before the results are examined.
        FileSizeLimit limit(10);
        QVERIFY(limit.isActive());
        w.play()->click();
    }
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("QEL Launcher"));
    QVERIFY2(Dialogs::last().text.contains(clientFile("Config.bin")), qPrintable(Dialogs::last().text));
    // The earlier content has to survive whole: a failed write must not leave a truncated file in
    // its place.
    QCOMPARE(TestFiles::read(clientFile("Config.bin")), old);
    // The client script creates client.log, so a missing log means that the game was not started
    // after the failed write.
    QVERIFY(!QFileInfo::exists(clientFile("client.log")));
    QVERIFY(w.idle());
}

// A folder cannot be opened for writing as a file, so saving the server list fails. The warning
// has to name the path, and the game must not start with an outdated list.
void MainWindowTest::failedServerListReachesWarning()
{
    useStandIn();
    QVERIFY(QDir().mkpath(clientFile("serverlist.txt"))); // a folder in its place
    ProbeWindow w;
    w.play()->click();
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QVERIFY2(Dialogs::last().text.contains(clientFile("serverlist.txt")), qPrintable(Dialogs::last().text));
    QVERIFY(!QFileInfo::exists(clientFile("client.log")));
}

// A patch address of blanks only counts as none, so play goes straight on to the game without a
// message. The "wait" script keeps running, which lets the running state be checked without racing
// against the exit.
void MainWindowTest::blankPatchUrlPlaysWithoutBox()
{
    useStandIn();
    QVERIFY(TestFiles::write(clientFile("exit-code"), "wait"));
    LauncherSettings::instance()->patchBaseUrl = QStringLiteral("   ");
    ProbeWindow w;
    w.play()->click();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(w.status()->text(), QStringLiteral("Jogo em execucao..."));
    // The skipped check still moves the bar to its end.
    QCOMPARE(w.progress()->value(), 100);
    QVERIFY(!w.idle());
    w.game()->kill();
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), kWait);
}

// The manifest names version 1.0.0, the same as the local version after a reset, and lists no
// files. The check therefore ends with the "already up to date" box, and the game starts after it
// without a second click.
void MainWindowTest::upToDateClientThenPlay()
{
    useStandIn();
    QVERIFY(TestFiles::write(clientFile("exit-code"), "wait"));
    QTemporaryDir served;
    QVERIFY(TestFiles::write(QDir(served.path()).filePath("manifest.json"), R"({"version": "1.0.0", "files": []})"));
    PythonHttpServer http(served.path());
    QVERIFY(http.start());
    LauncherSettings::instance()->patchBaseUrl = http.url();
    ProbeWindow w;
    w.play()->click();
    QVERIFY(!w.idle()); // checking before play
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo em execucao..."), kWait);
    // Exactly one box: the result of the check is shown once, and starting the game adds none.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
    QCOMPARE(Dialogs::last().title, QStringLiteral("Atualizacao"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Cliente ja esta atualizado."));
    QVERIFY(!w.idle());
    QCOMPARE(w.game()->state(), QProcess::Running);
    w.game()->kill();
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), kWait);
}

void MainWindowTest::unreachableServerAsks_data()
{
    QTest::addColumn<bool>("playAnyway");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// A failed check during play leads to two boxes, a warning with the reason and then a question
// whether to play anyway. Only the answer Yes starts the game.
void MainWindowTest::unreachableServerAsks()
{
    QFETCH(bool, playAnyway);
    useStandIn();
    QTcpServer closed;
    // Listening on port 0 lets the system pick a free port. Closing the socket again leaves an
    // address on which nothing listens, so the connection is refused quickly.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    LauncherSettings::instance()->patchBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // The answers are used in the order the boxes appear, Ok for the warning and then the answer
    // to the question. They must be queued before the click that leads to the boxes.
    Dialogs::queueButton(QMessageBox::Ok);
    Dialogs::queueButton(playAnyway ? QMessageBox::Yes : QMessageBox::No);
    ProbeWindow w;
    w.play()->click();
    QTRY_COMPARE_WITH_TIMEOUT(Dialogs::shown().size(), 2, kWait);
    QCOMPARE(Dialogs::shown().at(0).kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::shown().at(0).title, QStringLiteral("Atualizacao"));
    const QString message = Dialogs::shown().at(0).text;
    QVERIFY2(message.startsWith(QStringLiteral("Nao foi possivel baixar manifest.json: ")), qPrintable(message));
    QCOMPARE(Dialogs::shown().at(1).kind, QStringLiteral("question"));
    QCOMPARE(Dialogs::shown().at(1).text, message + QStringLiteral("\n\nDeseja jogar mesmo assim?"));
    if (playAnyway) {
        QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 0)."), kWait);
    } else {
        QCOMPARE(w.status()->text(), QStringLiteral("Atualizacao cancelada."));
        QVERIFY(!QFileInfo::exists(clientFile("client.log")));
    }
    QVERIFY(w.idle());
}

// A check started from play goes on to launch the game, while one started by the check button must
// end idle with a message. Running both on one window shows that the first run's wish to play does
// not linger into the second.
void MainWindowTest::checkAfterPlayEndsBusy()
{
    useStandIn();
    QTemporaryDir served;
    const QString servedDir = served.path();
    QVERIFY(TestFiles::write(QDir(servedDir).filePath("notes.txt"), "novidades"));
    QVERIFY(TestFiles::write(QDir(servedDir).filePath("manifest.json"),
                             R"({"version": "1.1", "files": [{"path": "notes.txt"}]})"));
    PythonHttpServer http(servedDir);
    QVERIFY(http.start());
    LauncherSettings::instance()->patchBaseUrl = http.url();
    ProbeWindow w;
    w.play()->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.status()->text(), QStringLiteral("Jogo encerrado (codigo 0)."), kWait);
    QCOMPARE(w.version()->text(), QStringLiteral("Versao local: 1.1"));
    QCOMPARE(TestFiles::read(clientFile("notes.txt")), QByteArray("novidades"));
    QVERIFY(w.idle());

    // Empties the record, so that last() below can only return a box from the second check.
    Dialogs::clear();
    w.check()->click();
    // The second check still has work to do: the version is now 1.1 on both sides, but the
    // manifest lists a file, which is fetched again.
    QVERIFY(!w.idle());
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), kWait);
    QCOMPARE(w.status()->text(), QStringLiteral("Atualizacao concluida."));
    QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Atualizacao concluida."));
}

// A Wine path that does not exist falls back to the bare name "wine", to be searched for in PATH.
// With no such program to be found, the start fails and the window must return to idle.
void MainWindowTest::clientNotStarted()
{
    useStandIn();
    LauncherSettings* s = LauncherSettings::instance();
    s->useWine = true;
    s->winePath = clientFile("no-such-wine");
    if (s->resolvedWine() != QLatin1String("wine"))
        QSKIP("a Wine program is installed here");
    EnvGuard path("PATH");
    // PATH now names one folder that was not created, so even a "wine" found earlier through PATH
    // cannot be started.
    qputenv("PATH", client->filePath("empty").toLocal8Bit());
    ProbeWindow w;
    w.play()->click();
    QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
    QCOMPARE(Dialogs::last().text, QStringLiteral("Nao foi possivel iniciar o cliente:\nwine"));
    QCOMPARE(w.status()->text(), QStringLiteral("Falha ao iniciar o jogo."));
    QVERIFY(w.idle());
}

// The news text comes from the first source that exists: notice.txt in the client folder, then the
// news address, then a built-in welcome text. An empty notice.txt still counts and gives an empty
// panel. A downloaded body is shown as HTML if it has an html tag in either letter case; "<b>"
// alone is shown literally.
void MainWindowTest::newsSources_data()
{
    QTest::addColumn<QByteArray>("notice"); // "-" for none
    QTest::addColumn<QByteArray>("served"); // "-" for no news URL
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("requested");
    QTest::newRow("notice wins") << QByteArray("Servidor em manutenção\r\namanhã") << QByteArray("<html>web</html>")
                                 << QString::fromUtf8("Servidor em manutenção\namanhã") << false;
    QTest::newRow("empty notice") << QByteArray("") << QByteArray("<html>web</html>") << QString() << false;
    QTest::newRow("html from url") << QByteArray("-") << QByteArray("<HTML><body><p>Evento hoje</p></body></HTML>")
                                   << "Evento hoje" << true;
    QTest::newRow("text from url") << QByteArray("-") << QByteArray("<b>nao e html</b>") << "<b>nao e html</b>" << true;
    QTest::newRow("welcome") << QByteArray("-") << QByteArray("-") << QString() << false;
}

// Each row ends in one of three branches. A requested page is awaited; the welcome text is checked
// at once; with a notice, both the text and the absence of any request are checked.
void MainWindowTest::newsSources()
{
    QFETCH(QByteArray, notice);
    QFETCH(QByteArray, served);
    QFETCH(QString, plain);
    QFETCH(bool, requested);
    QTemporaryDir site;
    QVERIFY(TestFiles::write(QDir(site.path()).filePath("news.html"), served));
    PythonHttpServer http(site.path());
    QVERIFY(http.start());
    LauncherSettings* s = LauncherSettings::instance();
    s->clientDir = client->path();
    if (notice != "-")
        QVERIFY(TestFiles::write(clientFile("notice.txt"), notice));
    if (served != "-")
        s->newsUrl = http.url(QStringLiteral("news.html"));
    ProbeWindow w;
    if (requested) {
        QTRY_COMPARE_WITH_TIMEOUT(w.news()->toPlainText().trimmed(), plain, kWait);
    } else if (served == "-") {
        QVERIFY(w.news()->toPlainText().startsWith(QStringLiteral("Bem-vindo ao ZRProject!")));
        QVERIFY(w.news()->toHtml().contains(QStringLiteral("serverlist.txt")));
    } else {
        // The news request is made by the constructor or never: with the
        // notice read, the window holds no network object of its own.
        QCOMPARE(w.news()->toPlainText(), plain);
        // Only direct children are searched, so a network manager owned by one of the window's
        // child objects does not disturb the check.
        QVERIFY(w.findChildren<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        QVERIFY(http.requests().isEmpty());
    }
}

void MainWindowTest::newsLinksOnlyForWeb_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://example.org/a" << true;
    QTest::newRow("https") << "HTTPS://example.org/b" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.org/c" << false;
    QTest::newRow("custom") << "steam://run/1" << false;
    QTest::newRow("relative") << "outra.html" << false;
}

void MainWindowTest::newsLinksOnlyForWeb()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    UrlCatcher catcher;
    // All schemes in the table are routed to the catcher, the empty one for the relative link
    // included, so a link that gets through is recorded instead of opening a program on the
    // desktop.
    for (const char* scheme : {"http", "https", "file", "ftp", "steam", ""})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    LauncherSettings::instance()->website = QStringLiteral("https://site.example");
    ProbeWindow w;
    // Emitting the signal directly stands for a click on a link and saves having to find its
    // position in the laid-out text.
    emit w.news()->anchorClicked(QUrl(link));
    QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
    // The website button is the player's own address and opens as typed.
    QVERIFY(w.site()->isEnabled());
    w.site()->click();
    QCOMPARE(catcher.opened.last(), QUrl(QStringLiteral("https://site.example")));
    // The handlers point to the catcher on this stack frame, so they are removed before it goes
    // out of scope.
    for (const char* scheme : {"http", "https", "file", "ftp", "steam", ""})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void MainWindowTest::newsScrollBarIsDark_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("dark") << false;
    QTest::newRow("light") << true;
}

// Measures real pixels: the scroll bar's area is cut out of a picture of the shown window, and its
// mean and its brightest luminance must both stay low in either theme.
void MainWindowTest::newsScrollBarIsDark()
{
    QFETCH(bool, light);
    QelTheme::apply(*qApp, light ? QelTheme::Light : QelTheme::Dark);
    LauncherSettings::instance()->clientDir = client->path();
    QByteArray notice;
    // Two hundred lines are far taller than the 620-pixel window, so the vertical scroll bar has
    // to appear.
    for (int i = 1; i <= 200; ++i)
        notice += "Linha de aviso numero " + QByteArray::number(i) + '\n';
    QVERIFY(TestFiles::write(clientFile("notice.txt"), notice));
    ProbeWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar* bar = w.news()->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    // The panel is dark in both themes: its scroll bar, groove and handle,
    // is as dark as the panel around it.
    const QImage shot = w.grab().toImage();
    // The bar's corner is converted to window coordinates because the picture is of the whole
    // window. The intersection keeps the loops below inside the picture.
    const QRect area = QRect(bar->mapTo(&w, QPoint(0, 0)), bar->size()) & shot.rect();
    QVERIFY(!area.isEmpty());
    double total = 0;
    double brightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = TestLook::luminance(shot.pixelColor(x, y));
            total += l;
            brightest = qMax(brightest, l);
        }
    }
    const double mean = total / (area.width() * area.height());
    // The mean shows that the bar as a whole is dark. The limit on the brightest pixel also
    // catches a small light part, such as a handle or an arrow, that a mean over many dark pixels
    // would hide.
    QVERIFY2(mean < 0.1, qPrintable(QStringLiteral("mean %1, brightest %2").arg(mean).arg(brightest)));
    QVERIFY2(brightest < 0.3, qPrintable(QStringLiteral("mean %1, brightest %2").arg(mean).arg(brightest)));
    // The theme applies to the whole application and would otherwise carry over into the tests
    // that follow.
    QelTheme::apply(*qApp, QelTheme::Dark);
}

// Destroying the window while the game runs must also end the game's process. The window is
// created with new so that the test can choose the moment of its destruction.
void MainWindowTest::closingEndsTheGame()
{
    useStandIn();
    QVERIFY(TestFiles::write(clientFile("exit-code"), "wait"));
    auto* w = new ProbeWindow;
    w->play()->click();
    // In "wait" mode the script writes its process number to this file just before it starts to
    // loop, so the file shows that the game is really running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(clientFile("pid")), kWait);
    const QByteArray pid = TestFiles::read(clientFile("pid")).trimmed();
    QVERIFY(QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
    delete w;
    // A process that has ended keeps its /proc entry until its parent collects its exit status.
    // The entry vanishing therefore shows that the game was both ended and waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)), kWait);
}

// The .moc file is included below because classes with Q_OBJECT are declared in this source file
// and not in a header.
QEL_TEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
