#include "TestMain.h"

#include "ClientPanel.h"
#include "DockerStatus.h"
#include "TestFiles.h"
#include "TestLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The demo release's stand-ins for outside programs, as the pages use them:
// the docker stand-in answers the docker page's commands in the format the
// page reads, and the client runs and stops under the demo's wine.
namespace {

const QString kStandins = QStringLiteral(QEL_STANDINS_DIR);

struct Run
{
    // Stays -1 when the process fails to start or does not finish in time, so a comparison with 0
    // fails.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run runDocker(const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // The script is handed to bash as an argument, so it needs no execute permission of its own.
    p.start(QStringLiteral("/bin/bash"), QStringList{kStandins + QStringLiteral("/docker")} + args);
    Run r;
    // On a timeout the function returns with empty output, and the destructor of p kills what
    // still runs.
    if (!p.waitForFinished(15000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// True once the process has ended (gone, or a zombie waiting to be reaped).
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a parenthesis, so the
    // last one is taken. In "812 (a b) Z 1" it is at index 8, and the state letter is two further
    // on, at 10.
    const int close = line.lastIndexOf(')');
    // A text without a parenthesis, such as an empty read, also counts as ended.
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Processes whose command line holds needle and whose process group is group.
QList<qint64> groupMembers(qint64 group, const QByteArray& needle)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QByteArray cmdline = TestFiles::read(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The kernel separates the arguments with null bytes; spaces let needle span several
        // arguments.
        cmdline.replace('\0', ' ');
        const QByteArray stat = TestFiles::read(QStringLiteral("/proc/%1/stat").arg(entry));
        const int close = stat.lastIndexOf(')');
        // Processes may end while the folder is being walked; an entry whose stat text has no
        // parenthesis is skipped.
        if (close < 0 || !cmdline.contains(needle))
            continue;
        // After the name come state, parent and process group, so index 2 is the group: "S 1 812"
        // gives 812.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group)
            found << pid;
    }
    return found;
}

class ProbeClient : public ClientPanel
{
public:
    using ClientPanel::ClientPanel;
};

} // namespace

class tst_DemoStandins : public QObject
{
    Q_OBJECT

private:
    // QFile::copy does not overwrite, so a second call with the same folder returns an empty path,
    // as a failed copy does.
    QString compose(const QTemporaryDir& dir)
    {
        const QString path = dir.filePath(QStringLiteral("QEL_Docker/docker-compose.yml"));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !QFile::copy(kStandins + "/docker-compose.yml", path))
            return QString();
        return path;
    }

    // Returns service name to shown text. A failed command gives an empty map, which no expected
    // table here equals.
    QHash<QString, QString> poll(const QString& file)
    {
        const QStringList psArgs = DockerStatus::psArguments(file);
        const Run r = runDocker(psArgs, QFileInfo(file).absolutePath());
        QHash<QString, QString> texts;
        if (r.code != 0)
            return texts;
        const QHash<QString, DockerStatus::Cell> cells = DockerStatus::parsePs(r.out);
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
            texts.insert(it.key(), it.value().text);
        return texts;
    }

private Q_SLOTS:
    void dockerAnswersThePage()
    {
        QTemporaryDir dir;
        const QString file = compose(dir);
        QVERIFY(!file.isEmpty());
        const QString folder = QFileInfo(file).absolutePath();
        using Cells = QHash<QString, QString>;
        const QString up = QStringLiteral("RUNNING");
        const QString down = QStringLiteral("STOPPED");

        QCOMPARE(poll(file), (Cells{{"qel-game", up}, {"qel-web", up}, {"qel-caddy", down}}));
        Run r = runDocker({"compose", "-f", file, "up", "-d", "qel-caddy"}, folder);
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains("qel-caddy"));
        r = runDocker({"compose", "-f", file, "stop", "qel-web"}, folder);
        QCOMPARE(r.code, 0);
        QCOMPARE(poll(file), (Cells{{"qel-game", up}, {"qel-web", down}, {"qel-caddy", up}}));
        r = runDocker({"compose", "-f", file, "logs", "--tail", "80", "qel-game"}, folder);
        QCOMPARE(r.code, 0);
        // Splitting gives one part more than there are line breaks, so more than 3 parts means at
        // least three breaks.
        QVERIFY(r.out.split('\n').size() > 3);

        r = runDocker({"compose", "-f", file, "down"}, folder);
        QCOMPARE(r.code, 0);
        QCOMPARE(poll(file), (Cells{{"qel-game", down}, {"qel-web", down}, {"qel-caddy", down}}));
        // Without the profile the game server stays down; with it, all run.
        r = runDocker({"compose", "-f", file, "up", "-d"}, folder);
        QCOMPARE(poll(file), (Cells{{"qel-game", down}, {"qel-web", up}, {"qel-caddy", up}}));
        // The profile arguments are options of compose itself, so they stand before the
        // subcommand.
        r = runDocker(QStringList{"compose", "-f", file} + DockerStatus::allProfileArguments() + QStringList{"up", "-d"},
                      folder);
        QCOMPARE(r.code, 0);
        QCOMPARE(poll(file), (Cells{{"qel-game", up}, {"qel-web", up}, {"qel-caddy", up}}));
        r = runDocker({"compose", "-f", file, "restart", "qel-web"}, folder);
        QCOMPARE(r.code, 0);

        // Errors end with a code that is not 0, as docker's do.
        QVERIFY(runDocker({"compose", "-f", file, "stop", "qel-outro"}, folder).code != 0);
        QVERIFY(runDocker({"compose", "-f", dir.filePath("nada.yml"), "ps"}, folder).code != 0);
        QVERIFY(runDocker({"ps"}, folder).code != 0);
    }

    void backupScriptWritesAnArchive()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("DataServer/account/B/BALTEN/Account.bin"), QByteArray(1808, '\0')));
        QVERIFY(TestFiles::write(dir.filePath("GameServer/serverip.txt"), "192.0.2.10 7514\n"));
        QVERIFY(QDir().mkpath(dir.filePath("scripts")));
        // The script runs from a scripts folder inside the temporary tree, and its archive is then
        // looked for in backups beside it.
        QVERIFY(QFile::copy(kStandins + "/backup-runtime.sh", dir.filePath("scripts/backup-runtime.sh")));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("bash"), {dir.filePath("scripts/backup-runtime.sh")});
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList archives = QDir(dir.filePath("backups")).entryList({"runtime-*.tar.gz"}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        QProcess list;
        list.start(QStringLiteral("tar"), {"-tzf", dir.filePath("backups/" + archives.first())});
        QVERIFY(list.waitForFinished(15000));
        const QByteArray names = list.readAllStandardOutput();
        // A search within the listing also accepts names that tar prints with a leading "./".
        QVERIFY(names.contains("DataServer/account/B/BALTEN/Account.bin"));
        QVERIFY(names.contains("GameServer/serverip.txt"));
    }

    // The demo's client under the demo's wine: it runs, reports, and "Parar"
    // ends it together with the helper the wine keeps beside it.
    void clientRunsAndStopsUnderDemoWine()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("QEL.exe"));
        QVERIFY(QFile::copy(kStandins + "/QEL.exe", exe));
        // Tab-separated fields with a Windows line end; the log line awaited below joins the last
        // two as address and port.
        QVERIFY(TestFiles::write(dir.filePath("Cliente/serverlist.txt"), "1\tMundo Demo\t192.0.2.10\t8281\r\n"));
        ProbeClient panel;
        panel.setWinePath(kStandins + QStringLiteral("/wine"));
        panel.setClientExe(exe);
        panel.startServer();
        QVERIFY(panel.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(TestLog::countContaining(panel.logWidget(), QStringLiteral("192.0.2.10:8281")) == 1,
                                 10000);
        // Read while the client still runs, as QProcess reports 0 afterwards. The search below
        // takes this id as the process group, so the client has to lead a group of its own.
        const qint64 group = panel.currentProcess()->processId();
        QList<qint64> helpers;
        // The assignment sits inside the condition, so the search is repeated until the helper
        // appears or the time is up.
        QTRY_VERIFY_WITH_TIMEOUT(!(helpers = groupMembers(group, "wineserver-demo")).isEmpty(), 10000);
        panel.stopServer();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isRunning(), 10000);
        QVERIFY(TestLog::countContaining(panel.logWidget(), QStringLiteral("encerrando o cliente")) == 1);
        // The helper is not a QProcess of this test, so its end is read from /proc.
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(helpers.first()), 4000);
    }
};

QEL_TEST_MAIN(tst_DemoStandins)
#include "tst_DemoStandins.moc"
