/*
 * Runs ServerPanel against small shell scripts and checks its log text, text colours, status
 * signals, buttons and process handling. A typical case writes a script into the shared temporary
 * folder, gives its path to a panel, starts it and waits on the statusChanged spy or on log text,
 * because process events arrive through the event loop. Other cases call appendLog or appendOutput
 * directly and need no process. The helpers at the top turn the log's document into plain strings
 * and colour names that can be compared. Some cases read /proc to follow a process from outside
 * the panel, so they depend on Linux.
 */
#include "QelTheme.h"
#include "ServerPanel.h"
#include "TestFiles.h"
#include "TestLog.h"
#include "TestLook.h"
#include "TestMain.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

// Milliseconds. This is a ceiling, not a delay: the QTRY macros go on as soon as their condition
// holds, so the full time is spent just when a check fails.
const int kLongWait = 15000;

// Gives the tests a look at the panel's inner state.
class ProbePanel : public ServerPanel
{
public:
    using ServerPanel::ServerPanel;
    // These accessors reach the panel's own members through inheritance, so the members must stay
    // at least protected in ServerPanel.
    QTimer* watchdogTimer() const { return watchdog; }
    QLabel* status() const { return statusLabel; }
    QPushButton* start() const { return startButton; }
    QPushButton* stop() const { return stopButton; }
};


// Colour of the text run holding `needle` in the newest entry that has it.
QString colourOf(const QPlainTextEdit* log, const QString& needle)
{
    // The needle has to lie within one fragment, a run of text with a single format. Text that
    // spans the time stamp and the message is not found when the two are coloured differently.
    // QColor::name() gives lower-case #rrggbb, so callers compare with "#f2f2f7" even where
    // "#F2F2F7" was passed in.
    const QTextDocument* doc = log->document();
    for (QTextBlock b = doc->lastBlock(); b.isValid(); b = b.previous()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.text().contains(needle))
                return f.charFormat().foreground().color().name();
        }
    }
    // An empty result equals no colour name, so a missing text fails the caller's comparison
    // instead of passing unnoticed.
    return QString();
}

// What the log shows, line by line, time stamps removed.
QStringList shownLines(const QPlainTextEdit* log)
{
    // Anchored to the start of the entry, so a bracketed time inside the message itself is kept.
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList out;
    // Taken by value, because the stamp is removed from the copy.
    for (QString entry : TestLog::entries(log)) {
        entry.remove(stamp);
        // One entry can hold several lines joined by LineSeparator, and each becomes an item of
        // its own. split() keeps empty parts, so an entry with nothing after its stamp still
        // counts as one empty line; the blank-line rows of outputLines rely on that.
        out << entry.split(QChar(QChar::LineSeparator));
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a case, and a slot ending in _data supplies the rows for the
// slot of the same name. Cases share the folder and the recorded dialogs, while panels and spies
// are local to each case.
class TestServerPanel : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes its contents when destroyed. A script written
    // under a name already used replaces the earlier one, as happens with finish.sh on each row of
    // finishLine.
    QTemporaryDir dir;

    // Returns the path ready for setBinaryPath. It ends the run with qFatal because QVERIFY leaves
    // its function with a bare return, which a function returning a string cannot do.
    QString script(const QString& fileName, const QByteArray& body)
    {
        const QString path = dir.filePath(fileName);
        if (!TestFiles::writeScript(path, body))
            qFatal("cannot write stand-in %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // A failure here stops the whole run before the first case, since nearly all cases need a
    // place for their scripts.
    void initTestCase() { QVERIFY(dir.isValid()); }
    // Called before each case and each data row, so a dialog left by an earlier one cannot disturb
    // the exact count in missingProgramShowsError.
    void init() { Dialogs::clear(); }

    void startAndStopPoliteProgram()
    {
        // The trap turns the terminate signal into a normal exit with code 0. A shell runs a trap
        // after its current foreground command returns, so the short sleep keeps the reaction to
        // about a tenth of a second.
        const QString bin = script(QStringLiteral("polite.sh"),
                                   "trap 'echo bye; exit 0' TERM\necho ready\nwhile :; do sleep 0.1; done\n");
        ProbePanel panel(QStringLiteral("DataServer (dbsrv)"), QStringLiteral("#4a90d9"));
        // Both spies are attached before the start, so the first signals are not missed.
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        QSignalSpy messages(&panel, &ServerPanel::logMessage);
        panel.setBinaryPath(bin);
        panel.setWorkingDir(dir.path());

        panel.startServer();
        // Checked with no event loop turn in between, so startServer itself must write this entry
        // before it returns.
        QVERIFY(TestLog::countContaining(panel.logWidget(), QStringLiteral("▶ Iniciando DataServer (dbsrv) …")) == 1);
        QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning(), kLongWait);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("DataServer (dbsrv)"));
        QCOMPARE(status.at(0).at(1).toBool(), true);
        QCOMPARE(panel.status()->text(), QStringLiteral("Rodando"));
        QVERIFY(!panel.start()->isEnabled());
        QVERIFY(panel.stop()->isEnabled());
        // Read while the program runs, because QProcess reports 0 once it has ended.
        const qint64 pid = panel.currentProcess()->processId();
        QCOMPARE(TestLog::countContaining(panel.logWidget(),
                                 QStringLiteral("✓ DataServer (dbsrv) online (PID %1)").arg(pid)), 1);

        QTRY_VERIFY_WITH_TIMEOUT(TestLog::countContaining(panel.logWidget(), QStringLiteral("ready")) == 1, kLongWait);
        // Waited for apart from the log text, so the test does not demand that the log and the
        // signal are fed in the same turn.
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), kLongWait);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("DataServer (dbsrv)"));
        QVERIFY(messages.at(0).at(1).toString().contains(QStringLiteral("ready")));

        // A second start while running is ignored.
        const int before = TestLog::entries(panel.logWidget()).size();
        // The script prints nothing more after "ready", so an unchanged entry count means that
        // this call added no entry.
        panel.startServer();
        QCOMPARE(TestLog::entries(panel.logWidget()).size(), before);

        // Stopping is asynchronous: the "Parando" entry is there at once, while the end of the
        // program has to be waited for.
        panel.stopServer();
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("■ Parando DataServer (dbsrv) …")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), kLongWait);
        // One signal for the start and one for the end. A third would mean that the ignored second
        // start had reported something.
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(1).at(1).toBool(), false);
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("○ DataServer (dbsrv) offline (código 0)")), 1);
        QCOMPARE(colourOf(panel.logWidget(), QStringLiteral("offline")), QStringLiteral("#86868b"));
        QCOMPARE(panel.status()->text(), QStringLiteral("Parado"));
        QVERIFY(panel.start()->isEnabled());
        QVERIFY(!panel.stop()->isEnabled());
        // A normal finish drops the process object. After a lost finish report it is kept, as
        // watchdogNoticesLostFinishReport shows.
        QVERIFY(panel.currentProcess() == nullptr);
    }

    void argumentsEnvironmentAndFolder()
    {
        // pwd -P prints the path with symbolic links resolved, which is why the expected text is
        // built from canonicalPath(). With a linked temporary folder the plain path would not
        // match.
        const QString bin = script(QStringLiteral("env.sh"), "echo \"cwd=$(pwd -P) arg=$1 var=$QEL_PANEL_VAR\"\n");
        QTemporaryDir work;
        QVERIFY(work.isValid());
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        panel.setBinaryPath(bin);
        panel.setWorkingDir(work.path());
        // One argument containing a space. "$1" prints "um dois" just when it arrives whole; split
        // at the space, it would print "um".
        panel.setArgs({QStringLiteral("um dois")});
        panel.setEnv(QStringLiteral("QEL_PANEL_VAR"), QStringLiteral("valor"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.startServer();
        // The second signal is the end of the program, and the output has to be in the log by then
        // because it is checked without another wait.
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        const QString expected = QStringLiteral("cwd=%1 arg=um dois var=valor").arg(QDir(work.path()).canonicalPath());
        QCOMPARE(TestLog::countContaining(panel.logWidget(), expected), 1);
    }

    void finishLine_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("colour");
        // Grey goes with exit code 0, red with a non-zero code or a death by signal.
        QTest::newRow("exit 0") << QByteArray("exit 0\n") << QStringLiteral("código 0") << QStringLiteral("#86868b");
        QTest::newRow("exit 3") << QByteArray("exit 3\n") << QStringLiteral("código 3") << QStringLiteral("#ff453a");
        // $$ is the shell's own process id, so the script kills itself. There is no exit code to
        // show then, and the line says "encerrado" instead.
        QTest::newRow("signal") << QByteArray("kill -KILL $$\n") << QStringLiteral("encerrado")
                                << QStringLiteral("#ff453a");
    }

    void finishLine()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        QFETCH(QString, colour);
        // The pause leaves time for the start to be reported before the program ends, so both
        // signals can be checked in order.
        const QString bin = script(QStringLiteral("finish.sh"), "sleep 0.3\n" + body);
        ServerPanel panel(QStringLiteral("GameServer (zrsrv)"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        QCOMPARE(status.at(0).at(1).toBool(), true);
        QCOMPARE(status.at(1).at(1).toBool(), false);
        const QString line = QStringLiteral("○ GameServer (zrsrv) offline (%1)").arg(detail);
        QCOMPARE(TestLog::countContaining(panel.logWidget(), line), 1);
        // Using the whole line as the needle also shows that it is drawn as one run in one colour.
        QCOMPARE(colourOf(panel.logWidget(), line), colour);
        QVERIFY(!panel.isRunning());
    }

    void watchdogNoticesLostFinishReport()
    {
        // Lives for half a second, which leaves time to cut the finish connection while the
        // program still runs.
        const QString bin = script(QStringLiteral("vanish.sh"), "echo ready\nsleep 0.5\nexit 0\n");
        ProbePanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning(), kLongWait);
        // Kept for the pointer comparisons further down. The disconnect that follows returns false
        // if nothing was connected, so its check also confirms that the panel itself is the
        // receiver of finished().
        QProcess* first = panel.currentProcess();
        QVERIFY(first);
        // The end report never reaches the panel: only the watchdog can see it.
        QVERIFY(QObject::disconnect(first, &QProcess::finished, &panel, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), kLongWait);
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("Processo encerrado inesperadamente.")), 1);
        QCOMPARE(colourOf(panel.logWidget(), QStringLiteral("inesperadamente")), QStringLiteral("#ff453a"));
        // Once it has reported the end the timer must stop, or it would go on looking at a process
        // that is already dealt with.
        QVERIFY(!panel.watchdogTimer()->isActive());
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(1).at(1).toBool(), false);
        QCOMPARE(panel.status()->text(), QStringLiteral("Parado"));
        // The offline line belongs to the normal finish path, which never ran here. The
        // "inesperadamente" entry stands in its place.
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("offline")), 0);
        // The object stays until the next start, which replaces it.
        QCOMPARE(panel.currentProcess(), first);
        panel.startServer();
        QVERIFY(panel.currentProcess() != first);
        // Two signals from each run: start and the end seen by the watchdog, then start and a
        // normal end.
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 4, kLongWait);
        // A count of one shows that the second run has a working finish connection again, and that
        // the first run did not write its line late.
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("○ GS offline (código 0)")), 1);
    }

    void ignoredTerminateIsKilledAfterGrace()
    {
        // An empty trap makes the shell ignore the terminate signal altogether, and the sleeps it
        // launches inherit that. Nothing short of a kill ends this loop.
        const QString bin = script(QStringLiteral("stubborn.sh"),
                                   "trap '' TERM\necho ready\nwhile :; do sleep 0.1; done\n");
        ServerPanel panel(QStringLiteral("DB"), QStringLiteral("#fff"));
        panel.setBinaryPath(bin);
        panel.startServer();
        // "ready" is printed after the trap is set, so seeing it guarantees that the signal will
        // be ignored. Stopping earlier could end the shell politely and spoil the case.
        QTRY_VERIFY_WITH_TIMEOUT(TestLog::countContaining(panel.logWidget(), QStringLiteral("ready")) == 1, kLongWait);
        QElapsedTimer clock;
        clock.start();
        panel.stopServer();
        // 3.5 s lies inside the 5 s grace, so the program must still be alive. qWait keeps the
        // event loop turning, so a kill timer set too short would fire here.
        QTest::qWait(3500);
        QVERIFY(panel.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), kLongWait);
        // Half a second below the grace leaves room for a timer that fires slightly early.
        QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
        // A kill by the panel reads like any other death by signal, with no exit code.
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("○ DB offline (encerrado)")), 1);
    }

    void restartWithinGraceKeepsNewProcess()
    {
        const QString bin = script(QStringLiteral("restart.sh"),
                                   "trap 'exit 0' TERM\necho ready\nwhile :; do sleep 0.1; done\n");
        ServerPanel panel(QStringLiteral("DB"), QStringLiteral("#fff"));
        // A second panel running the same script, to show that a stop acts on its own panel's
        // process alone.
        ServerPanel other(QStringLiteral("GS"), QStringLiteral("#fff"));
        panel.setBinaryPath(bin);
        other.setBinaryPath(bin);
        panel.startServer();
        other.startServer();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning() && other.isRunning(), kLongWait);

        // Starts the 5 s grace. The script exits far sooner and the panel is started again within
        // it, so a kill aimed at whatever process is current when the time is up would hit the new
        // one.
        panel.stopServer();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), kLongWait);
        QVERIFY(other.isRunning());
        panel.startServer();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning(), kLongWait);
        const qint64 pid = panel.currentProcess()->processId();

        // Past the first stop's 5 s grace: the new process is untouched.
        QTest::qWait(5500);
        QVERIFY(panel.isRunning());
        QVERIFY(panel.currentProcess() != nullptr);
        // The same process id rules out that the program was killed and replaced unnoticed during
        // the wait.
        QCOMPARE(panel.currentProcess()->processId(), pid);
        QCOMPARE(panel.currentProcess()->state(), QProcess::Running);
        QVERIFY(other.isRunning());
        QCOMPARE(TestLog::countContaining(other.logWidget(), QStringLiteral("Parando")), 0);
        // Blocks until the program has ended, so isRunning() can be checked below without waiting.
        // The trap exits on the terminate signal, well within the 3000 ms.
        panel.stopAndWait(3000);
        other.stopAndWait(3000);
        QVERIFY(!panel.isRunning());
        QVERIFY(!other.isRunning());
    }

    void stopAndWaitKillsStubbornProgram()
    {
        // The program notes the time while it lives: its last note tells when
        // it was killed, however slowly the machine let the test run.
        const QString beat = dir.filePath(QStringLiteral("stubborn2.beat"));
        // EPOCHREALTIME is a bash variable holding seconds and microseconds. Removing the decimal
        // sign, a point or a comma depending on the locale, leaves whole microseconds:
        // 1700000000.123456 becomes 1700000000123456. A note is added roughly every 50 ms, so the
        // last one lies close to the kill.
        const QString bin = script(QStringLiteral("stubborn2.sh"),
                                   "trap '' TERM\necho ready\nwhile :; do echo ${EPOCHREALTIME/[.,]/} >> '"
                                       + beat.toUtf8() + "'; sleep 0.05; done\n");
        ServerPanel panel(QStringLiteral("DB"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_VERIFY_WITH_TIMEOUT(TestLog::countContaining(panel.logWidget(), QStringLiteral("ready")) == 1, kLongWait);
        // Milliseconds times 1000, to get the same unit as the notes.
        const qint64 stopAtUs = QDateTime::currentMSecsSinceEpoch() * 1000;
        panel.stopAndWait(300);
        // Killed once the 300 ms were over, not after the 5 s kill grace.
        const QList<QByteArray> beats = TestFiles::read(beat).trimmed().split('\n');
        // The file ends with a line break. Without the trimming above, the last piece would be
        // empty and convert to 0.
        const qint64 lastBeatUs = beats.last().toLongLong();
        // toLongLong() gives 0 for text that is no number. Left unchecked, that would make the
        // difference below hugely negative, and it would pass as a quick kill.
        QVERIFY(lastBeatUs > 0);
        // 3,000,000 µs is 3 s: ten times the 300 ms allowed, for a slow machine, yet clearly under
        // the 5 s grace.
        QVERIFY2(lastBeatUs - stopAtUs < 3000000, qPrintable(QString::number(lastBeatUs - stopAtUs)));
        QVERIFY(!panel.isRunning());
        // The end has been reported by the time stopAndWait returns, so no event loop turn is
        // needed here.
        QCOMPARE(status.size(), 2);
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("○ DB offline (encerrado)")), 1);
    }

    void destroyingPanelEndsProgram()
    {
        // exec puts sleep in the shell's place under the same process id. Otherwise the id checked
        // below would be the shell's, and sleep could live on as its orphan.
        const QString bin = script(QStringLiteral("orphan.sh"), "echo $$\nexec sleep 30\n");
        qint64 pid = 0;
        {
            // The inner block destroys the panel at its closing brace while the program is still
            // running. The id is declared outside so that it outlives the panel.
            ServerPanel panel(QStringLiteral("DB"), QStringLiteral("#fff"));
            panel.setBinaryPath(bin);
            panel.startServer();
            QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning(), kLongWait);
            pid = panel.currentProcess()->processId();
        }
        // With an id of 0 the path below would not exist, and the check would pass without proving
        // anything.
        QVERIFY(pid > 0);
        // A process that has ended but has not been collected by its parent keeps its /proc entry
        // as a zombie. In the stat file the state letter follows the bracketed program name, so ")
        // Z " marks that case and counts as ended.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid))
                || TestFiles::read(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z "));
    }

    void programThatCannotStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        // In both rows the file exists, so the "not found" dialog does not apply and the failure
        // comes from the attempt to run it: here for lack of permission, in the next row because
        // the interpreter named on the first line is missing.
        QTest::newRow("no execute bit") << QByteArray("#!/bin/bash\necho hi\n") << false;
        QTest::newRow("missing interpreter") << QByteArray("#!/nonexistent/interp\necho hi\n") << true;
    }

    void programThatCannotStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        // The row's name goes into the file name, for example "broken-no-execute-bit", so no row
        // inherits the permissions set by another.
        const QString bin = dir.filePath(QStringLiteral("broken-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(TestFiles::write(bin, content));
        // setPermissions replaces the whole set, so the file is not executable unless the bit is
        // added here.
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            perms |= QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(bin, perms));

        ProbePanel panel(QStringLiteral("GameServer (zrsrv)"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        // The reason after the colon comes from the system and varies, so the match stops before
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(TestLog::countContaining(panel.logWidget(), QStringLiteral("✗ Falha ao iniciar GameServer (zrsrv): "))
                                     == 1,
                                 kLongWait);
        QCOMPARE(colourOf(panel.logWidget(), QStringLiteral("Falha ao iniciar")), QStringLiteral("#ff453a"));
        QVERIFY(!panel.watchdogTimer()->isActive());
        QVERIFY(!panel.isRunning());
        QVERIFY(panel.start()->isEnabled());
        // A failed start drops the process object and enables the start button again, leaving the
        // panel as it was before the attempt.
        QVERIFY(panel.currentProcess() == nullptr);
        // Keeps the event loop turning for over a second, so that a watchdog still ticking would
        // have a chance to report the process as lost.
        QTest::qWait(1300);
        // The program never ran, so neither a start nor an end may be announced.
        QCOMPARE(status.size(), 0);
        QCOMPARE(TestLog::countContaining(panel.logWidget(), QStringLiteral("inesperadamente")), 0);

        // The panel is usable again at once.
        const QString good = script(QStringLiteral("good.sh"), "exit 0\n");
        panel.setBinaryPath(good);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
    }

    void missingProgramShowsError_data()
    {
        QTest::addColumn<QString>("path");
        // A null path, as on a panel that was never given a program.
        QTest::newRow("empty") << QString();
        QTest::newRow("not there") << QStringLiteral("/nonexistent/qel/dbsrv");
    }

    void missingProgramShowsError()
    {
        QFETCH(QString, path);
        ServerPanel panel(QStringLiteral("DataServer (dbsrv)"), QStringLiteral("#fff"));
        panel.setBinaryPath(path);
        panel.startServer();
        // Read straight after the call, so startServer must raise the warning before it returns.
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown box = Dialogs::last();
        QCOMPARE(box.kind, QStringLiteral("warning"));
        QCOMPARE(box.title, QStringLiteral("Erro"));
        QCOMPARE(box.text, QStringLiteral("Binário não encontrado para DataServer (dbsrv)."));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The path is checked before anything is logged: not even the "Iniciando" entry appears.
        QVERIFY(panel.logWidget()->document()->isEmpty());
        QVERIFY(panel.currentProcess() == nullptr);
        QVERIFY(!panel.isRunning());
    }

    void markupAndPlaceholdersShownLiterally()
    {
        // The tags and &amp; would change if the log read its input as HTML, and %1 would be
        // replaced if the text went through QString::arg as a pattern. printf gets the text as an
        // argument, so it does not interpret the percent sign itself.
        const QString bin = script(QStringLiteral("markup.sh"),
                                   "printf '%s\\n' '<b>negrito</b> %1 &amp; <script>x</script>'\n");
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        QSignalSpy messages(&panel, &ServerPanel::logMessage);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        const QString text = QStringLiteral("<b>negrito</b> %1 &amp; <script>x</script>");
        QCOMPARE(TestLog::countContaining(panel.logWidget(), text), 1);
        QCOMPARE(messages.size(), 1);
        // The signal carries the text with its line end, while in the log that line end closes the
        // entry and is not shown.
        QCOMPARE(messages.at(0).at(1).toString(), text + QLatin1Char('\n'));
        // Nothing came out bold.
        const QTextDocument* doc = panel.logWidget()->document();
        // Looks at each fragment of each entry, since text parsed as markup could turn bold
        // anywhere.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);
    }

    void characterSplitAcrossReads()
    {
        // "ç" is C3 A7 in UTF-8; the two bytes arrive in separate reads.
        const QString bin = script(QStringLiteral("split.sh"), "printf 'ab\\xc3'\nsleep 0.5\nprintf '\\xa7d\\n'\n");
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        QSignalSpy messages(&panel, &ServerPanel::logMessage);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        // How the output is divided into signals depends on the reads, so the pieces are joined
        // before comparing.
        QString joined;
        for (const QList<QVariant>& m : messages)
            joined += m.at(1).toString();
        QCOMPARE(joined, QStringLiteral("abçd\n"));
        // U+FFFD is what a decoder puts in place of bytes it cannot read. Decoding each read by
        // itself would leave one for C3 and one for A7.
        QVERIFY(!panel.logWidget()->toPlainText().contains(QChar(0xFFFD)));
        // Only the end of the text is looked for, so it does not matter here how the log joins the
        // two reads.
        QVERIFY(panel.logWidget()->toPlainText().contains(QStringLiteral("çd")));
    }

    void oneEntryPerBlock()
    {
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        const QChar br(QChar::LineSeparator);
        // One call makes one block. Line breaks inside the text become LineSeparator, which starts
        // a new line on screen without starting a new block.
        panel.appendLog(QStringLiteral("linha 1\nlinha 2"), QStringLiteral("#F2F2F7"));
        panel.appendLog(QStringLiteral("outra"), QStringLiteral("#F2F2F7"));
        // CR LF, a lone CR and a paragraph separator each count as one break, so the four letters
        // end up with three separators. Counting CR and LF apart would put an empty line between a
        // and b.
        panel.appendLog(QStringLiteral("a\r\nb\rc") + QChar(QChar::ParagraphSeparator) + QStringLiteral("d"),
                        QStringLiteral("#F2F2F7"));
        // Tabs, repeated spaces and trailing spaces must survive, though HTML handling would
        // collapse them.
        panel.appendLog(QStringLiteral("Exe:  col1\t  col2   "), QStringLiteral("#64D2FF"));
        const QStringList all = TestLog::entries(panel.logWidget());
        QCOMPARE(all.size(), 4);
        QVERIFY(all.at(0).endsWith(QStringLiteral("] linha 1") + br + QStringLiteral("linha 2")));
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] ")).match(all.at(0)).hasMatch());
        QVERIFY(all.at(1).endsWith(QStringLiteral("] outra")));
        QVERIFY(all.at(2).endsWith(QStringLiteral("] a") + br + QStringLiteral("b") + br + QStringLiteral("c") + br
                                   + QStringLiteral("d")));
        QVERIFY(all.at(3).endsWith(QStringLiteral("] Exe:  col1\t  col2   ")));
        QCOMPARE(colourOf(panel.logWidget(), QStringLiteral("outra")), QStringLiteral("#f2f2f7"));
        QCOMPARE(colourOf(panel.logWidget(), QStringLiteral("col1")), QStringLiteral("#64d2ff"));
        // The bracket belongs to the time stamp, which has a grey of its own, apart from the
        // colour passed for the message.
        QCOMPARE(colourOf(panel.logWidget(), QStringLiteral("[")), QStringLiteral("#636366"));
    }

    // One line of output, one line in the log: the chunk's own line end is
    // the entry's end, whatever the chunks look like.
    void outputLines_data()
    {
        // Each chunk is one call of appendOutput, and "lines" is what the log shows afterwards
        // with the stamps removed.
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << QStringList{"pronto\n"} << QStringList{"pronto"};
        QTest::newRow("two lines in one chunk") << QStringList{"a\nb\n"} << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QStringList{"a\r\nb\r\n"} << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QStringList{"a\rb\r"} << QStringList{"a", "b"};
        // The CR already ends the line, so a LF at the start of the next chunk has to be
        // recognised as its second half and dropped. Taken as a new line end, it would add an
        // empty line between a and b.
        QTest::newRow("CR LF split over two chunks") << QStringList{"a\r", "\nb\r\n"} << QStringList{"a", "b"};
        QTest::newRow("line split over two chunks") << QStringList{"Carregando ", "mapas\n"}
                                                    << QStringList{"Carregando mapas"};
        // The open "b" is shown without waiting for its line end.
        QTest::newRow("chunk without a line end") << QStringList{"a\nb"} << QStringList{"a", "b"};
        QTest::newRow("empty output line kept") << QStringList{"a\n\nb\n"} << QStringList{"a", "", "b"};
        // Here "a" is still open, so the line end closes it and adds nothing. In the next row "a"
        // is already closed, and the same chunk stands for an empty line.
        QTest::newRow("line end alone ends the open line") << QStringList{"a", "\n", "b\n"} << QStringList{"a", "b"};
        QTest::newRow("line end alone is an empty line") << QStringList{"a\n", "\n"} << QStringList{"a", ""};
    }

    void outputLines()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, lines);
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        for (const QString& chunk : chunks)
            panel.appendOutput(chunk);
        QCOMPARE(shownLines(panel.logWidget()), lines);
        // The first expected line is non-empty in each row. An empty needle would match the first
        // run of the entry, the time stamp, and yield its colour.
        QCOMPARE(colourOf(panel.logWidget(), lines.first()), QStringLiteral("#f2f2f7"));
        // Each line is an entry of its own, with its own time stamp.
        const QStringList entries = TestLog::entries(panel.logWidget());
        QCOMPARE(entries.size(), lines.size());
        for (const QString& entry : entries)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] ")).match(entry).hasMatch(),
                     qPrintable(entry));
    }

    // A line longer than the log shows whole is cut, marked with what was
    // left out; the lines around it stay as they are.
    void longLineIsCut_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<int>("length");
        // Taken from the panel itself, so the rows follow along if the limit changes.
        const int limit = ServerPanel::kMaxLineChars;
        const QString longer(limit + 1234, QLatin1Char('a'));
        QTest::newRow("one chunk") << QStringList{"antes\n" + longer + "\ndepois\n"} << limit + 1234;
        // The long line arrives in pieces of 1000, limit and 234 characters. The second piece
        // crosses the limit by 1000 and the third adds 234, so the count of what was left out has
        // to be carried over until the line ends: 1234 in all.
        QTest::newRow("over many chunks")
            << QStringList{"antes\n", longer.left(1000), longer.mid(1000, limit), longer.mid(1000 + limit), "\ndepois\n"}
            << limit + 1234;
        // A line that just fits stays whole and gets no mark.
        QTest::newRow("exactly the limit") << QStringList{"antes\n" + QString(limit, QLatin1Char('a')) + "\ndepois\n"}
                                           << limit;
    }

    void longLineIsCut()
    {
        QFETCH(QStringList, chunks);
        QFETCH(int, length);
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        for (const QString& chunk : chunks)
            panel.appendOutput(chunk);
        const QStringList lines = shownLines(panel.logWidget());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("antes"));
        QCOMPARE(lines.at(2), QStringLiteral("depois"));
        const int limit = ServerPanel::kMaxLineChars;
        // For a length of limit + 1234 this makes the first "limit" letters followed by " … [+1234
        // caracteres]".
        QString expected(qMin(length, limit), QLatin1Char('a'));
        if (length > limit)
            expected += QStringLiteral(" … [+%1 caracteres]").arg(length - limit);
        QCOMPARE(lines.at(1), expected);
    }

    // A character whose bytes come in two reads is decoded whole; one that
    // never ends is shown as undecodable, and the line end after it stays.
    void splitCharacters_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");
        // E2 82 begins a three-byte character, and the line end comes where its third byte should
        // be. Each of the two bytes is replaced by a mark, and the line end must still be
        // honoured, or "next" would run on in the same line.
        QTest::newRow("incomplete, then a line end")
            << QByteArray("printf 'x: \\xe2\\x82'\nsleep 0.3\nprintf '\\nnext\\n'\n")
            << QStringList{QStringLiteral("x: \uFFFD\uFFFD"), QStringLiteral("next")};
        QTest::newRow("three bytes over two reads")
            << QByteArray("printf 'x: \\xe2\\x82'\nsleep 0.3\nprintf '\\xac\\nnext\\n'\n")
            << QStringList{QStringLiteral("x: €"), QStringLiteral("next")};
        // The decoder has to hold its state over two pauses, with 98 alone in the middle read.
        QTest::newRow("four bytes over three reads")
            << QByteArray("printf '\\xf0\\x9f'\nsleep 0.3\nprintf '\\x98'\nsleep 0.3\nprintf '\\x80 ok\\n'\n")
            << QStringList{QString::fromUtf8("\xf0\x9f\x98\x80 ok")};
        // No more bytes follow, so what the decoder still holds must be written out when the
        // program ends, ahead of the offline line.
        QTest::newRow("incomplete at the very end")
            << QByteArray("printf 'fim \\xe2\\x82'\n") << QStringList{QStringLiteral("fim \uFFFD\uFFFD")};
    }

    void splitCharacters()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        const QString bin = script(
            QStringLiteral("split-%1.sh").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')), body);
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        const QStringList shown = shownLines(panel.logWidget());
        // The panel's own three entries must be there. With just two the length below would be -1,
        // which mid() takes as everything up to the end.
        QVERIFY(shown.size() >= 3);
        // Skips the "Iniciando" and "online" entries at the front and the "offline" entry at the
        // back. With five entries, mid(2, 2) leaves the program's two lines.
        QCOMPARE(shown.mid(2, shown.size() - 3), lines);
    }

    // A 20 MB line: shown cut, the rest counted, and what follows it on
    // lines of its own; reading it never costs more for what came before.
    void twentyMegabyteLine()
    {
        // tr turns 20,000,000 zero bytes into the letter x, with no line end until the printf that
        // follows.
        const QString bin = script(QStringLiteral("huge.sh"),
                                   "echo antes\nhead -c 20000000 /dev/zero | tr '\\0' x\nprintf '\\ndepois\\n'\n");
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        QSignalSpy messages(&panel, &ServerPanel::logMessage);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, 60000);
        const QStringList shown = shownLines(panel.logWidget());
        // Start, online, "antes", the cut line, "depois" and offline. Any more would mean that the
        // long line was broken into several entries.
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.at(2), QStringLiteral("antes"));
        const int limit = ServerPanel::kMaxLineChars;
        QCOMPARE(shown.at(3), QString(limit, QLatin1Char('x')) + QStringLiteral(" … [+%1 caracteres]").arg(20000000 - limit));
        QCOMPARE(shown.at(4), QStringLiteral("depois"));
        QVERIFY(shown.at(5).startsWith(QStringLiteral("○ GS offline")));
        // The main window gets the line cut the same way.
        QString forwarded;
        for (const QList<QVariant>& m : messages)
            forwarded += m.at(1).toString();
        // A loose bound: the forwarded text holds one cut line plus a few short ones, so
        // forwarding the full 20 MB would be far over it.
        QVERIFY(forwarded.size() < 3 * limit);
        QVERIFY(forwarded.contains(QStringLiteral(" … [+%1 caracteres]\ndepois\n").arg(20000000 - limit)));
    }

    // A program that prints as fast as it can: its output is read as it
    // comes (it is never held up by the drawing), the window keeps
    // answering, "Parar" acts at once, and the log holds the newest lines,
    // one per block, within its limit.
    void floodIsTakenInAndStopped()
    {
        // exec makes seq the panel's direct child, so the stop signal reaches the program that
        // writes. The upper number is high enough that it does not run out by itself during the
        // test.
        const QString bin = script(QStringLiteral("flood.sh"), "exec seq 1 2000000000\n");
        ProbePanel panel(QStringLiteral("DataServer (dbsrv)"), QStringLiteral("#fff"));
        panel.resize(700, 500);
        panel.show();
        // The window has to be on screen, because painting the log is part of the load being
        // tested.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        QSignalSpy messages(&panel, &ServerPanel::logMessage);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning(), kLongWait);
        const qint64 pid = panel.currentProcess()->processId();
        // The wchar line of /proc/<pid>/io counts the bytes a process has handed to write calls. A
        // pipe holds little and blocks its writer when full, so this number grows just as fast as
        // the panel reads. The slice starts six characters on, after "wchar:", and stops at the
        // line end. A missing line gives 0, and the wait goes on.
        const auto written = [pid] {
            const QByteArray io = TestFiles::read(QStringLiteral("/proc/%1/io").arg(pid));
            const int at = io.indexOf("wchar:");
            return at < 0 ? qint64(0) : io.mid(at + 6, io.indexOf('\n', at) - at - 6).trimmed().toLongLong();
        };

        // The event loop's pulse while the program writes 20 MB.
        QElapsedTimer pulse;
        pulse.start();
        qint64 last = 0;
        qint64 longest = 0;
        // Declared after the values its lambda refers to, so it is destroyed before them even when
        // a failed check leaves the function early.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        // Records the longest gap between two ticks. If one piece of work holds the event loop for
        // 300 ms, the next tick comes that late and the gap shows it.
        connect(&ticker, &QTimer::timeout, this, [&] {
            longest = qMax(longest, pulse.elapsed() - last);
            last = pulse.elapsed();
        });
        ticker.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(written() >= 20000000, 60000);
        ticker.stop();
        QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));

        // Goes through the button, as a user would, so its connection to the stop is covered as
        // well.
        panel.stop()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), kLongWait);
        QCOMPARE(status.size(), 2);

        // The newest lines, one per block, within the limit.
        const QTextDocument* doc = panel.logWidget()->document();
        QVERIFY(doc->blockCount() <= 8000);
        // The log must be well filled with output, not reduced to a few marks for left-out lines.
        QVERIFY(doc->blockCount() > 5000);
        const QStringList lines = shownLines(panel.logWidget());
        // shownLines also splits at line separators, so the two counts agree only if no block
        // holds more than one line.
        QCOMPARE(lines.size(), doc->blockCount());
        QVERIFY(lines.last().startsWith(QStringLiteral("○ DataServer (dbsrv) offline")));
        // Between the panel's own lines and the marks of lines left out, the
        // numbers follow each other; the last of a run may be a line the
        // program had not ended yet.
        static const QRegularExpression skipped(QStringLiteral("^… \\d+ linhas omitidas$"));
        // Starts with one empty run so that last() is valid at once. A line that is no number
        // opens a new run: 1, 2, 3, "… 40 linhas omitidas", 44, 45 gives the runs 1 2 3 and 44 45.
        QList<QList<qint64>> runs{QList<qint64>()};
        for (const QString& line : lines) {
            bool isNumber = false;
            const qint64 n = line.toLongLong(&isNumber);
            if (isNumber) {
                runs.last().append(n);
                continue;
            }
            QVERIFY2(skipped.match(line).hasMatch() || line.startsWith(QStringLiteral("■ Parando"))
                         || line.startsWith(QStringLiteral("○ DataServer")) || line.startsWith(QStringLiteral("▶ "))
                         || line.startsWith(QStringLiteral("✓ ")),
                     qPrintable(line));
            runs.append(QList<qint64>());
        }
        int numbers = 0;
        qint64 newest = 0;
        for (const QList<qint64>& run : std::as_const(runs)) {
            numbers += run.size();
            // Leaves out the last number of each run, which may be a cut-off part such as 123 of
            // 12345.
            for (int i = 1; i + 1 < run.size(); ++i)
                QVERIFY2(run.at(i) == run.at(i - 1) + 1,
                         qPrintable(QStringLiteral("%1 then %2").arg(run.at(i - 1)).arg(run.at(i))));
            for (qint64 n : run)
                newest = qMax(newest, n);
        }
        QVERIFY(numbers > 5000);
        // The numbers up to 1,000,000 with their line ends take about 6.9 MB. After 20 MB the
        // program is far beyond that, so smaller numbers alone would mean that the log kept old
        // lines instead of new ones.
        QVERIFY(newest > 1000000);
        // The main window's log is fed a bounded share of it.
        for (const QList<QVariant>& m : messages)
            QVERIFY(m.at(1).toString().count(QLatin1Char('\n')) <= 201);
    }

    // A line the program left open is not continued across the panel's own entry.
    void panelEntryClosesOpenOutputLine()
    {
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        panel.appendOutput(QStringLiteral("abc"));
        panel.appendLog(QStringLiteral("■ Parando GS …"), QStringLiteral("#FF9F0A"));
        // "abc" had no line end, yet "def" becomes an entry of its own. Joining the two would put
        // output printed after the stop entry above it.
        panel.appendOutput(QStringLiteral("def\n"));
        QCOMPARE(shownLines(panel.logWidget()), (QStringList{"abc", "■ Parando GS …", "def"}));
    }

    void programOutputHasNoEmptyLines()
    {
        // Mixes both kinds of line end and makes each chunk finish with one, which would leave a
        // blank line after it if the line end were written out as text.
        const QString bin = script(QStringLiteral("lines.sh"), "printf 'um\\ndois\\r\\n'\nsleep 0.2\nprintf 'tres\\n'\n");
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, kLongWait);
        const QStringList lines = shownLines(panel.logWidget());
        // Three entries by the panel and three lines by the program, with no room for an empty
        // one.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("▶ Iniciando GS")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("✓ GS online")));
        QCOMPARE(lines.mid(2, 3), (QStringList{"um", "dois", "tres"}));
        QVERIFY(lines.at(5).startsWith(QStringLiteral("○ GS offline")));
    }

    // The card paints the theme's card background, border and radius.
    void cardDrawsItsBackground()
    {
        // Styles the whole application, so the style sheet is cleared again at the end of the case
        // to keep later ones independent of it.
        QelTheme::apply(*qApp, QelTheme::Dark);
        QWidget page;
        page.resize(900, 500);
        // Owned by the page, which deletes it when it goes out of scope.
        auto* panel = new ServerPanel(QStringLiteral("GS"), QStringLiteral("#50b86c"), &page);
        panel->setGeometry(20, 20, 860, 460);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Page coordinates: the card begins at (20, 20). Six pixels below its top edge is the bare
        // background, and y = 20 is the border row itself.
        QCOMPARE(TestLook::pixel(&page, QPoint(450, 26)).name(), QStringLiteral("#222236"));
        QCOMPARE(TestLook::pixel(&page, QPoint(450, 20)).name(), QStringLiteral("#3a3a55"));
        // The rounded corner shows the page behind the card.
        QCOMPARE(TestLook::pixel(&page, QPoint(20, 20)).name(), QStringLiteral("#1a1a2e"));
        qApp->setStyleSheet(QString());
    }

    // The card is never smaller than its contents need (nor than 260 px):
    // no fixed minimum height overrides what the layout asks for.
    void cardMinimumFollowsItsContents()
    {
        QelTheme::apply(*qApp, QelTheme::Dark);
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        // Style sheet margins and fonts count towards sizes once a widget is polished. Asked
        // earlier, the layout would give unstyled numbers.
        panel.ensurePolished();
        // 0 means that no minimum was set by hand; one that was would take precedence over the
        // hint.
        QCOMPARE(panel.minimumHeight(), 0);
        // The contents need more than the 260 px floor, so the next comparison really tests the
        // layout's value and not the floor.
        QVERIFY(panel.layout()->minimumSize().height() > 260);
        QCOMPARE(panel.minimumSizeHint().height(), panel.layout()->minimumSize().height());
        // Even with a small layout the card keeps its floor.
        ServerPanel bare(QStringLiteral("x"), QStringLiteral("#fff"));
        // Hidden widgets take no space in a layout, so hiding the direct children shrinks what it
        // asks for and leaves the floor to decide.
        const QList<QWidget*> kids = bare.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* w : kids)
            w->hide();
        QVERIFY(bare.minimumSizeHint().height() >= 260);
        qApp->setStyleSheet(QString());
    }

    // Fault: a program writing lines of thousands of characters left the
    // panel drawing up to 8,000 of them, a few at a time, so after "Parar"
    // the program was gone at once but the panel showed it running for
    // minutes, until everything it had read was drawn.
    void stopActsSoonBehindLongLines()
    {
        // printf pads a 0 to 5000 digits and tr turns them into the letter w. yes then repeats
        // that line without end, and exec makes it the process that the stop signal reaches.
        const QString bin = script(QStringLiteral("wide.sh"),
                                   "line=$(printf '%05000d' 0 | tr 0 w)\nexec yes \"$line\"\n");
        ProbePanel panel(QStringLiteral("DataServer (dbsrv)"), QStringLiteral("#fff"));
        panel.resize(700, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy status(&panel, &ServerPanel::statusChanged);
        panel.setBinaryPath(bin);
        panel.startServer();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isRunning(), kLongWait);
        const QTextDocument* doc = panel.logWidget()->document();
        // Makes sure that drawing is under way. The further wait lets the program keep writing, so
        // the stop has to act behind a real backlog.
        QTRY_VERIFY_WITH_TIMEOUT(doc->blockCount() > 300, 60000);
        QTest::qWait(3000);

        QElapsedTimer clock;
        clock.start();
        panel.stop()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), 60000);
        // About a second on a quiet machine, against close to a minute
        // before; the room is for a loaded machine running sanitized builds.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(status.size(), 2);
        const QStringList lines = shownLines(panel.logWidget());
        QVERIFY(lines.last().startsWith(QStringLiteral("○ DataServer (dbsrv) offline")));
        // The stop entry must still be among the entries kept, not pushed out by output that was
        // read before it.
        QVERIFY(lines.contains(QStringLiteral("■ Parando DataServer (dbsrv) …")));
        QVERIFY(doc->blockCount() <= 8000);
    }

    // The log draws in the monospace families its sheet names, at 10 points,
    // and its document lays out lines in that font.
    void logFontIsTheSheetsMonospace()
    {
        ServerPanel panel(QStringLiteral("DataServer (dbsrv)"), QStringLiteral("#4a90d9"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Read after the window is exposed, since the style sheet's font is applied when the
        // widget is polished.
        const QFont font = panel.logWidget()->font();
        QCOMPARE(font.families(), (QStringList{QStringLiteral("JetBrains Mono"), QStringLiteral("SF Mono"),
                                               QStringLiteral("Consolas"), QStringLiteral("monospace")}));
        QCOMPARE(font.pointSize(), 10);
        // The document lays out text with its own default font, so a widget font that had not
        // reached it would leave the lines measured differently.
        QCOMPARE(panel.logWidget()->document()->defaultFont().families(), font.families());
        QCOMPARE(panel.logWidget()->document()->defaultFont().pointSize(), 10);
    }

    // Fault: at its limit the log cut its oldest lines in a way that passed
    // over every line it held, so with long lines each new one held the
    // window for tens of milliseconds (a flood froze it in steps).
    void lineAtTheLimitCostsLittle()
    {
        ServerPanel panel(QStringLiteral("DataServer (dbsrv)"), QStringLiteral("#4a90d9"));
        panel.resize(500, 520);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QString line(1000, QLatin1Char('y'));
        QString chunk;
        // 8000 lines in a single chunk fill the log exactly to its limit, so each line added later
        // has to push an old one out.
        for (int i = 0; i < 8000; ++i)
            chunk += line + QLatin1Char('\n');
        panel.appendOutput(chunk);
        // Lets work already queued finish, so that it is not charged to the first measured step.
        QCoreApplication::processEvents();
        const QTextDocument* doc = panel.logWidget()->document();
        QCOMPARE(doc->blockCount(), 8000);

        QList<double> steps;
        // 21 steps give an odd count: after sorting, index 10 is the median, and a few slow steps
        // on a busy machine do not decide the result.
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer clock;
            clock.start();
            panel.appendOutput(QStringLiteral("nova %1 ").arg(i) + line + QLatin1Char('\n'));
            // repaint() paints at once, whereas update() would only queue it, so the cost of
            // drawing falls inside the measured time.
            panel.logWidget()->viewport()->repaint();
            // Nanoseconds divided by a million, giving milliseconds.
            steps << clock.nsecsElapsed() / 1e6;
        }
        // Still full: each of the 21 lines displaced exactly one old line.
        QCOMPARE(doc->blockCount(), 8000);
        QVERIFY(doc->lastBlock().text().contains(QStringLiteral("nova 20 y")));
        // Large room: a line costs two or three milliseconds here, against
        // thirty before.
        std::sort(steps.begin(), steps.end());
        QVERIFY2(steps.at(10) < 15, qPrintable(QString::number(steps.at(10))));
    }

    void logKeepsAtMost8000Entries()
    {
        ServerPanel panel(QStringLiteral("GS"), QStringLiteral("#fff"));
        const int total = 8150;
        // Each entry has two lines. The limit counts blocks, so 8000 entries remain, not 4000.
        for (int i = 0; i < total; ++i)
            panel.appendLog(QStringLiteral("entrada %1\nsegunda linha").arg(i), QStringLiteral("#F2F2F7"));
        const QTextDocument* doc = panel.logWidget()->document();
        QCOMPARE(doc->blockCount(), 8000);
        // Entries 0 to 149 are gone, and 8150 - 8000 = 150 is now the oldest. The separator after
        // the number keeps "entrada 150" from matching "entrada 1500".
        QVERIFY(doc->firstBlock().text().contains(QStringLiteral("entrada %1").arg(total - 8000) + QChar(QChar::LineSeparator)));
        QVERIFY(doc->lastBlock().text().contains(QStringLiteral("entrada %1").arg(total - 1)));
    }
};

QEL_TEST_MAIN(TestServerPanel)
#include "tst_ServerPanel.moc"
