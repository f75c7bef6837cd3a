/*
 * Drives a DockerPanel through its buttons while shell scripts take the place of docker and bash,
 * then checks what the panel shows and which processes it started. Before each test a fresh
 * temporary folder is built, PATH is narrowed to its bin folder and the current directory moved
 * into its work folder. A test writes the answers it wants into the control folder, clicks, lets
 * the event loop run until the expected text appears, and then reads the call log the scripts left
 * behind. PATH, the current directory and the control folder variable belong to the whole process,
 * so the panel and the scripts see the same setup and tests cannot run side by side. The panel
 * also polls docker on its own, so command checks separate polls from other calls.
 */
#include "DockerPanel.h"
#include "DockerStatus.h"
#include "FirstShowBuilder.h"
#include "QelTheme.h"
#include "TestFiles.h"
#include "TestLook.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Stand-in for docker: records its working folder and arguments (one line per
// call, fields separated by 0x1f) and answers from files in the control folder
// named after the subcommand: <kind>.out, <kind>.err, <kind>.code, <kind>.sleep.
const QByteArray kDockerStandin = R"SH(PATH=/usr/bin:/bin
ctl="$QEL_STANDIN_CTL"
line="$(pwd -P)"
for a in "$@"; do line+=$'\037'"$a"; done
printf '%s\n' "$line" >> "$ctl/docker.log"
kind=other
for a in "$@"; do
  case "$a" in ps|up|down|stop|restart|logs) kind="$a"; break;; esac
done
[ -f "$ctl/$kind.out" ] && cat "$ctl/$kind.out"
[ -f "$ctl/$kind.err" ] && cat "$ctl/$kind.err" >&2
if [ -f "$ctl/$kind.sleep" ]; then exec sleep "$(cat "$ctl/$kind.sleep")"; fi
code=0
[ -f "$ctl/$kind.code" ] && code=$(cat "$ctl/$kind.code")
exit "$code"
)SH";

// Stand-in for bash: records like the docker one, then runs the real shell.
const QByteArray kBashStandin = R"SH(PATH=/usr/bin:/bin
line="$(pwd -P)"
for a in "$@"; do line+=$'\037'"$a"; done
printf '%s\n' "$line" >> "$QEL_STANDIN_CTL/bash.log"
exec /bin/bash "$@"
)SH";

// Upper limit in milliseconds for one wait; the waits return as soon as their condition holds, so
// a large value costs time only on failure. It has to stay above the 5 s after which a silent poll
// is given up, or the timeout row of pollFailureShowsUnknown could not pass.
const int kLongWait = 15000;

struct Call
{
    // Written by "pwd -P", so symbolic links are already resolved; compare it with canonical(),
    // not with a raw path.
    QString folder;
    QStringList args;
};

// Expected markup of a status cell, spelled out here so that the tests do not depend on
// DockerStatus::cellHtml for their expectations. The text goes in as it is, so callers pass it
// already escaped. The two-argument arg() fills both places in one pass, so a percent sign in the
// text is not taken for a placeholder.
QString cell(const QString& text, const QString& colour)
{
    return QStringLiteral("<span style='color:%1;font-weight:bold'>%2</span>").arg(colour, text);
}

} // namespace

// The path fields are filled by init() and hold good only until cleanup() of the same test or data
// row.
class TestDockerPanel : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that each test or data row gets a new folder; resetting it deletes the
    // whole tree, logs and control files included.
    std::unique_ptr<QTemporaryDir> tmp;
    QString binDir;
    QString ctlDir;
    QString baseDir;
    // Lies one level below baseDir so that a compose file "above the working folder" still falls
    // inside the temporary folder.
    QString workDir;
    QString savedCwd;
    QByteArray savedPath;

    QString composeInWork() const { return workDir + QStringLiteral("/QEL_Docker/docker-compose.yml"); }

    void control(const QString& name, const QByteArray& content)
    {
        QVERIFY(TestFiles::write(ctlDir + QLatin1Char('/') + name, content));
    }

    // Turns a log into calls, oldest first. A line "/w<0x1f>compose<0x1f>down" gives folder "/w"
    // and args {compose, down}. Tests that expect no call at all rely on an absent log reading as
    // empty text. An argument holding a line break would be split into two calls.
    QList<Call> calls(const QString& logName) const
    {
        QList<Call> out;
        const QString text = QString::fromUtf8(TestFiles::read(ctlDir + QLatin1Char('/') + logName));
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringList fields = line.split(QChar(0x1f));
            Call c;
            // split() returns at least one field, so there is something to take; what remains
            // after the folder is the argument list.
            c.folder = fields.takeFirst();
            c.args = fields;
            out.append(c);
        }
        return out;
    }

    // Polls are the calls with "ps" as a whole argument; a path that merely contains those letters
    // does not count. The panel polls by timer and after commands, so a count of commands is
    // stable only when polls are left out.
    QList<Call> dockerCalls(bool polls) const
    {
        QList<Call> out;
        for (const Call& c : calls(QStringLiteral("docker.log"))) {
            if (c.args.contains(QStringLiteral("ps")) == polls)
                out.append(c);
        }
        return out;
    }

    // Resolves symbolic links as "pwd -P" does, which matters where the temporary folder is
    // reached through one. The result is empty for a path that does not exist, so the file or
    // folder must be there when this is called.
    static QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

    // Reads the view as plain text with one line break between paragraphs. As with the helpers
    // below, the panel's widgets must have been built; a panel constructed under a
    // FirstShowBuilder::Deferral has none until it is shown.
    static QString output(DockerPanel& p) { return p.findChild<QTextEdit*>(QStringLiteral("outputView"))->toPlainText(); }
    static QString status(DockerPanel& p) { return p.findChild<QLabel*>(QStringLiteral("statusLabel"))->text(); }
    // Finds the label by object name, "qel-web/status" for example; null when there is no such
    // label.
    static QLabel* statusCell(DockerPanel& p, const QString& id)
    {
        return p.findChild<QLabel*>(id + QStringLiteral("/status"));
    }
    // Looks for the object name first, because Start, Stop, Restart and Logs appear once per
    // service and only a name such as "qel-web/Stop" tells them apart. The visible text is the
    // second choice and takes the first match. click() runs the connected slots before returning,
    // so a test can check immediate effects on the next line.
    static void click(DockerPanel& p, const QString& nameOrText)
    {
        if (auto* b = p.findChild<QPushButton*>(nameOrText)) {
            b->click();
            return;
        }
        for (QPushButton* b : p.findChildren<QPushButton*>()) {
            if (b->text() == nameOrText) {
                b->click();
                return;
            }
        }
        // Ends only this helper; the calling test is marked as failed but carries on.
        QFAIL(qPrintable(QStringLiteral("no button ") + nameOrText));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, but after the
    // _data function. That is why the data tables cannot use these paths and carry placeholders
    // instead.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        binDir = tmp->path() + QStringLiteral("/bin");
        ctlDir = tmp->path() + QStringLiteral("/ctl");
        baseDir = tmp->path() + QStringLiteral("/base");
        workDir = baseDir + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(ctlDir));
        QVERIFY(QDir().mkpath(workDir));
        QVERIFY(TestFiles::writeScript(binDir + QStringLiteral("/docker"), kDockerStandin));
        // Both values must be saved before the lines below overwrite them.
        savedPath = qgetenv("PATH");
        savedCwd = QDir::currentPath();
        // Only the stand-ins can be found: a real docker is never started.
        qputenv("PATH", binDir.toLocal8Bit());
        // Child processes inherit the environment, which is how the scripts learn where to log and
        // where to find their answers.
        qputenv("QEL_STANDIN_CTL", ctlDir.toLocal8Bit());
        // The panel looks for the compose file and the backup script from the current directory,
        // so this decides what it finds.
        QVERIFY(QDir::setCurrent(workDir));
    }

    // Qt Test runs this after a failed test too. The process leaves the temporary folder before
    // the folder is deleted, since some systems refuse to remove a directory in use as the current
    // one.
    void cleanup()
    {
        QDir::setCurrent(savedCwd);
        qputenv("PATH", savedPath);
        tmp.reset();
    }

    // --- reading of "compose ps" ---------------------------------------

    void parsePs_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected"); // "text|colour" for game, web, caddy

        // The two fixed results in "text|colour" form; any other state keeps docker's own text and
        // becomes grey.
        const QString run = QStringLiteral("RUNNING|#2d6a2d");
        const QString stop = QStringLiteral("STOPPED|#8b2020");
        // A service that docker does not list, here caddy, counts as stopped and not as unknown.
        QTest::newRow("up, exited, absent")
            << QByteArray("qel-game\tUp 3 hours (healthy)\nqel-web\tExited (0) 2 minutes ago\n")
            << QStringList{run, stop, stop};
        QTest::newRow("other state as it stands")
            << QByteArray("qel-caddy\tRestarting (1) 5 seconds ago\n")
            << QStringList{stop, stop, QStringLiteral("Restarting (1) 5 seconds ago|#888")};
        // "Up" is matched with its capital letter, so this line falls through to the grey case
        // with its text unchanged.
        QTest::newRow("lower-case up is not Up")
            << QByteArray("qel-web\tup 2 minutes\n") << QStringList{stop, QStringLiteral("up 2 minutes|#888"), stop};
        QTest::newRow("unknown service ignored")
            << QByteArray("qel-db\tExited (1)\nqel-web\tUp 1 hour\n") << QStringList{stop, run, stop};
        // Without a tab there is no service field, so the game line is dropped as a whole and game
        // reads STOPPED although the text says Up.
        QTest::newRow("line without tab skipped")
            << QByteArray("qel-game Up 3 hours\nqel-web\tUp 1 hour\n") << QStringList{stop, run, stop};
        // Both fields are trimmed, the carriage return of a Windows line end included. Exit code
        // 137 gives the same cell as 0: the number does not matter.
        QTest::newRow("blanks trimmed")
            << QByteArray("  qel-game \t  Up 1 second  \r\n qel-caddy\t Exited (137) now\n")
            << QStringList{run, stop, stop};
        // The first line alone would give RUNNING; the second replaces it.
        QTest::newRow("later line wins")
            << QByteArray("qel-web\tUp 4 minutes\nqel-web\tExited (2) 1 second ago\n") << QStringList{stop, stop, stop};
        QTest::newRow("service ids are case-sensitive")
            << QByteArray("QEL-GAME\tUp 1 minute\n") << QStringList{stop, stop, stop};
        QTest::newRow("extra fields ignored")
            << QByteArray("qel-caddy\tUp 9 days\tignored\n") << QStringList{stop, stop, run};
        // A listed service with an empty state differs from an absent one: it gets an empty grey
        // cell and not STOPPED.
        QTest::newRow("empty state") << QByteArray("qel-game\t\n") << QStringList{QStringLiteral("|#888"), stop, stop};
        QTest::newRow("no output") << QByteArray() << QStringList{stop, stop, stop};
    }

    // Joins each cell into "text|colour" and compares it with the column of the same position, so
    // ids must keep the order game, web, caddy.
    void parsePs()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, expected);
        const QHash<QString, DockerStatus::Cell> cells = DockerStatus::parsePs(output);
        // Three cells in every row: missing services are filled in, and unknown ones such as
        // qel-db add none.
        QCOMPARE(cells.size(), 3);
        const QStringList ids{QStringLiteral("qel-game"), QStringLiteral("qel-web"), QStringLiteral("qel-caddy")};
        for (int i = 0; i < ids.size(); ++i) {
            const DockerStatus::Cell c = cells.value(ids.at(i));
            QCOMPARE(c.text + QLatin1Char('|') + c.colour, expected.at(i));
        }
    }

    // A status text may contain markup characters. They have to reach the label escaped, so that
    // "a<b>" is displayed as typed and not taken for a tag.
    void cellHtmlShowsTextVerbatim()
    {
        QCOMPARE(DockerStatus::cellHtml(QStringLiteral("RUNNING"), QStringLiteral("#2d6a2d")),
                 cell(QStringLiteral("RUNNING"), QStringLiteral("#2d6a2d")));
        QCOMPARE(DockerStatus::cellHtml(QStringLiteral("a<b> & c"), QStringLiteral("#888")),
                 cell(QStringLiteral("a&lt;b&gt; &amp; c"), QStringLiteral("#888")));
    }

    // --- the poll through the page -------------------------------------

    void firstPollAndCells()
    {
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("ps.out"), "qel-game\tUp 3 hours (healthy)\nqel-web\tExited (0) 2 minutes ago\n");
        DockerPanel panel;
        // No event has been processed since construction, so the poll cannot have answered yet and
        // the cells still hold their initial text. These two checks must stay ahead of the first
        // wait.
        QCOMPARE(statusCell(panel, QStringLiteral("qel-game"))->text(), QStringLiteral("..."));
        QCOMPARE(status(panel), QStringLiteral("Pronto"));

        // The first poll comes by itself shortly after construction.
        QTRY_COMPARE_WITH_TIMEOUT(statusCell(panel, QStringLiteral("qel-game"))->text(),
                                  cell(QStringLiteral("RUNNING"), QStringLiteral("#2d6a2d")), kLongWait);
        // Also guards the first() below, which needs a list that is not empty.
        QVERIFY(!dockerCalls(true).isEmpty());
        QCOMPARE(statusCell(panel, QStringLiteral("qel-web"))->text(),
                 cell(QStringLiteral("STOPPED"), QStringLiteral("#8b2020")));
        // ps.out has no caddy line, so this is the absent-means-stopped rule seen through the
        // page.
        QCOMPARE(statusCell(panel, QStringLiteral("qel-caddy"))->text(),
                 cell(QStringLiteral("STOPPED"), QStringLiteral("#8b2020")));
        QVERIFY(statusCell(panel, QStringLiteral("qel-game"))->toolTip().isEmpty());

        const Call poll = dockerCalls(true).first();
        // The first check ties the panel to psArguments(); the second spells the arguments out, so
        // a change inside psArguments() does not go unnoticed.
        QCOMPARE(poll.args, DockerStatus::psArguments(composeInWork()));
        QCOMPARE(poll.args,
                 (QStringList{QStringLiteral("compose"), QStringLiteral("-f"), composeInWork(), QStringLiteral("ps"),
                              QStringLiteral("--format"), QStringLiteral("{{.Service}}\t{{.Status}}")}));
        QCOMPARE(poll.folder, canonical(workDir + QStringLiteral("/QEL_Docker")));
        // Opening the page must only ask for states, not start or stop anything.
        QVERIFY(dockerCalls(false).isEmpty());
    }

    // In the main window the page builds its widgets when first shown; the
    // poll runs from the start all the same, and the page, once built, shows
    // what it found, tooltips included.
    void pollBeforeFirstShowShownOnceBuilt_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("tip");
        QTest::newRow("answered") << QByteArray() << cell(QStringLiteral("RUNNING"), QStringLiteral("#2d6a2d"))
                                  << QString();
        // ps.out still lists game as Up in this row; the exit code alone turns the answer into
        // "unknown".
        QTest::newRow("failed") << QByteArray("1") << cell(QStringLiteral("? (desconhecido)"), QStringLiteral("#888"))
                                << QStringLiteral("codigo 1: Cannot connect to the daemon");
    }

    // Builds the panel with its widgets deferred, lets one poll finish unseen, then shows the
    // panel and expects the result at once.
    void pollBeforeFirstShowShownOnceBuilt()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, game);
        QFETCH(QString, tip);
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("ps.out"), "qel-game\tUp 3 hours (healthy)\nqel-web\tExited (0) 2 minutes ago\n");
        // Written for both rows: when the poll succeeds, error text from docker must not end up in
        // the tooltip.
        control(QStringLiteral("ps.err"), "Cannot connect to the daemon\n");
        if (!code.isEmpty())
            control(QStringLiteral("ps.code"), code);

        // The deferral is kept alive around the construction alone, so the panel is the only thing
        // it affects. It sits in an optional so that it can be ended before the end of the
        // function.
        std::optional<FirstShowBuilder::Deferral> deferral;
        deferral.emplace();
        DockerPanel panel;
        deferral.reset();
        QVERIFY(panel.findChildren<QWidget*>().isEmpty());
        // The poll's process goes once its answer is taken.
        QTRY_VERIFY_WITH_TIMEOUT(!dockerCalls(true).isEmpty(), kLongWait);
        // While a poll runs the panel owns a second QProcess; a count of one means the poll is
        // over. The wait for a logged poll has to come first, because the count could also be one
        // before the poll starts.
        QTRY_COMPARE_WITH_TIMEOUT(panel.findChildren<QProcess*>().size(), 1, kLongWait);
        // Taking the answer must not build the widgets early.
        QVERIFY(panel.findChildren<QWidget*>().isEmpty());

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Compared without waiting: the cells have to show the stored answer as soon as they
        // exist, not after a further poll.
        QCOMPARE(statusCell(panel, QStringLiteral("qel-game"))->text(), game);
        // contains() is true for an empty tip whatever the tooltip holds, so this line is the one
        // that demands an empty tooltip in the "answered" row.
        QCOMPARE(statusCell(panel, QStringLiteral("qel-game"))->toolTip().isEmpty(), tip.isEmpty());
        QVERIFY2(statusCell(panel, QStringLiteral("qel-game"))->toolTip().contains(tip),
                 qPrintable(statusCell(panel, QStringLiteral("qel-game"))->toolTip()));
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        // A failed poll is told in the cells and tooltips only, not in the output view or the
        // status line.
        QVERIFY(output(panel).isEmpty());
    }

    // With no compose file the panel answers within the click itself, so the checks follow
    // directly without waiting.
    void noComposeFile()
    {
        DockerPanel panel;
        click(panel, QStringLiteral("Atualizar"));
        for (const QString& id : {QStringLiteral("qel-game"), QStringLiteral("qel-web"), QStringLiteral("qel-caddy")})
            QCOMPARE(statusCell(panel, id)->text(), cell(QStringLiteral("? (sem compose)"), QStringLiteral("#888")));

        const QStringList actions{QStringLiteral("qel-web/Start"),   QStringLiteral("qel-game/Stop"),
                                  QStringLiteral("qel-caddy/Restart"), QStringLiteral("qel-web/Logs"),
                                  QStringLiteral("Compose Up"),       QStringLiteral("Compose Down")};
        for (const QString& action : actions) {
            // Messages pile up in the view, so finding the text proves nothing after the first
            // action. Counting does: the third click, for instance, must take it from 2 to 3.
            const int before = output(panel).count(QStringLiteral("[!] compose nao encontrado"));
            click(panel, action);
            QCOMPARE(output(panel).count(QStringLiteral("[!] compose nao encontrado")), before + 1);
            QCOMPARE(status(panel), QStringLiteral("Pronto"));
        }
        // Gives the poll that starts by itself after construction, or a late command, time to show
        // up in the log before it is checked to be empty.
        QTest::qWait(700);
        QVERIFY(calls(QStringLiteral("docker.log")).isEmpty());
    }

    // --- finding the compose file ----------------------------------------

    void composeSearch_data()
    {
        QTest::addColumn<QString>("field");     // %T = temporary folder, %W = working folder
        QTest::addColumn<QStringList>("files"); // compose files to create
        QTest::addColumn<QString>("expected");  // the -f argument

        // Placeholders, because the temporary folder does not exist yet when this table is filled;
        // composeSearch() expands them.
        const QString inWork = QStringLiteral("%W/QEL_Docker/docker-compose.yml");
        const QString elsewhere = QStringLiteral("%T/elsewhere/stack.yml");
        // Both files exist, so only the order of preference can decide.
        QTest::newRow("field wins") << elsewhere << QStringList{elsewhere, inWork} << elsewhere;
        QTest::newRow("field trimmed") << QStringLiteral("  %T/elsewhere/stack.yml  ") << QStringList{elsewhere, inWork}
                                       << elsewhere;
        // Only the file in the working folder is created, so the path in the field leads nowhere
        // and the search goes on.
        QTest::newRow("missing field falls back")
            << QStringLiteral("%T/nada/docker-compose.yml") << QStringList{inWork} << inWork;
        QTest::newRow("working folder") << QString() << QStringList{inWork} << inWork;
        // The file lies in base/QEL_Docker. The ".." has to stay in the -f argument, because the
        // path is passed on as it was composed.
        QTest::newRow("folder above, not resolved")
            << QString() << QStringList{QStringLiteral("%W/../QEL_Docker/docker-compose.yml")}
            << QStringLiteral("%W/../QEL_Docker/docker-compose.yml");
    }

    void composeSearch()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        // Takes its argument by value because replace() changes the string in place.
        const auto expand = [this](QString s) {
            return s.replace(QStringLiteral("%T"), tmp->path()).replace(QStringLiteral("%W"), QDir::currentPath());
        };
        for (const QString& f : files)
            QVERIFY(TestFiles::write(expand(f), "services: {}\n"));
        const QString file = expand(expected);

        DockerPanel panel;
        panel.findChild<QLineEdit*>(QStringLiteral("composePathEdit"))->setText(expand(field));
        click(panel, QStringLiteral("Compose Down"));
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral("[OK] Compose down...")), kLongWait);
        // "[!]" marks the message that no compose file was found.
        QVERIFY(!output(panel).contains(QStringLiteral("[!]")));

        const QList<Call> cmds = dockerCalls(false);
        QCOMPARE(cmds.size(), 1);
        QCOMPARE(cmds.first().args, (QStringList{QStringLiteral("compose"), QStringLiteral("-f"), file,
                                                 QStringLiteral("down")}));
        // docker runs in the folder of the compose file. For the "folder above" row the argument
        // keeps "work/../QEL_Docker" while the folder logged is the resolved base/QEL_Docker.
        QCOMPARE(cmds.first().folder, canonical(QFileInfo(file).absolutePath()));
    }

    // --- the commands ------------------------------------------------------

    void commands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("args"); // after "compose"; F = the compose file
        QTest::addColumn<QString>("label");

        // Stands for the compose path, which is unknown until init() has run. It is at index 1 in
        // every row, and commands() relies on that.
        const QString F = QStringLiteral("F");
        // Starting game needs "--profile game" ahead of the subcommand and has a shorter label
        // without "qel-"; web and caddy need no profile.
        QTest::newRow("start game") << QStringLiteral("qel-game/Start")
                                    << QStringList{QStringLiteral("-f"), F, QStringLiteral("--profile"),
                                                   QStringLiteral("game"), QStringLiteral("up"), QStringLiteral("-d"),
                                                   QStringLiteral("qel-game")}
                                    << QStringLiteral("Iniciando game...");
        QTest::newRow("start web") << QStringLiteral("qel-web/Start")
                                   << QStringList{QStringLiteral("-f"), F, QStringLiteral("up"), QStringLiteral("-d"),
                                                  QStringLiteral("qel-web")}
                                   << QStringLiteral("Iniciando qel-web...");
        QTest::newRow("start caddy") << QStringLiteral("qel-caddy/Start")
                                     << QStringList{QStringLiteral("-f"), F, QStringLiteral("up"), QStringLiteral("-d"),
                                                    QStringLiteral("qel-caddy")}
                                     << QStringLiteral("Iniciando qel-caddy...");
        // Stop and restart name the service directly and take no profile, even for game.
        QTest::newRow("stop game") << QStringLiteral("qel-game/Stop")
                                   << QStringList{QStringLiteral("-f"), F, QStringLiteral("stop"),
                                                  QStringLiteral("qel-game")}
                                   << QStringLiteral("Parando qel-game...");
        QTest::newRow("restart game") << QStringLiteral("qel-game/Restart")
                                      << QStringList{QStringLiteral("-f"), F, QStringLiteral("restart"),
                                                     QStringLiteral("qel-game")}
                                      << QStringLiteral("Reiniciando qel-game...");
        QTest::newRow("logs caddy") << QStringLiteral("qel-caddy/Logs")
                                    << QStringList{QStringLiteral("-f"), F, QStringLiteral("logs"),
                                                   QStringLiteral("--tail"), QStringLiteral("80"),
                                                   QStringLiteral("qel-caddy")}
                                    << QStringLiteral("Logs de qel-caddy");
        // No service name at the end, so the whole stack is started, with the game profile
        // included.
        QTest::newRow("compose up") << QStringLiteral("Compose Up")
                                    << QStringList{QStringLiteral("-f"), F, QStringLiteral("--profile"),
                                                   QStringLiteral("game"), QStringLiteral("up"), QStringLiteral("-d")}
                                    << QStringLiteral("Compose up (game profile)...");
        QTest::newRow("compose down") << QStringLiteral("Compose Down")
                                      << QStringList{QStringLiteral("-f"), F, QStringLiteral("down")}
                                      << QStringLiteral("Compose down...");
    }

    void commands()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, args);
        QFETCH(QString, label);
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        // Must come before the prepend, which moves the placeholder from index 1 to index 2.
        args.replace(1, composeInWork());
        args.prepend(QStringLiteral("compose"));

        DockerPanel panel;
        click(panel, button);
        // The label is set during the click, before any event is processed.
        QCOMPARE(status(panel), label);
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral("[OK] ") + label), kLongWait);
        // Compared without waiting: the status line must already be reset once the result line is
        // visible.
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        QVERIFY(output(panel).contains(QStringLiteral("\n=== ") + label + QStringLiteral(" ===\n")));

        const QList<Call> cmds = dockerCalls(false);
        // One click starts exactly one docker command; polls are not in this list.
        QCOMPARE(cmds.size(), 1);
        QCOMPARE(cmds.first().args, args);
        QCOMPARE(cmds.first().folder, canonical(workDir + QStringLiteral("/QEL_Docker")));

        // A poll follows the end of the command.
        const int polls = dockerCalls(true).size();
        // The polls are counted after the result has appeared, so those made earlier do not
        // satisfy the wait.
        QTRY_VERIFY_WITH_TIMEOUT(dockerCalls(true).size() > polls, kLongWait);
    }

    // The exit code set here, 3, must come back in the result line, and the error output must be
    // shown with its tags readable as text.
    void failingCommandShowsCodeAndErrors()
    {
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("stop.code"), "3");
        control(QStringLiteral("stop.err"), "no such service: <b>qel-web</b>\n");
        DockerPanel panel;
        click(panel, QStringLiteral("qel-web/Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral("[ERRO cod 3] Parando qel-web...")), kLongWait);
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        QVERIFY(!output(panel).contains(QStringLiteral("[OK]")));
        QVERIFY(output(panel).contains(QStringLiteral("no such service: <b>qel-web</b>")));
    }

    // Logs come from outside and may look like HTML. Inserted as markup, the double blanks would
    // collapse, "&amp;" would turn into "&" and the image and link would become real elements. The
    // leading blanks and trailing line breaks are left out of the expected text, so this test does
    // not settle what happens to them.
    void commandOutputIsPlainText()
    {
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("logs.out"),
                "  qel-web  | <b>bold</b> <img src='x.png'> &amp; <a href='http://x'>link</a>\nqel-web  | second\n\n");
        DockerPanel panel;
        click(panel, QStringLiteral("qel-web/Logs"));
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral("[OK] Logs de qel-web")), kLongWait);
        const QString text = output(panel);
        QVERIFY2(text.contains(QStringLiteral(
                     "qel-web  | <b>bold</b> <img src='x.png'> &amp; <a href='http://x'>link</a>\nqel-web  | second")),
                 qPrintable(text));
        // Escaped text appears here as "&lt;img", so a literal "<img" could only be a real image
        // element; the same goes for the link.
        const QString html = panel.findChild<QTextEdit*>(QStringLiteral("outputView"))->toHtml();
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("<a ")));
    }

    void blankOutputIsAnEmptyParagraph_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("between"); // text between the header line and the result line
        // Three line breaks leave two empty lines between header and result; with no output at
        // all, two breaks leave one.
        QTest::newRow("blanks only") << QByteArray("   \n\t\n") << QStringLiteral("\n\n\n");
        QTest::newRow("nothing") << QByteArray() << QStringLiteral("\n\n");
    }

    void blankOutputIsAnEmptyParagraph()
    {
        QFETCH(QByteArray, out);
        QFETCH(QString, between);
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("logs.out"), out);
        DockerPanel panel;
        click(panel, QStringLiteral("qel-web/Logs"));
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral("[OK] Logs de qel-web")), kLongWait);
        // Compares the whole view, so any additional blank line or message fails the test. The
        // text starts with an empty line and has no line break at its end.
        QCOMPARE(output(panel), QStringLiteral("\n=== Logs de qel-web ===") + between + QStringLiteral("[OK] Logs de qel-web"));
    }

    // A command started while another runs: the killed one keeps its own
    // label, the status line belongs to the new one until it ends.
    void replacingARunningCommand()
    {
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("logs.out"), "log-line\n");
        control(QStringLiteral("logs.sleep"), "30");
        // Keeps the new command running long enough for its status line to be sampled below.
        control(QStringLiteral("stop.sleep"), "1");
        DockerPanel panel;
        click(panel, QStringLiteral("qel-web/Logs"));
        // Seeing the output proves that the first command is running and has been read from before
        // it is replaced.
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral("log-line")), kLongWait);
        QCOMPARE(status(panel), QStringLiteral("Logs de qel-web"));

        click(panel, QStringLiteral("qel-caddy/Stop"));
        QTRY_COMPARE_WITH_TIMEOUT(status(panel), QStringLiteral("Parando qel-caddy..."), kLongWait);
        const QString afterKill = output(panel);
        QVERIFY2(afterKill.contains(QStringLiteral("[INTERROMPIDO] Logs de qel-web")), qPrintable(afterKill));
        // The old command is closed off in the view before the header of the new one is written.
        QVERIFY(afterKill.indexOf(QStringLiteral("[INTERROMPIDO] Logs de qel-web"))
                < afterKill.indexOf(QStringLiteral("=== Parando qel-caddy... ===")));
        // Until the new command's result arrives, the status line is its own.
        QStringList shownMeanwhile;
        // The condition is called again and again while events are processed, and each call before
        // the result takes one sample of the status line. The result is checked first, so the
        // "Pronto" that follows it is not sampled.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (output(panel).contains(QStringLiteral("[OK] Parando qel-caddy...")))
                    return true;
                shownMeanwhile << status(panel);
                return false;
            },
            kLongWait));
        // Without a sample the comparison below would say nothing about the time in between.
        QVERIFY(!shownMeanwhile.isEmpty());
        shownMeanwhile.removeDuplicates();
        // A late "Pronto" or old label from the killed command would appear as a second entry.
        QCOMPARE(shownMeanwhile, QStringList{QStringLiteral("Parando qel-caddy...")});
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        const QString text = output(panel);
        // A third occurrence would mean that the killed command was reported under the new label.
        QCOMPARE(text.count(QStringLiteral("Parando qel-caddy...")), 2); // header and result only
        // The kill is reported as an interruption only, neither as an error code nor as success.
        QVERIFY(!text.contains(QStringLiteral("[ERRO cod")));
        QVERIFY(!text.contains(QStringLiteral("[OK] Logs de qel-web")));
        QCOMPARE(dockerCalls(false).size(), 2);
    }

    // --- outside programs that cannot be started ---------------------------

    void dockerCannotStart()
    {
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        // PATH holds nothing but this folder, so from here on docker cannot be found. The compose
        // file exists, so the panel gets as far as trying to start it.
        QVERIFY(QFile::remove(binDir + QStringLiteral("/docker")));
        DockerPanel panel;
        click(panel, QStringLiteral("Compose Up"));
        QTRY_VERIFY_WITH_TIMEOUT(
            output(panel).contains(QStringLiteral("[ERRO] Compose up (game profile)...: nao foi possivel iniciar docker")),
            kLongWait);
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        QVERIFY(!output(panel).contains(QStringLiteral("[OK]")));

        // The same failure during a poll is told through the cells and their tooltips.
        click(panel, QStringLiteral("Atualizar"));
        for (const QString& id : {QStringLiteral("qel-game"), QStringLiteral("qel-web"), QStringLiteral("qel-caddy")}) {
            QTRY_COMPARE_WITH_TIMEOUT(statusCell(panel, id)->text(),
                                      cell(QStringLiteral("? (desconhecido)"), QStringLiteral("#888")), kLongWait);
            QVERIFY(statusCell(panel, id)->toolTip().contains(QStringLiteral("Nao foi possivel iniciar docker")));
        }
    }

    // The script exists, so the panel gets past its search and fails only at starting bash, which
    // is not on the PATH set by init().
    void bashCannotStart()
    {
        QVERIFY(TestFiles::write(workDir + QStringLiteral("/scripts/backup-runtime.sh"), "exit 0\n"));
        DockerPanel panel;
        click(panel, QStringLiteral("Backup contas"));
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(QStringLiteral(
                                     "[ERRO] Backup runtime (contas/configs): nao foi possivel iniciar bash")),
                                 kLongWait);
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        QVERIFY(!output(panel).contains(QStringLiteral("[OK]")));
    }

    // --- polls that fail ---------------------------------------------------

    void pollFailureShowsUnknown_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("sleep");
        QTest::addColumn<QString>("reason");
        QTest::newRow("non-zero exit") << QByteArray("1") << QByteArray()
                                       << QStringLiteral("codigo 1: Cannot connect to the daemon");
        // 30 s is well beyond both the 5 s limit and kLongWait, so the cells can change only
        // because the poll is given up.
        QTest::newRow("no answer in 5 s") << QByteArray() << QByteArray("30")
                                          << QStringLiteral("nao respondeu em 5 s");
    }

    void pollFailureShowsUnknown()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, sleep);
        QFETCH(QString, reason);
        QVERIFY(TestFiles::write(composeInWork(), "services: {}\n"));
        control(QStringLiteral("ps.out"), "qel-game\tUp 3 hours\n");
        control(QStringLiteral("ps.err"), "Cannot connect to the daemon\n");
        if (!code.isEmpty())
            control(QStringLiteral("ps.code"), code);
        if (!sleep.isEmpty())
            control(QStringLiteral("ps.sleep"), sleep);

        DockerPanel panel;
        // The window goes on while docker keeps it waiting.
        QElapsedTimer pulse;
        pulse.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        // Records the longest gap between two ticks. The timer fires only while the event loop
        // runs, so ticks at 20, 40 and then 5040 ms would give 5000 and reveal a blocking wait.
        // The lambda uses locals by reference; they are declared before the ticker and so outlive
        // it.
        connect(&ticker, &QTimer::timeout, this, [&] {
            longest = qMax(longest, pulse.elapsed() - last);
            last = pulse.elapsed();
        });
        ticker.start(20);
        click(panel, QStringLiteral("Atualizar"));
        for (const QString& id : {QStringLiteral("qel-game"), QStringLiteral("qel-web"), QStringLiteral("qel-caddy")}) {
            QTRY_COMPARE_WITH_TIMEOUT(statusCell(panel, id)->text(),
                                      cell(QStringLiteral("? (desconhecido)"), QStringLiteral("#888")), kLongWait);
            QVERIFY2(statusCell(panel, id)->toolTip().contains(reason), qPrintable(statusCell(panel, id)->toolTip()));
        }
        ticker.stop();
        // About half of the 5 s limit: a poll that blocked the window until it timed out would go
        // over it, while a slow machine has ample room above the 20 ms tick.
        QVERIFY2(longest < 2500, qPrintable(QString::number(longest)));

        // Once docker answers again the cells and their tooltips are back.
        QFile::remove(ctlDir + QStringLiteral("/ps.code"));
        // Each row wrote only one of the two files, so one removal finds nothing and its result is
        // not checked.
        QFile::remove(ctlDir + QStringLiteral("/ps.sleep"));
        click(panel, QStringLiteral("Atualizar"));
        QTRY_COMPARE_WITH_TIMEOUT(statusCell(panel, QStringLiteral("qel-game"))->text(),
                                  cell(QStringLiteral("RUNNING"), QStringLiteral("#2d6a2d")), kLongWait);
        // ps.out lists only game, so web goes from unknown to stopped, not back to an earlier
        // text.
        QCOMPARE(statusCell(panel, QStringLiteral("qel-web"))->text(),
                 cell(QStringLiteral("STOPPED"), QStringLiteral("#8b2020")));
        // The reason for the failure must not outlive it.
        QVERIFY(statusCell(panel, QStringLiteral("qel-game"))->toolTip().isEmpty());
    }

    // --- backup script ---------------------------------------------------------

    void backup_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result");
        QTest::newRow("ok") << 0 << QStringLiteral("[OK] Backup runtime (contas/configs)");
        QTest::newRow("fails") << 4 << QStringLiteral("[ERRO cod 4] Backup runtime (contas/configs)");
    }

    void backup()
    {
        QFETCH(int, code);
        QFETCH(QString, result);
        QVERIFY(TestFiles::writeScript(binDir + QStringLiteral("/bash"), kBashStandin));
        // The script prints its own folder, which shows where it ran, and ends with the code of
        // the row, "exit 4" for example.
        QVERIFY(TestFiles::write(workDir + QStringLiteral("/scripts/backup-runtime.sh"),
                                 QStringLiteral("echo \"copiando contas de $(pwd -P)\"\nexit %1\n").arg(code).toUtf8()));
        // No compose file anywhere: the backup does not need one.
        DockerPanel panel;
        QSignalSpy spy(&panel, &DockerPanel::statusMessage);
        click(panel, QStringLiteral("Backup contas"));
        QCOMPARE(status(panel), QStringLiteral("Backup runtime (contas/configs)"));
        QTRY_VERIFY_WITH_TIMEOUT(output(panel).contains(result), kLongWait);
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        const QString text = output(panel);
        // The header has a shorter text than the status line and the result line, which add
        // "(contas/configs)".
        QVERIFY(text.contains(QStringLiteral("\n=== Backup runtime ===\n")));
        QVERIFY(text.contains(QStringLiteral("copiando contas de ") + canonical(workDir)));
        // The signal is not sent for a backup that ran, not even one that ended with code 4;
        // backupScriptNotFound has the case where it is.
        QCOMPARE(spy.count(), 0);

        const QList<Call> runs = calls(QStringLiteral("bash.log"));
        QCOMPARE(runs.size(), 1);
        // The script's full path is the only argument. It is built on the current directory,
        // whereas the logged folder on the next line is the resolved one.
        QCOMPARE(runs.first().args, QStringList{QDir::currentPath() + QStringLiteral("/scripts/backup-runtime.sh")});
        QCOMPARE(runs.first().folder, canonical(workDir));
        QVERIFY(dockerCalls(false).isEmpty());
    }

    // Fault: in the dark mode the service buttons were near-white text on
    // light grey and the compose field light text on white.
    void readableInBothModes_data()
    {
        QTest::addColumn<int>("mode");
        // The mode travels through the table as an int and is cast back in the test.
        QTest::newRow("dark") << int(QelTheme::Dark);
        QTest::newRow("light") << int(QelTheme::Light);
    }

    void readableInBothModes()
    {
        QFETCH(int, mode);
        // Applied before the panel is built, so that the widgets start out with the theme under
        // test.
        QelTheme::apply(*qApp, static_cast<QelTheme::Mode>(mode));
        DockerPanel panel;
        panel.resize(1000, 600);
        panel.show();
        // The colours are measured on the widgets as drawn, so the window has to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QList<QWidget*> plain;
        plain << panel.findChild<QLineEdit*>(QStringLiteral("composePathEdit"));
        for (const char* text : {"Atualizar", "Start", "Stop", "Restart", "Logs"}) {
            for (QPushButton* b : panel.findChildren<QPushButton*>()) {
                if (b->text() == QLatin1String(text))
                    plain << b;
            }
        }
        // One field, one refresh button and four buttons for each of three services make 14. A
        // missing or renamed button fails here and does not slip through unmeasured.
        QCOMPARE(plain.size(), 1 + 1 + 4 * 3);
        for (QWidget* w : plain) {
            const bool field = qobject_cast<QLineEdit*>(w) != nullptr;
            // Six pixels from the right edge at half height: inside the border and normally clear
            // of the text, so it gives the background. The text colour comes from the palette, as
            // drawn letters have blended edges.
            const QColor ground = TestLook::pixel(w, QPoint(w->width() - 6, w->height() / 2));
            const QColor text = w->palette().color(field ? QPalette::Text : QPalette::ButtonText);
            QVERIFY2(TestLook::contrast(text, ground) >= 4.5, qPrintable(w->objectName()));
            // Contrast alone would accept a light widget in dark mode. The background must be
            // dark, below 0.2, in dark mode and must not be so in light mode.
            QCOMPARE(TestLook::luminance(ground) < 0.2, mode == QelTheme::Dark);
        }
        // The style sheet belongs to the application and not to the panel, so it would carry over
        // into the tests that follow.
        qApp->setStyleSheet(QString());
    }

    void backupScriptNotFound()
    {
        const QString appDir = QCoreApplication::applicationDirPath();
        // These places lie outside the temporary folder, so the test cannot clear them; with a
        // script there, "not found" cannot be brought about.
        if (QFileInfo::exists(appDir + QStringLiteral("/../scripts/backup-runtime.sh"))
            || QFileInfo::exists(appDir + QStringLiteral("/../../scripts/backup-runtime.sh")))
            QSKIP("a backup script lies next to the test binary");
        // Put in place so that a bash started by mistake would be logged; without it an empty log
        // would prove nothing.
        QVERIFY(TestFiles::writeScript(binDir + QStringLiteral("/bash"), kBashStandin));
        DockerPanel panel;
        QSignalSpy spy(&panel, &DockerPanel::statusMessage);
        click(panel, QStringLiteral("Backup contas"));
        QVERIFY(output(panel).contains(QStringLiteral("[!] scripts/backup-runtime.sh nao encontrado")));
        // Also makes sure that the first() on the next line has an entry to read.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Backup: script nao encontrado"));
        QCOMPARE(status(panel), QStringLiteral("Pronto"));
        // A process started by mistake would need a moment to write its log line.
        QTest::qWait(300);
        QVERIFY(calls(QStringLiteral("bash.log")).isEmpty());
    }
};

// Q_OBJECT is used in a .cpp file here, so the code that moc generates has to be included at the
// end, after the class is complete.
QEL_TEST_MAIN(TestDockerPanel)
#include "tst_DockerPanel.moc"
