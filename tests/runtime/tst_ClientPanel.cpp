/*
 * Runs ClientPanel against real processes, with a shell script in the place of Wine. Tests write a
 * fake client and the script to a temporary folder, hand both paths and the script's variables to
 * the panel with prepare(), then call startServer(). Results come back three ways: statusChanged
 * signals, the panel's log widget, and a file in which the script records its folder, arguments
 * and Wine variables. For the stop tests the script also starts a child process, whose pid file
 * lets a test check that the child ended too. The temporary folder, PATH and the current folder
 * are shared by the tests, so init() and EnvGuard put back what a test could leave behind.
 */
#include "ClientPanel.h"
#include "FirstShowBuilder.h"
#include "TestFiles.h"
#include "TestLog.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Upper limit in milliseconds for waits that normally end much sooner. It has to stay above the 5
// s grace the panel gives children after a stop, or the stop tests would give up before the kill.
const int kLongWait = 15000;

// Stand-in for wine: writes where it runs, what it was given and the Wine
// variables it sees to $QEL_STANDIN_LOG, then behaves as $QEL_STANDIN_MODE
// says: "exit" ends with $QEL_STANDIN_CODE; "wait" and "stubborn" start a
// child (its pid in $QEL_STANDIN_DIR/child-pid) and run until the end
// signal, on which they exit at once, as a real client does. The child of
// "wait" ends on the end signal (and notes it in $QEL_STANDIN_DIR/child-term);
// the child of "stubborn" ignores it and only a kill ends it. The child
// writes its own pid once its trap is set, so a signal sent after the pid
// file exists meets the trap.
const QByteArray kWineStandin = R"SH(PATH=/usr/bin:/bin
{
  printf 'cwd=%s\n' "$(pwd -P)"
  for a in "$@"; do printf 'arg=%s\n' "$a"; done
  printf 'prefix=%s\n' "${WINEPREFIX-<unset>}"
  printf 'debug=%s\n' "${WINEDEBUG-<unset>}"
} >> "$QEL_STANDIN_LOG"
if [ "$QEL_STANDIN_MODE" = wait ] || [ "$QEL_STANDIN_MODE" = stubborn ]; then
  trap 'exit 0' TERM
  if [ "$QEL_STANDIN_MODE" = stubborn ]; then
    ( trap '' TERM
      echo $BASHPID > "$QEL_STANDIN_DIR/child-pid.tmp"
      mv "$QEL_STANDIN_DIR/child-pid.tmp" "$QEL_STANDIN_DIR/child-pid"
      exec sleep 300 ) &
  else
    ( trap 'echo term > "$QEL_STANDIN_DIR/child-term"; exit 0' TERM
      echo $BASHPID > "$QEL_STANDIN_DIR/child-pid.tmp"
      mv "$QEL_STANDIN_DIR/child-pid.tmp" "$QEL_STANDIN_DIR/child-pid"
      while :; do sleep 1 & wait $!; done ) &
  fi
  echo ready
  while :; do sleep 1 & wait $!; done
fi
echo "saida do cliente"
exit "${QEL_STANDIN_CODE:-0}"
)SH";

// True once the process has ended: gone, or a zombie that only waits to be
// reaped (orphans need not be reaped at once here).
bool processEnded(qint64 pid)
{
    // The line reads like "4242 (sleep) Z 1 ...", with the state letter two characters after the
    // closing bracket. A file that cannot be opened is taken to mean the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The last bracket is searched for because the program name inside the brackets may itself
    // contain ')' or blanks. In "4242 (sleep) Z" it is at index 11, so the state is read at index
    // 13.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return true;
    const QByteArray state = line.mid(close + 2, 1);
    // Z is a zombie and X a dead process; other states, sleeping included, count as still running.
    return state == "Z" || state == "X";
}

// Opens the panel's fields and start values to the tests. program() and startArgs() tell what the
// panel launches, folder() the working directory it settled on.
class ProbeClient : public ClientPanel
{
public:
    using ClientPanel::ClientPanel;
    QLineEdit* exeField() const { return binaryEdit; }
    QLineEdit* folderField() const { return workDirEdit; }
    // Finds the Wine field by its placeholder text, so a change to that text breaks the tests that
    // use it. Returns null while the card has not been built, because there are no fields to
    // search yet.
    QLineEdit* wineField() const
    {
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e->placeholderText() == QStringLiteral("Wine (ex.: /usr/bin/wine)"))
                return e;
        return nullptr;
    }
    QStringList startArgs() const { return args; }
    QString program() const { return binaryPath; }
    QString folder() const { return workingDir; }
};



// Text after the "[hh:mm:ss] " stamp of each entry.
QStringList bodies(const QPlainTextEdit* log)
{
    QStringList out;
    // In "[12:34:56] text" the first "] " is at index 9, so the body starts at 11. Using the first
    // match keeps a later "] " in the message intact.
    for (const QString& e : TestLog::entries(log))
        out << e.mid(e.indexOf(QStringLiteral("] ")) + 2);
    return out;
}

QStringList recorded(const QString& logPath, const QString& key)
{
    QStringList out;
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : QString::fromLocal8Bit(TestFiles::read(logPath)).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            out << line.mid(prefix.size());
    return out;
}

// Looks in four standard places for a Wine that would upset the test expecting none; that test is
// skipped if one exists.
bool realWineInstalled()
{
    for (const char* p : {"/usr/bin/wine", "/usr/local/bin/wine", "/usr/bin/wine64", "/usr/local/bin/wine64"})
        if (QFileInfo::exists(QString::fromLatin1(p)))
            return true;
    return false;
}

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // Keeps the pointer to the name, not a copy, so the name has to outlive the guard; the callers
    // pass string literals.
    explicit EnvGuard(const char* name)
        : key(name)
        , had(qEnvironmentVariableIsSet(name))
        , old(qgetenv(name))
    {
    }
    // Runs on early returns too, so a failing QVERIFY does not leave the variable changed for
    // later tests.
    ~EnvGuard()
    {
        if (had)
            qputenv(key, old);
        else
            qunsetenv(key);
    }

private:
    const char* key;
    // qgetenv() gives an empty value both for an unset and for an empty variable; this flag tells
    // them apart when restoring.
    bool had;
    QByteArray old;
};

} // namespace

// One object runs all the tests, so files written below root stay there from one test to the next.
// Tests therefore use their own folder and log names.
class TestClientPanel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    QString binDir;   // first on the test's PATH; holds no Wine
    // Some tests move into a temporary folder that is deleted when they end; init() returns here
    // before the next one starts.
    QString originalCwd;

    QString makeClient(const QString& folderName, const QString& exeName)
    {
        const QString path = root.filePath(folderName) + QLatin1Char('/') + exeName;
        if (!TestFiles::write(path, "MZ fake client\n"))
            qFatal("cannot write %s", qPrintable(path));
        return QFileInfo(path).canonicalFilePath();
    }

    // The script is named "wine" in a folder of its own, so a test can name it by full path or put
    // its folder on PATH. Callers pass different folder names to keep the scripts apart.
    QString makeWine(const QString& folderName)
    {
        const QString path = root.filePath(folderName) + QStringLiteral("/wine");
        if (!TestFiles::writeScript(path, kWineStandin))
            qFatal("cannot write %s", qPrintable(path));
        return QFileInfo(path).canonicalFilePath();
    }

    // Sets all a run needs and has to come before startServer(). The variables go through the
    // panel's setEnv(), so they also test that the panel passes its environment on. The code
    // matters for the "exit" mode alone; the folder is where the waiting modes put the child's
    // files.
    void prepare(ProbeClient& panel, const QString& wine, const QString& exe, const QString& logPath,
                 const QByteArray& mode = "exit", int code = 0)
    {
        panel.setWinePath(wine);
        panel.setClientExe(exe);
        panel.setEnv(QStringLiteral("QEL_STANDIN_LOG"), logPath);
        panel.setEnv(QStringLiteral("QEL_STANDIN_MODE"), QString::fromLatin1(mode));
        panel.setEnv(QStringLiteral("QEL_STANDIN_CODE"), QString::number(code));
        panel.setEnv(QStringLiteral("QEL_STANDIN_DIR"), root.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        originalCwd = QDir::currentPath();
        binDir = root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(binDir));
        // Fixes the search path for the whole test process, so a Wine in some other folder of the
        // user's PATH does not change results.
        qputenv("PATH", (binDir + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    }

    // Removing the child's files matters: an old child-pid would hand a test the pid of an ended
    // process, and an old child-term would make a killed child look as if it had ended on the
    // signal.
    void init()
    {
        Dialogs::clear();
        QFile::remove(root.filePath(QStringLiteral("child-pid")));
        QFile::remove(root.filePath(QStringLiteral("child-term")));
        QDir::setCurrent(originalCwd);
    }

    // Checks titles, label texts and their order, since a label on the wrong field would mislead
    // the user while the panel still worked.
    void cardIsRelabelled()
    {
        ProbeClient panel;
        QCOMPARE(panel.title(), QStringLiteral("Cliente QEL"));
        auto* group = panel.findChild<QGroupBox*>();
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Caminhos"));
        auto* layout = qobject_cast<QVBoxLayout*>(group->layout());
        QVERIFY(layout);
        QStringList labels;
        // Items that hold a nested layout have no widget, so the cast gives null and they are
        // passed over; what is left are the labels in display order.
        for (int i = 0; i < layout->count(); ++i)
            if (auto* label = qobject_cast<QLabel*>(layout->itemAt(i)->widget()))
                labels << label->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("Wine"), QStringLiteral("Cliente (QEL.exe)"),
                                      QStringLiteral("Pasta do cliente")}));
        QVERIFY(panel.wineField());
        // Item 1 is a nested row, and the Wine field has to be its first widget.
        QCOMPARE(layout->itemAt(1)->layout()->itemAt(0)->widget(), panel.wineField());
        QCOMPARE(panel.exeField()->placeholderText(), QStringLiteral("…/QELVARIN/QEL.exe"));
        QCOMPARE(panel.folderField()->placeholderText(), QStringLiteral("Pasta com itemicon.bin, UI/, etc."));
    }

    // quotedPart is a piece of the command line expected after quoting. The plain row shows the
    // whole shape: cd to the quoted folder, then exec the quoted Wine path.
    void namesReachBashIntact_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<QString>("wineFolder");
        QTest::addColumn<QString>("quotedPart");
        QTest::newRow("plain") << QStringLiteral("cliente") << QStringLiteral("QEL.exe") << QStringLiteral("w1")
                               << QStringLiteral("/cliente' && exec '");
        // A quote inside single quotes is written as '\'': the string is closed, an escaped quote
        // added and a new string opened. So d'o has to appear in the command as d'\''o.
        QTest::newRow("blanks and quotes") << QStringLiteral("pasta d'o cliente") << QStringLiteral("Q'E L.exe")
                                           << QStringLiteral("wi'ne dir") << QStringLiteral("/pasta d'\\''o cliente'");
        // These names would run commands, start a job chain or redirect output if bash interpreted
        // them. Inside single quotes they have to stay plain characters.
        QTest::newRow("shell syntax") << QStringLiteral("$(touch pwned) `touch pwned2`; x") << QStringLiteral("a&&b|c>d.exe")
                                      << QStringLiteral("w;$HOME") << QStringLiteral("/a&&b|c>d.exe'");
    }

    void namesReachBashIntact()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, exeName);
        QFETCH(QString, wineFolder);
        QFETCH(QString, quotedPart);
        const QString exe = makeClient(folderName, exeName);
        const QString wine = makeWine(wineFolder);
        const QString folder = QFileInfo(exe).absolutePath();
        const QString logPath = root.filePath(QStringLiteral("wine-%1.log").arg(QTest::currentDataTag()));
        // Should bash run one of the "touch" parts before the cd, its file would land in this
        // folder, where the checks further down look for it.
        QDir::setCurrent(root.path());

        ProbeClient panel;
        // The spy has to be attached before the start, as the first signal is sent while
        // startServer() is still running.
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        prepare(panel, wine, exe, logPath);
        panel.startServer();
        // The start is waited for: the panel is already running or done.
        QVERIFY(status.size() >= 1);
        QCOMPARE(status.at(0).at(1).toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);

        QCOMPARE(panel.program(), QStringLiteral("/bin/bash"));
        QCOMPARE(panel.startArgs().size(), 2);
        QCOMPARE(panel.startArgs().at(0), QStringLiteral("-lc"));
        QVERIFY2(panel.startArgs().at(1).startsWith(QStringLiteral("cd '")), qPrintable(panel.startArgs().at(1)));
        QVERIFY2(panel.startArgs().at(1).contains(quotedPart), qPrintable(panel.startArgs().at(1)));

        QCOMPARE(recorded(logPath, QStringLiteral("cwd")), QStringList{folder});
        // One argument, equal to the full path: a name split at its blanks would give more than
        // one entry.
        QCOMPARE(recorded(logPath, QStringLiteral("arg")), QStringList{exe});
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("pwned2"))));
        // Checked in the client folder as well, for a command run after the cd.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/pwned")));

        const QStringList lines = bodies(panel.logWidget());
        // Three path lines, the start, the online line, the client's output and the offline line
        // make seven.
        QVERIFY(lines.size() >= 7);
        QCOMPARE(lines.at(0), QStringLiteral("Wine: ") + wine);
        QCOMPARE(lines.at(1), QStringLiteral("Exe:  ") + exe);
        QCOMPARE(lines.at(2), QStringLiteral("CWD:  ") + folder);
        QCOMPARE(lines.at(3), QStringLiteral("▶ Iniciando Cliente QEL …"));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("✓ Cliente QEL online (PID ")));
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("saida do cliente")), 1);
        QCOMPARE(lines.last(), QStringLiteral("○ Cliente QEL offline (código 0)"));
        // The fields show what was run.
        QCOMPARE(panel.exeField()->text(), exe);
        QCOMPARE(panel.folderField()->text(), folder);
        QCOMPARE(panel.wineField()->text(), wine);
    }

    // WINEPREFIX is kept if the user has set it and otherwise derived from the client folder.
    // WINEDEBUG ends as "-all" in each row, even where "warn+all" was set.
    void wineEnvironment_data()
    {
        QTest::addColumn<QByteArray>("presetPrefix");
        QTest::addColumn<QByteArray>("presetDebug");
        QTest::addColumn<QString>("prefix");   // empty: the client folder's .wine_qel
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QString();
        QTest::newRow("prefix kept") << QByteArray("/srv/prefixo") << QByteArray() << QStringLiteral("/srv/prefixo");
        QTest::newRow("debug replaced") << QByteArray() << QByteArray("warn+all") << QString();
    }

    void wineEnvironment()
    {
        QFETCH(QByteArray, presetPrefix);
        QFETCH(QByteArray, presetDebug);
        QFETCH(QString, prefix);
        // The guards have to come before the unset calls below, because they save the values at
        // construction. The panel is declared later and so is destroyed before they restore
        // anything.
        EnvGuard keepPrefix("WINEPREFIX");
        EnvGuard keepDebug("WINEDEBUG");
        // Clearing both first keeps the values of the user's own session out of the "nothing set"
        // row.
        qunsetenv("WINEPREFIX");
        qunsetenv("WINEDEBUG");
        if (!presetPrefix.isEmpty())
            qputenv("WINEPREFIX", presetPrefix);
        if (!presetDebug.isEmpty())
            qputenv("WINEDEBUG", presetDebug);

        const QString exe = makeClient(QStringLiteral("env"), QStringLiteral("QEL.exe"));
        const QString wine = makeWine(QStringLiteral("wenv"));
        const QString logPath = root.filePath(QStringLiteral("env-%1.log").arg(QTest::currentDataTag()));
        ProbeClient panel;
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        prepare(panel, wine, exe, logPath);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        const QString expectedPrefix = prefix.isEmpty() ? QFileInfo(exe).absolutePath() + QStringLiteral("/.wine_qel")
                                                        : prefix;
        QCOMPARE(recorded(logPath, QStringLiteral("prefix")), QStringList{expectedPrefix});
        QCOMPARE(recorded(logPath, QStringLiteral("debug")), QStringList{QStringLiteral("-all")});
    }

    // Covers how the folder field follows the executable field, then which folder a start really
    // uses. The field is refilled when empty or naming nothing, kept when it names an existing
    // folder, and replaced at the start when it names a file.
    void clientFolderRules()
    {
        const QString exe = makeClient(QStringLiteral("regras/cliente"), QStringLiteral("QEL.exe"));
        const QString exeFolder = QFileInfo(exe).absolutePath();
        // The parent of the client's folder: it exists, but differs from the folder of the
        // executable, so the two outcomes can be told apart.
        const QString otherFolder = QFileInfo(root.filePath(QStringLiteral("regras"))).canonicalFilePath();
        ProbeClient panel;

        // Typing an existing executable fills an empty or stale folder field...
        panel.folderField()->clear();
        panel.exeField()->setText(exe);
        QCOMPARE(panel.folderField()->text(), exeFolder);
        // The field is emptied first because QLineEdit sends no change signal when the same text
        // is set again.
        panel.exeField()->clear();
        panel.folderField()->setText(QStringLiteral("/nonexistent/qel"));
        panel.exeField()->setText(exe);
        QCOMPARE(panel.folderField()->text(), exeFolder);
        // ...but keeps one that names an existing folder.
        panel.exeField()->clear();
        panel.folderField()->setText(otherFolder);
        panel.exeField()->setText(exe);
        QCOMPARE(panel.folderField()->text(), otherFolder);

        // A folder field naming a file: the client runs in its own folder.
        const QString logPath = root.filePath(QStringLiteral("rules.log"));
        prepare(panel, makeWine(QStringLiteral("wrules")), exe, logPath);
        // Set after prepare(), since handing over the executable may fill the folder field itself.
        panel.folderField()->setText(exe);
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        QCOMPARE(panel.folderField()->text(), exeFolder);
        QCOMPARE(panel.folder(), exeFolder);
        QCOMPARE(recorded(logPath, QStringLiteral("cwd")), QStringList{exeFolder});

        // An existing folder, even a relative one, is used as given.
        QDir::setCurrent(root.path());
        // Relative to the current folder set just above, so "regras" means <root>/regras.
        panel.folderField()->setText(QStringLiteral("regras"));
        panel.startServer();
        // The spy goes on counting: two signals for the first run and two for the second.
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 4, kLongWait);
        QCOMPARE(panel.folder(), otherFolder);
        // Both runs write to the same log, so the last entry belongs to the second one.
        QCOMPARE(recorded(logPath, QStringLiteral("cwd")).last(), otherFolder);
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("offline (código 0)")), 2);
    }

    // In the main window the card waits for its first showing: the paths
    // given before are in its fields once built, and a start before it is
    // ever shown builds it and runs the client all the same.
    void cardBuiltLateTakesWhatCameBefore_data()
    {
        QTest::addColumn<bool>("startFirst");
        QTest::newRow("shown") << false;
        QTest::newRow("started before shown") << true;
    }

    // Paths arrive before the card has any widgets, so the panel has to hold them itself and fill
    // the fields later, whether the card is built by showing it or by a start.
    void cardBuiltLateTakesWhatCameBefore()
    {
        QFETCH(bool, startFirst);
        const QString exe = makeClient(QStringLiteral("late"), QStringLiteral("QEL.exe"));
        const QString wine = makeWine(QStringLiteral("wlate"));
        const QString logPath = root.filePath(QStringLiteral("wine-late-%1.log").arg(QTest::currentDataTag()));

        // A panel constructed while this object lives puts off building its widgets. The optional
        // lets the deferral end right after the constructor, before the panel is used.
        std::optional<FirstShowBuilder::Deferral> deferral;
        deferral.emplace();
        ProbeClient panel;
        deferral.reset();
        QVERIFY(panel.findChildren<QWidget*>().isEmpty());
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        prepare(panel, wine, exe, logPath);
        // Handing over paths and variables must not build the card either, while program() and
        // folder() already report the new values.
        QVERIFY(panel.findChildren<QWidget*>().isEmpty());
        QVERIFY(!panel.isRunning());
        QCOMPARE(panel.program(), exe);
        QCOMPARE(panel.folder(), QFileInfo(exe).absolutePath());

        if (startFirst) {
            // The start needs the log and the fields, so it builds the card although the panel is
            // never shown here.
            panel.startServer();
            QVERIFY(status.size() >= 1);
            QCOMPARE(status.at(0).at(1).toBool(), true);
            QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
            QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("offline (código 0)")), 1);
            QCOMPARE(panel.exeField()->text(), exe);
        } else {
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            QCOMPARE(panel.exeField()->text(), exe);
            QCOMPARE(panel.folderField()->text(), QFileInfo(exe).absolutePath());
            QCOMPARE(panel.wineField()->text(), wine);
            // Building on first show must not start the client or write to the log.
            QVERIFY(panel.logWidget()->toPlainText().isEmpty());
        }
        QCOMPARE(panel.wineField()->text(), wine);
        // One group box: the card was built once, not once per trigger.
        QCOMPARE(panel.findChildren<QGroupBox*>().size(), 1);
    }

    // Blank stored paths must not wipe what the panel already has: a blank Wine path keeps the
    // detected one, and an empty executable keeps the current one.
    void storedPathsPushedIn()
    {
        const QString exe = makeClient(QStringLiteral("push"), QStringLiteral("QEL.exe"));
        ProbeClient panel;
        const QString detectedWine = panel.wineField()->text();
        QVERIFY(!detectedWine.isEmpty());
        panel.setWinePath(QStringLiteral("   "));
        QCOMPARE(panel.wineField()->text(), detectedWine);
        panel.setWinePath(QStringLiteral("/opt/wine/bin/wine"));
        QCOMPARE(panel.wineField()->text(), QStringLiteral("/opt/wine/bin/wine"));

        panel.setClientExe(exe);
        QCOMPARE(panel.exeField()->text(), exe);
        QCOMPARE(panel.folderField()->text(), QFileInfo(exe).absolutePath());
        panel.setClientExe(QString());
        QCOMPARE(panel.exeField()->text(), exe);

        // No client yet: a blank stored path looks for one in the usual places.
        QTemporaryDir here;
        QVERIFY(here.isValid());
        QVERIFY(TestFiles::write(here.filePath(QStringLiteral("QELVARIN/QEL.exe")), "MZ"));
        // The search for a client includes QELVARIN/QEL.exe below the current folder, so moving
        // here makes the fake one findable.
        QDir::setCurrent(here.path());
        ProbeClient fresh;
        // An empty path leaves a filled field alone, as shown above, so the field has to be empty
        // for the search to run.
        fresh.exeField()->clear();
        const QString found = QFileInfo(here.filePath(QStringLiteral("QELVARIN/QEL.exe"))).canonicalFilePath();
        QCOMPARE(fresh.findDefaultClientExe(), found);
        fresh.setClientExe(QString());
        QCOMPARE(fresh.exeField()->text(), found);
        QCOMPARE(fresh.resolveClientExe(), found);
    }

    // findWine() falls back to the bare word "wine" when it finds none. A start then shows a
    // warning and launches nothing, even with a file of that name in the current folder.
    void wineFoundOnSearchPathOnly()
    {
        if (realWineInstalled())
            QSKIP("a Wine is installed in a standard place on this machine");
        EnvGuard keepPath("PATH");

        // A program called "wine" in the current folder is never taken.
        QTemporaryDir here;
        QVERIFY(here.isValid());
        // The script would leave ran-from-cwd behind if it were run, which the check further down
        // looks for.
        QVERIFY(TestFiles::writeScript(here.filePath(QStringLiteral("wine")), "touch ran-from-cwd\n"));
        QDir::setCurrent(here.path());
        qputenv("PATH", (binDir + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
        ProbeClient panel;
        QCOMPARE(panel.findWine(), QStringLiteral("wine"));
        QCOMPARE(panel.wineField()->text(), QStringLiteral("wine"));
        QCOMPARE(panel.resolveWine(), QStringLiteral("wine"));
        // A valid client leaves the missing Wine as the one reason for the warning.
        panel.setClientExe(makeClient(QStringLiteral("semwine"), QStringLiteral("QEL.exe")));
        panel.startServer();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Cliente"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Wine não encontrado.\nInstale wine/wine64 ou informe o caminho em Configuração."));
        QVERIFY(panel.logWidget()->document()->isEmpty());
        QVERIFY(panel.currentProcess() == nullptr);
        QVERIFY(!QFileInfo::exists(here.filePath(QStringLiteral("ran-from-cwd"))));

        // On the search path it is found, and a bare name typed in resolves there.
        const QString onPath = makeWine(QStringLiteral("pathwine"));
        // The same panel finds Wine after PATH changes, so the search is repeated on each call and
        // its earlier result is not kept.
        qputenv("PATH", (QFileInfo(onPath).absolutePath() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
        QCOMPARE(panel.findWine(), onPath);
        panel.wineField()->setText(QStringLiteral("wine"));
        QCOMPARE(panel.resolveWine(), onPath);
    }

    // Here Wine is present and the client is missing. The start ends with a message box that has
    // just an OK button, with the log still empty and no process created.
    void missingClientShowsBox()
    {
        ProbeClient panel;
        panel.setWinePath(makeWine(QStringLiteral("wmiss")));
        panel.exeField()->setText(QStringLiteral("/nonexistent/QELVARIN/QEL.exe"));
        panel.startServer();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().title, QStringLiteral("Cliente"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Cliente não encontrado.\n\nAponte para QELVARIN/QEL.exe (pasta do cliente em uso).\n"
                                "Também pode configurar em Configuração → Cliente."));
        QCOMPARE(Dialogs::last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(panel.logWidget()->document()->isEmpty());
        QVERIFY(panel.currentProcess() == nullptr);
    }

    // A client ending with a code other than 0 has to show that code and a red offline line.
    void failingWineGivesRedFinish()
    {
        const QString logPath = root.filePath(QStringLiteral("fail.log"));
        ProbeClient panel;
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        prepare(panel, makeWine(QStringLiteral("wfail")), makeClient(QStringLiteral("fail"), QStringLiteral("QEL.exe")),
                logPath, "exit", 7);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        QCOMPARE(bodies(panel.logWidget()).last(), QStringLiteral("○ Cliente QEL offline (código 7)"));
        const QTextBlock last = panel.logWidget()->document()->lastBlock();
        QString colour;
        // The stamp and the message may be formatted separately, so the colour is taken from the
        // fragment holding "offline". If none matches, the name stays empty and the comparison
        // fails.
        for (auto it = last.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(QStringLiteral("offline")))
                colour = it.fragment().charFormat().foreground().color().name();
        QCOMPARE(colour, QStringLiteral("#ff453a"));
    }

    // Starts the client in the given stand-in mode and returns the pid of
    // the child it started (0 on failure).
    qint64 startWithChild(ProbeClient& panel, const QByteArray& mode)
    {
        // Test name and row tag form a name of their own for each run, so folders and logs do not
        // mix. QtTest does not run this slot as a test, because it takes arguments and returns a
        // value.
        const QString tag = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                            + QString::fromLatin1(QTest::currentDataTag());
        prepare(panel, makeWine(QStringLiteral("w-") + tag), makeClient(QStringLiteral("c-") + tag, QStringLiteral("QEL.exe")),
                root.filePath(tag + QStringLiteral(".log")), mode);
        panel.startServer();
        if (!panel.isRunning())
            return 0;
        // The pid file appears once the child's trap is set, so a signal sent after this wait
        // meets the trap.
        const QString pidFile = root.filePath(QStringLiteral("child-pid"));
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, kLongWait))
            return 0;
        // The client and its child run side by side, so the pid file does not prove that the
        // client has got as far as its main loop. "ready" in the log does.
        if (!QTest::qWaitFor([&] { return TestLog::countContaining(panel.logWidget(), QStringLiteral("ready")) == 1; },
                             kLongWait))
            return 0;
        // An empty or unreadable number gives 0, which the callers reject with child > 0.
        return TestFiles::read(pidFile).trimmed().toLongLong();
    }

    void stopEndsClientAndChildren_data()
    {
        // "wait" has a child that ends on the signal and leaves child-term; "stubborn" has one
        // that ignores it, so a kill is needed.
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("childIgnoresTerm");
        QTest::newRow("child ends on the signal") << QByteArray("wait") << false;
        QTest::newRow("child ignores the signal") << QByteArray("stubborn") << true;
    }

    // The client exits at once on the end signal, before anything could look
    // up its children by parent; the child must still end: on the signal, or
    // by the kill once the 5 s grace is over.
    void stopEndsClientAndChildren()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, childIgnoresTerm);
        ProbeClient panel;
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        const qint64 child = startWithChild(panel, mode);
        QVERIFY(child > 0);
        QVERIFY(!processEnded(child));

        // A second start while it runs does nothing.
        const int before = TestLog::entries(panel.logWidget()).size();
        panel.startServer();
        QCOMPARE(TestLog::entries(panel.logWidget()).size(), before);
        QCOMPARE(Dialogs::shown().size(), 0);

        // Started before the stop, so the time measured covers the whole grace.
        QElapsedTimer clock;
        clock.start();
        panel.stopServer();
        QCOMPARE(bodies(panel.logWidget()).last(), QStringLiteral("■ Parando Cliente QEL …"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), kLongWait);
        QCOMPARE(status.size(), 2);
        // The client itself went on the signal ("código 0"), not by the kill,
        // which would read "encerrado".
        QCOMPARE(bodies(panel.logWidget()).last(), QStringLiteral("○ Cliente QEL offline (código 0)"));
        if (childIgnoresTerm) {
            // Two seconds into the 5 s grace the child must still be alive: the client's own end
            // does not cut the grace short.
            QTest::qWait(2000);
            QVERIFY(!processEnded(child));
        }
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(child), kLongWait);
        if (childIgnoresTerm) {
            // The limit is 4500 and not 5000 to leave room for timers that fire a little early.
            QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
        } else {
            // Ended by the end signal itself, not by the kill after the grace.
            QCOMPARE(TestFiles::read(root.filePath(QStringLiteral("child-term"))).trimmed(), QByteArray("term"));
        }
    }

    void stopAndWaitEndsChildren_data()
    {
        // The same two rows fit here; they are added to the table of the test being run, not to
        // that of the function called.
        stopEndsClientAndChildren_data();
    }

    // The window's destructor road: by the time stopAndWait returns,
    // everything the client started has ended.
    void stopAndWaitEndsChildren()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, childIgnoresTerm);
        ProbeClient panel;
        const qint64 child = startWithChild(panel, mode);
        QVERIFY(child > 0);
        // A child that ends on the signal is not waited for to the end of a
        // long grace; one that ignores it is killed once its grace is over.
        const int grace = childIgnoresTerm ? 3000 : 60000;
        QElapsedTimer clock;
        clock.start();
        // Blocks until the client and its child have ended, so the checks below need no waiting.
        panel.stopAndWait(grace);
        QVERIFY(!panel.isRunning() || panel.currentProcess() == nullptr
                || panel.currentProcess()->state() == QProcess::NotRunning);
        QVERIFY(processEnded(child));
        if (childIgnoresTerm) {
            // 100 ms below the 3000 ms grace, again as room for timing.
            QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
        } else {
            // Half of the 60 s grace: finishing below it shows that the wait ended with the child
            // and not with the clock.
            QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(TestFiles::read(root.filePath(QStringLiteral("child-term"))).trimmed(), QByteArray("term"));
        }
    }

    // "Parar", then the window goes away before the grace is over: the
    // panel's end still ends the child that ignored the signal.
    void destroyedDuringGraceEndsChildren()
    {
        // Held by pointer so that the test can choose the moment the panel is destroyed.
        auto panel = std::make_unique<ProbeClient>();
        const qint64 child = startWithChild(*panel, "stubborn");
        QVERIFY(child > 0);
        panel->stopServer();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isRunning(), kLongWait);
        // The client is gone but the child has ignored the signal and its grace still runs, which
        // is the state this test needs.
        QVERIFY(!processEnded(child));
        panel.reset();
        // Checked without a retry: the destructor has to finish the kill before it returns, as no
        // panel is left to do it later.
        QVERIFY(processEnded(child));
    }

    // A client still running when its panel goes away ends with its group.
    void destroyedWhileRunningEndsChildren()
    {
        auto panel = std::make_unique<ProbeClient>();
        const qint64 child = startWithChild(*panel, "wait");
        QVERIFY(child > 0);
        panel.reset();
        // No stopServer() came first, so the destructor alone has to end the running client and
        // its child. The check is repeated until the child is seen to have ended.
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(child), kLongWait);
    }
};

// As the test class is defined in this .cpp, its moc output has to be included after it.
QEL_TEST_MAIN(TestClientPanel)
#include "tst_ClientPanel.moc"
