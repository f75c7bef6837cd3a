/*
 * Runs docker compose commands and a backup script from buttons, and shows their output and the
 * state of the services on one page. The command buttons lead to runCommand(), which keeps one
 * process at a time on the runner: a newer request kills the running command and is started from
 * its finish report. A second, short-lived process asks docker compose for the service states, on
 * a timer and after commands, and its answer goes through shownStatus to the labels. Results
 * arrive as signals, so only the destructor waits. The page may be built later than the panel, so
 * code that touches its widgets builds it first or checks for null.
 */
#include "DockerPanel.h"

#include "DockerStatus.h"
#include "FirstShowBuilder.h"
#include "QelTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A poll may last as long as the gap between two polls. A tick that comes while one is still
// running is remembered in pollAgain, so a slow daemon never gets two polls side by side.
const int kPollIntervalMs = 5000;
const int kFirstPollMs = 500;
const int kPollWaitMs = 5000;
const int kReplaceWaitMs = 1000;
const int kPollAfterCommandMs = 1000;

const char* const kUnknownText = "? (desconhecido)";
const char* const kBackupLabel = "Backup runtime (contas/configs)";

} // namespace

DockerPanel::DockerPanel(QWidget* parent)
    : QWidget(parent)
{
    runner = new QProcess(this);
    runner->setProcessChannelMode(QProcess::SeparateChannels);
    // Only the exit code is passed on; onProcessFinished() asks the runner itself whether the
    // process was killed or crashed.
    connect(runner, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus) { onProcessFinished(code); });
    connect(runner, &QProcess::readyReadStandardOutput, this, &DockerPanel::onReadOutput);
    connect(runner, &QProcess::readyReadStandardError, this, &DockerPanel::onReadOutput);
    connect(runner, &QProcess::errorOccurred, this, &DockerPanel::onRunnerError);

    // Built at once, or, in the main window, when first shown. The status
    // poll runs from the start either way; what it finds before the page is
    // built is shown once it is.
    firstShow = new FirstShowBuilder(this, [this] {
        // The labels must exist before the stored states are replayed, since showServiceStatus()
        // returns without drawing while its label is null.
        setupUI();
        for (auto it = shownStatus.constBegin(); it != shownStatus.constEnd(); ++it)
            showServiceStatus(it.key());
    });
    firstShow->buildUnlessDeferred();

    // Both wait timers are single-shot: one limits how long a killed command may take to end, the
    // other how long one poll may take. Only refreshTimer repeats.
    replaceTimer = new QTimer(this);
    replaceTimer->setSingleShot(true);
    replaceTimer->setInterval(kReplaceWaitMs);
    connect(replaceTimer, &QTimer::timeout, this, &DockerPanel::onReplaceTimeout);
    pollTimer = new QTimer(this);
    pollTimer->setSingleShot(true);
    pollTimer->setInterval(kPollWaitMs);
    connect(pollTimer, &QTimer::timeout, this, &DockerPanel::onPollTimeout);

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kPollIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, &DockerPanel::onRefresh);
    refreshTimer->start();
    QTimer::singleShot(kFirstPollMs, this, &DockerPanel::onRefresh);
}

DockerPanel::~DockerPanel()
{
    // The runner outlives this part of the object while the widget tree is
    // torn down; its last signals must not reach the panel any more.
    disconnect(runner, nullptr, this, nullptr);
    if (runner->state() != QProcess::NotRunning) {
        runner->kill();
        runner->waitForFinished(kReplaceWaitMs);
    }
    // The poll is cut off the same way as the runner. Each wait is limited to 1 s, so closing is
    // held up for about 2 s at worst.
    if (poll) {
        disconnect(poll, nullptr, this, nullptr);
        poll->kill();
        poll->waitForFinished(kReplaceWaitMs);
    }
}

void DockerPanel::setupUI()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Compose:"), this));
    composePathEdit = new QLineEdit(this);
    composePathEdit->setObjectName(QStringLiteral("composePathEdit"));
    composePathEdit->setPlaceholderText(QStringLiteral("caminho do docker-compose.yml (auto-detecta)"));
    composePathEdit->setMinimumWidth(400);
    top->addWidget(composePathEdit, 1);

    auto* refreshButton = new QPushButton(QStringLiteral("Atualizar"), this);
    connect(refreshButton, &QPushButton::clicked, this, &DockerPanel::onRefresh);
    top->addWidget(refreshButton);

    auto* upButton = new QPushButton(QStringLiteral("Compose Up"), this);
    upButton->setStyleSheet(QStringLiteral("background:#2d6a2d;color:#fff;padding:4px 12px;"));
    connect(upButton, &QPushButton::clicked, this, &DockerPanel::onComposeUp);
    top->addWidget(upButton);

    auto* downButton = new QPushButton(QStringLiteral("Compose Down"), this);
    downButton->setStyleSheet(QStringLiteral("background:#8b2020;color:#fff;padding:4px 12px;"));
    connect(downButton, &QPushButton::clicked, this, &DockerPanel::onComposeDown);
    top->addWidget(downButton);

    auto* backupButton = new QPushButton(QStringLiteral("Backup contas"), this);
    backupButton->setStyleSheet(QStringLiteral("background:#1a4a6a;color:#fff;padding:4px 12px;"));
    connect(backupButton, &QPushButton::clicked, this, &DockerPanel::onBackupRuntime);
    top->addWidget(backupButton);
    root->addLayout(top);

    auto* group = new QGroupBox(QStringLiteral("Servicos"), this);
    auto* grid = new QGridLayout(group);
    grid->setSpacing(6);
    const QList<DockerStatus::Service>& services = DockerStatus::services();
    // Rows take their label by position, while showServiceStatus() picks it by service id. The
    // list must therefore keep the order qel-game, qel-web, qel-caddy, or a state would appear in
    // another service's row. The bound of 3 in the loop matches this array and has to grow with
    // it.
    QLabel** cells[] = {&gameStatusLabel, &webStatusLabel, &caddyStatusLabel};
    for (int row = 0; row < services.size() && row < 3; ++row) {
        const QString id = services.at(row).id;
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(services.at(row).label), group), row, 0);

        auto* cell = new QLabel(QStringLiteral("..."), group);
        cell->setObjectName(id + QStringLiteral("/status"));
        cell->setMinimumWidth(80);
        grid->addWidget(cell, row, 1);
        *cells[row] = cell;

        // Texts and actions are paired by index, so both arrays must keep the same order. Button i
        // goes to column 2 + i, after the name and the state, which puts Logs in column 5.
        const QString texts[] = {QStringLiteral("Start"), QStringLiteral("Stop"), QStringLiteral("Restart"),
                                 QStringLiteral("Logs")};
        using Action = void (DockerPanel::*)(const QString&);
        const Action actions[] = {&DockerPanel::onStart, &DockerPanel::onStop, &DockerPanel::onRestart,
                                  &DockerPanel::onLogs};
        for (int i = 0; i < 4; ++i) {
            auto* button = new QPushButton(texts[i], group);
            button->setObjectName(id + QLatin1Char('/') + texts[i]);
            button->setStyleSheet(QStringLiteral("padding:2px 10px;"));
            const Action action = actions[i];
            // The action and the id are captured by value because both are locals of the loop and
            // are gone by the time the button is clicked.
            connect(button, &QPushButton::clicked, this, [this, action, id] { (this->*action)(id); });
            grid->addWidget(button, row, 2 + i);
        }
    }
    root->addWidget(group);

    outputView = new QTextEdit(this);
    outputView->setObjectName(QStringLiteral("outputView"));
    outputView->setReadOnly(true);
    outputView->setStyleSheet(
        QStringLiteral("background:#1a1a2e;color:#0f0;font-family:monospace;font-size:12px;"));
    outputView->setMinimumHeight(150);
    root->addWidget(outputView, 1);

    statusLabel = new QLabel(QStringLiteral("Pronto"), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    root->addWidget(statusLabel);
}

// Looks the file up afresh on each call, so one that appears or vanishes while the panel is open
// is noticed. A typed path wins only if it exists; otherwise the first existing candidate is
// taken, and an empty string means none was found.
QString DockerPanel::composePath() const
{
    // Nothing typed before the page is built.
    const QString typed = composePathEdit ? composePathEdit->text().trimmed() : QString();
    if (!typed.isEmpty() && QFileInfo::exists(typed))
        return typed;
    const QString candidates[] = {
        QDir::currentPath() + QStringLiteral("/QEL_Docker/docker-compose.yml"),
        QDir::currentPath() + QStringLiteral("/../QEL_Docker/docker-compose.yml"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../QEL_Docker/docker-compose.yml"),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

// Guards the compose actions: on true, *path holds an existing file; on false, the output view
// already says why and the caller just returns.
bool DockerPanel::requireCompose(QString* path)
{
    *path = composePath();
    if (!path->isEmpty())
        return true;
    appendText(QStringLiteral("[!] compose nao encontrado"));
    return false;
}

void DockerPanel::onStart(const QString& service)
{
    QString file;
    if (!requireCompose(&file))
        return;
    // A service in a compose profile is started with that profile named,
    // and the label names the profile ("Iniciando game...").
    const QStringList profile = DockerStatus::profileArguments(service);
    const QString shown = profile.isEmpty() ? service : profile.last();
    // Compose takes -f and the profile options before the subcommand, and -d and the service name
    // after it, so the three parts must be joined in this order.
    runCompose(QStringList{QStringLiteral("-f"), file} + profile
                   + QStringList{QStringLiteral("up"), QStringLiteral("-d"), service},
               QStringLiteral("Iniciando %1...").arg(shown));
}

void DockerPanel::onStop(const QString& service)
{
    QString file;
    if (!requireCompose(&file))
        return;
    runCompose({QStringLiteral("-f"), file, QStringLiteral("stop"), service},
               QStringLiteral("Parando %1...").arg(service));
}

// Compose restarts the existing container as it is. Changes made to the compose file take effect
// through up, not through restart.
void DockerPanel::onRestart(const QString& service)
{
    QString file;
    if (!requireCompose(&file))
        return;
    runCompose({QStringLiteral("-f"), file, QStringLiteral("restart"), service},
               QStringLiteral("Reiniciando %1...").arg(service));
}

void DockerPanel::onLogs(const QString& service)
{
    QString file;
    if (!requireCompose(&file))
        return;
    // Without a follow option the command prints at most the last 80 lines per container and ends
    // by itself, which frees the runner. The -f here stands before the subcommand and names the
    // compose file.
    runCompose({QStringLiteral("-f"), file, QStringLiteral("logs"), QStringLiteral("--tail"), QStringLiteral("80"),
                service},
               QStringLiteral("Logs de %1").arg(service));
}

// Names the profiles of all services, because compose leaves out a service with a profile unless
// that profile is enabled.
void DockerPanel::onComposeUp()
{
    QString file;
    if (!requireCompose(&file))
        return;
    runCompose(QStringList{QStringLiteral("-f"), file} + DockerStatus::allProfileArguments()
                   + QStringList{QStringLiteral("up"), QStringLiteral("-d")},
               QStringLiteral("Compose up (game profile)..."));
}

void DockerPanel::onComposeDown()
{
    QString file;
    if (!requireCompose(&file))
        return;
    // Unlike stop, down also removes the containers it stops. No volume option is given, so named
    // volumes are kept.
    runCompose({QStringLiteral("-f"), file, QStringLiteral("down")}, QStringLiteral("Compose down..."));
}

// Leaves out the word "compose" and the working folder; startCommand() adds both for the docker
// program. A stop of qel-web thus runs as docker compose -f FILE stop qel-web, in the folder of
// the compose file.
void DockerPanel::runCompose(const QList<QString>& args, const QString& label)
{
    Command command;
    command.program = QStringLiteral("docker");
    command.args = args;
    command.label = label;
    command.header = QStringLiteral("\n=== %1 ===\n").arg(label);
    runCommand(command);
}

void DockerPanel::onBackupRuntime()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        QDir::currentPath() + QStringLiteral("/scripts/backup-runtime.sh"),
        appDir + QStringLiteral("/../scripts/backup-runtime.sh"),
        appDir + QStringLiteral("/../../scripts/backup-runtime.sh"),
    };
    QString script;
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            script = candidate;
            break;
        }
    }
    if (script.isEmpty()) {
        appendText(QStringLiteral("[!] scripts/backup-runtime.sh nao encontrado"));
        emit statusMessage(QStringLiteral("Backup: script nao encontrado"));
        return;
    }

    Command command;
    command.program = QStringLiteral("bash");
    command.args = QStringList{script};
    // The script runs in the folder above its own: /srv/app/scripts/backup-runtime.sh is started
    // in /srv/app/scripts/.., which is /srv/app.
    command.folder = QFileInfo(script).absolutePath() + QStringLiteral("/..");
    command.label = QString::fromLatin1(kBackupLabel);
    command.header = QStringLiteral("\n=== Backup runtime ===\n");
    runCommand(command);
}

// The single way onto the runner. An idle runner starts the command at once; a busy one is killed,
// and onProcessFinished() calls this again with the waiting command.
void DockerPanel::runCommand(const Command& command)
{
    if (runner->state() == QProcess::NotRunning) {
        startCommand(command);
        return;
    }
    // The command being replaced ends first, so that its result line
    // carries its own label and the status line then belongs to the new
    // command; the window goes on meanwhile. Asked again before that, the
    // newest request wins.
    nextCommand = command;
    // The kill and its timer are already under way, and nextCommand has just been overwritten.
    // With A running, a click on B and then on C ends A, drops B without a line in the output, and
    // starts C.
    if (replacingCommand)
        return;
    replacingCommand = true;
    replaceTimer->start();
    runner->kill();
}

// Gives up on the waiting command. With replacingCommand cleared, a later end of the old process
// is reported as an ordinary one, and a new request may try the kill again.
void DockerPanel::onReplaceTimeout()
{
    if (!replacingCommand)
        return;
    // Killed, yet still running a second later: nothing new may start.
    replacingCommand = false;
    appendText(QStringLiteral("[ERRO] %1 ainda em execucao; %2 nao foi iniciado").arg(runningTask, nextCommand.label));
    nextCommand = Command();
}

// Expects an idle runner, which runCommand() has checked. The header goes out before the process
// starts, so it stands above the command's first output.
void DockerPanel::startCommand(const Command& command)
{
    // A command shows its header, output and result on the page.
    firstShow->ensureBuilt();
    currentTask = command.label;
    appendText(command.header);
    statusLabel->setText(command.label);

    QString folder = command.folder;
    QStringList args = command.args;
    // The path is looked up again because a command that had to wait may start some time after its
    // click, and the file may be gone by then. Other programs keep the folder and arguments they
    // came with.
    if (command.program == QLatin1String("docker")) {
        const QString file = composePath();
        if (file.isEmpty()) {
            appendText(QStringLiteral("[!] compose nao encontrado"));
            statusLabel->setText(QStringLiteral("Pronto"));
            return;
        }
        folder = QFileInfo(file).absolutePath();
        args.prepend(QStringLiteral("compose"));
    }
    startOnRunner(command.program, args, folder, command.label);
}

void DockerPanel::startOnRunner(const QString& program, const QStringList& args, const QString& folder,
                                const QString& label)
{
    // Set only here, so result and error lines name the process that was really put on the runner,
    // not one that is still waiting.
    runningTask = label;
    // A killed command can leave half of a multi-byte character in a decoder. Without the reset,
    // that rest would garble the first output of the next command.
    stdoutDecoder.resetState();
    stderrDecoder.resetState();
    runner->setWorkingDirectory(folder);
    runner->setProgram(program);
    runner->setArguments(args);
    runner->start(QIODevice::ReadWrite);
}

void DockerPanel::onProcessFinished(int code)
{
    // Drains what is still in the pipes first, so the last output stands above the result line and
    // is not mixed into the next command's.
    onReadOutput();
    if (replacingCommand) {
        // Killed to make way for the next command, which now owns the status line.
        replacingCommand = false;
        replaceTimer->stop();
        // The old command may have ended by itself just before the kill reached it. The exit
        // status tells the two apart, so a completed command is still reported with its own result
        // rather than as interrupted.
        if (runner->exitStatus() == QProcess::CrashExit)
            appendText(QStringLiteral("[INTERROMPIDO] %1").arg(runningTask));
        else if (code != 0)
            appendText(QStringLiteral("[ERRO cod %1] %2").arg(code).arg(runningTask));
        else
            appendText(QStringLiteral("[OK] %1").arg(runningTask));
        // Copied and cleared before the call, so nextCommand is filled only while a replacement is
        // pending. The runner is idle by now, so runCommand() starts the copy directly. The
        // delayed poll below is skipped here and left to the new command's end.
        const Command next = nextCommand;
        nextCommand = Command();
        runCommand(next);
        return;
    }
    if (code != 0)
        appendText(QStringLiteral("[ERRO cod %1] %2").arg(code).arg(runningTask));
    else
        appendText(QStringLiteral("[OK] %1").arg(runningTask));
    statusLabel->setText(QStringLiteral("Pronto"));
    // The containers get a second to settle before the states are asked for; the regular poll
    // could come up to 5 s later.
    QTimer::singleShot(kPollAfterCommandMs, this, &DockerPanel::onRefresh);
}

void DockerPanel::onRunnerError(QProcess::ProcessError error)
{
    // A process that never started sends no finished signal; say so here.
    if (error != QProcess::FailedToStart)
        return;
    appendText(QStringLiteral("[ERRO] %1: nao foi possivel iniciar %2 (%3)")
                   .arg(runningTask, runner->program(), runner->errorString()));
    statusLabel->setText(QStringLiteral("Pronto"));
}

// Runs for either channel's signal and once more at the end, so an empty channel is normal and
// skipped. The decoders keep their state between calls, so a character split across two reads
// comes out whole.
void DockerPanel::onReadOutput()
{
    const QString out = stdoutDecoder.decode(runner->readAllStandardOutput());
    if (!out.isEmpty())
        appendText(out.trimmed());
    const QString err = stderrDecoder.decode(runner->readAllStandardError());
    // Escaped because this text is inserted as HTML: a '<' printed by the program must show as
    // itself and not open a tag. Yellow marks the channel, not a failure, as compose also writes
    // its progress to standard error.
    if (!err.isEmpty())
        appendHtml(QStringLiteral("<font color='#ff6'>%1</font>").arg(err.trimmed().toHtmlEscaped()));
    if (QScrollBar* bar = outputView->verticalScrollBar())
        bar->setValue(bar->maximum());
}

void DockerPanel::onRefresh()
{
    const QString file = composePath();
    if (file.isEmpty()) {
        for (const DockerStatus::Service& s : DockerStatus::services())
            setServiceStatus(s.id, QStringLiteral("? (sem compose)"), QLatin1String(DockerStatus::OtherColour));
        return;
    }
    // One poll at a time; one asked for meanwhile follows it.
    if (poll) {
        // A flag and not a count: three requests during one poll lead to a single further poll,
        // started by showPollResult().
        pollAgain = true;
        return;
    }

    // Docker answers through the process's signals: the window never waits
    // for it, however long the daemon takes.
    QProcess* proc = new QProcess(this);
    // Stored before start(), since a failure can be reported from inside that call and the
    // handlers accept only the process held in poll.
    poll = proc;
    proc->setWorkingDirectory(QFileInfo(file).absolutePath());
    connect(proc, &QProcess::finished, this, &DockerPanel::onPollFinished);
    // A failed start sends no finished signal, so the poll has to be ended here. The comparison
    // ignores a report from a process that is no longer the current poll.
    connect(proc, &QProcess::errorOccurred, this, [this, proc](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && poll == proc)
            showPollResult(proc, QStringLiteral("Nao foi possivel iniciar docker: %1").arg(proc->errorString()));
    });
    proc->start(QStringLiteral("docker"), DockerStatus::psArguments(file));
    // If the start has already failed, poll has been released or replaced by now. Starting the
    // timer regardless would leave it running for a process that is gone.
    if (poll == proc)
        pollTimer->start();
}

// Turns the way the process ended into a reason text, where an empty one means success. The exit
// status is tested first because the exit code means nothing after a crash. With code 1 and an
// error output, the reason reads "docker compose ps terminou com codigo 1: " followed by that
// output.
void DockerPanel::onPollFinished()
{
    QProcess* proc = poll;
    if (!proc || proc != sender())
        return;
    QString reason;
    if (proc->exitStatus() == QProcess::CrashExit) {
        reason = QStringLiteral("docker compose ps terminou de forma anormal");
    } else if (proc->exitCode() != 0) {
        reason = QStringLiteral("docker compose ps terminou com codigo %1").arg(proc->exitCode());
        const QString err = QString::fromUtf8(proc->readAllStandardError()).trimmed();
        if (!err.isEmpty())
            reason += QStringLiteral(": ") + err;
    }
    showPollResult(proc, reason);
}

void DockerPanel::onPollTimeout()
{
    // The division is in whole numbers: 5000 ms gives "5 s", but 5500 would also show 5, so the
    // constant should stay a multiple of 1000.
    if (poll)
        showPollResult(poll, QStringLiteral("docker compose ps nao respondeu em %1 s").arg(kPollWaitMs / 1000));
}

// Where a poll ends, whether answered, failed or timed out. The output must be read before
// releasePoll() gives the process up. A service absent from the answer gets a default Cell, so its
// old state does not linger.
void DockerPanel::showPollResult(QProcess* proc, const QString& failure)
{
    if (failure.isEmpty()) {
        const QHash<QString, DockerStatus::Cell> cells = DockerStatus::parsePs(proc->readAllStandardOutput());
        for (const DockerStatus::Service& s : DockerStatus::services()) {
            const DockerStatus::Cell cell = cells.value(s.id);
            setServiceStatus(s.id, cell.text, cell.colour);
        }
    } else {
        setAllServicesUnknown(failure);
    }
    releasePoll();
    // Must come after releasePoll(): while poll is still set, onRefresh() would only set the flag
    // again and start nothing.
    if (pollAgain) {
        pollAgain = false;
        onRefresh();
    }
}

void DockerPanel::releasePoll()
{
    pollTimer->stop();
    QProcess* proc = poll;
    poll = nullptr;
    if (!proc)
        return;
    // Cut off before the kill, so the end of an abandoned poll is not taken for an answer.
    disconnect(proc, nullptr, this, nullptr);
    if (proc->state() == QProcess::NotRunning) {
        // Deleted later, not at once, because this can run inside one of the process's own
        // signals.
        proc->deleteLater();
        return;
    }
    // A docker that did not answer is killed and goes once it has ended.
    connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
    proc->kill();
}

void DockerPanel::setAllServicesUnknown(const QString& reason)
{
    for (const DockerStatus::Service& s : DockerStatus::services())
        setServiceStatus(s.id, QString::fromLatin1(kUnknownText), QLatin1String(DockerStatus::OtherColour), reason);
}

// Stores the state before drawing it: showServiceStatus() reads it back from shownStatus, and the
// page build replays the same entries for states found earlier.
void DockerPanel::setServiceStatus(const QString& service, const QString& text, const QString& colour,
                                   const QString& reason)
{
    shownStatus.insert(service, ServiceStatus{text, colour, reason});
    showServiceStatus(service);
}

void DockerPanel::showServiceStatus(const QString& service)
{
    QLabel* cell = nullptr;
    if (service == QLatin1String("qel-game"))
        cell = gameStatusLabel;
    else if (service == QLatin1String("qel-web"))
        cell = webStatusLabel;
    else if (service == QLatin1String("qel-caddy"))
        cell = caddyStatusLabel;
    if (!cell)
        return; // not built yet, or not a service of the page
    const ServiceStatus status = shownStatus.value(service);
    QelTheme::setRichText(cell, DockerStatus::cellHtml(status.text, status.colour));
    // An empty reason clears the tooltip left by an earlier failure. Otherwise the text is
    // escaped, as it may hold docker's own error output, and pre-wrap keeps its line breaks.
    cell->setToolTip(status.reason.isEmpty()
                         ? QString()
                         : QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(status.reason.toHtmlEscaped()));
}

void DockerPanel::appendText(const QString& text)
{
    // outputView exists only once the page is built, so a message that comes earlier builds the
    // page here.
    firstShow->ensureBuilt();
    QTextDocument* doc = outputView->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // The first text uses the block an empty document already has; each later one opens its own.
    // The default formats keep the yellow of an error line from running on into plain text.
    if (!doc->isEmpty() || doc->blockCount() > 1)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Plain text: whatever a container prints is shown, never interpreted.
    cursor.insertText(text, QTextCharFormat());
}

// Takes markup as it is, so the caller must escape whatever comes from a process, as
// onReadOutput() does.
void DockerPanel::appendHtml(const QString& html)
{
    firstShow->ensureBuilt();
    QTextDocument* doc = outputView->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    if (!doc->isEmpty() || doc->blockCount() > 1)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertHtml(html);
}
