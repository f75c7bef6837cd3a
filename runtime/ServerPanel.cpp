#include "ServerPanel.h"

#include "Dialogs.h"
#include "LogLines.h"
#include "QelTheme.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int kLogMaxBlocks = 8000;
const int kWatchdogIntervalMs = 1000;
// The log takes the program's output at a display's pace and draws it a
// bounded share at a time, so reading the output never waits for drawing
// and the window keeps answering.
const int kFlushIntervalMs = 50;
const double kDrawStepMs = 12;
// A queue that is drawn in less than this is drawn at once where order
// asks for it (the panel's own lines, the end of the program).
const double kDrawAtOnceMs = 30;
// Drawing a line costs about as much as drawing this many characters.
const int kUnitsPerLine = 200;
const qint64 kMinStepUnits = 20 * kUnitsPerLine;
const qint64 kMaxStepUnits = 50000000;
// The queue never holds more than drawing takes this long, measured: the
// newest lines show soon, and an end waits no longer for them.
const double kMaxQueueDrawMs = 1000;
// The main window's log gets the output at most this often, the newest
// lines of it.
const int kForwardIntervalMs = 250;
const int kForwardMaxLines = 200;
// Room in the pipe from the program, so it can go on writing while the
// log is being drawn (the system's own default is 64 KiB).
const int kPipeBytes = 1 << 20;

const char* const kColorOnline = "#30D158";
const char* const kColorOutput = "#F2F2F7";
const char* const kColorGrey = "#86868B";
const char* const kColorStamp = "#636366";

int secondOfDay()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}

QString stampText(int second)
{
    // The blank after it goes with it: one run fewer per line to lay out.
    return QStringLiteral("[%1] ").arg(QTime::fromMSecsSinceStartOfDay(second * 1000).toString(QStringLiteral("hh:mm:ss")));
}

// A card is never shorter than this, nor than what its contents need.
const int kCardMinimumHeight = 260;

QPushButton* makeBrowseButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("…"), parent);
    QelTheme::styleBrowseButton(button);
    return button;
}

} // namespace

ServerPanel::ServerPanel(const QString& displayName, const QString& accent, QWidget* parent)
    : ServerPanel(displayName, accent, CardBuild::AtOnce, parent)
{
}

ServerPanel::ServerPanel(const QString& displayName, const QString& accent, CardBuild when, QWidget* parent)
    : QWidget(parent)
    , name(displayName)
    , accentColor(accent)
    , output(kLogMaxBlocks, kMaxLineChars)
{
    // The card's background, border and radius come from the application
    // sheet ("QWidget#Card"); a QWidget subclass paints them only when asked.
    setObjectName(QStringLiteral("Card"));
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    watchdog = new QTimer(this);
    watchdog->setInterval(kWatchdogIntervalMs);

    flushTimer = new QTimer(this);
    flushTimer->setObjectName(QStringLiteral("logTake"));
    flushTimer->setSingleShot(true);
    connect(flushTimer, &QTimer::timeout, this, &ServerPanel::onFlushTick);
    drawTimer = new QTimer(this);
    drawTimer->setObjectName(QStringLiteral("logDraw"));
    drawTimer->setSingleShot(true);
    drawTimer->setInterval(0);
    connect(drawTimer, &QTimer::timeout, this, &ServerPanel::onDrawTick);
    forwardTimer = new QTimer(this);
    forwardTimer->setObjectName(QStringLiteral("logForward"));
    forwardTimer->setSingleShot(true);
    connect(forwardTimer, &QTimer::timeout, this, &ServerPanel::emitForward);
    connect(watchdog, &QTimer::timeout, this, &ServerPanel::onTimeoutCheck);

    if (when == CardBuild::AtOnce)
        buildCard();
}

void ServerPanel::ensureCard()
{
    if (!logView && cardBuilder)
        cardBuilder();
}

void ServerPanel::buildCard()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    // Header: title, status, start and stop.
    auto* header = new QHBoxLayout;
    auto* titleLabel = new QLabel(name, this);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(accentColor));
    header->addWidget(titleLabel);
    header->addStretch();
    statusLabel = new QLabel(QStringLiteral("Parado"), this);
    statusLabel->setStyleSheet(QStringLiteral("color: #86868B; font-weight: 500;"));
    header->addWidget(statusLabel);
    startButton = new QPushButton(QStringLiteral("Iniciar"), this);
    startButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    startButton->setCursor(Qt::PointingHandCursor);
    header->addWidget(startButton);
    stopButton = new QPushButton(QStringLiteral("Parar"), this);
    stopButton->setStyleSheet(QelTheme::dangerButtonStyle(QelTheme::Dark));
    stopButton->setCursor(Qt::PointingHandCursor);
    stopButton->setEnabled(false);
    header->addWidget(stopButton);
    layout->addLayout(header);

    // Paths.
    auto* group = new QGroupBox(QStringLiteral("Caminhos"), this);
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* groupLayout = new QVBoxLayout(group);

    groupLayout->addWidget(new QLabel(QStringLiteral("Binário"), group));
    auto* binaryRow = new QHBoxLayout;
    // The paths given before the card was built are in their fields before
    // the clear buttons are added, which then show at once instead of
    // fading in when the card is first shown.
    binaryEdit = new QLineEdit(binaryPath, group);
    binaryEdit->setPlaceholderText(QStringLiteral("Binário…"));
    QelTheme::styleLineEdit(binaryEdit, QelTheme::Path);
    binaryEdit->setMinimumHeight(34);
    binaryRow->addWidget(binaryEdit, 1);
    auto* binaryBrowse = makeBrowseButton(group);
    binaryRow->addWidget(binaryBrowse);
    groupLayout->addLayout(binaryRow);

    groupLayout->addWidget(new QLabel(QStringLiteral("Diretório"), group));
    auto* dirRow = new QHBoxLayout;
    workDirEdit = new QLineEdit(workingDir, group);
    workDirEdit->setPlaceholderText(QStringLiteral("Diretório de trabalho…"));
    QelTheme::styleLineEdit(workDirEdit, QelTheme::Path);
    workDirEdit->setMinimumHeight(34);
    dirRow->addWidget(workDirEdit, 1);
    auto* dirBrowse = makeBrowseButton(group);
    dirRow->addWidget(dirBrowse);
    groupLayout->addLayout(dirRow);
    layout->addWidget(group);

    // Log. A plain text view: it lays out only the lines it shows, so adding
    // at the end and cutting the oldest lines cost as much as the lines
    // concerned, whatever the log holds.
    logView = new QPlainTextEdit(this);
    logView->setReadOnly(true);
    logView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The limit is kept by the panel (LogLines), without laying out the lines
    // that go, which the document's own limit would do.
    logView->document()->setUndoRedoEnabled(false);
    // It scrolls by whole lines and counts the document's margin against
    // the height: without one, it shows as many lines as a rich text view.
    logView->document()->setDocumentMargin(0);
    // The log's sheet names its monospace families; the panel gives only the
    // size. (A family set here would be looked up, fallbacks and all, only to
    // be replaced by the sheet's before anything is drawn.)
    QFont logFont = logView->font();
    logFont.setPointSize(10);
    logView->setFont(logFont);
    logView->setStyleSheet(QelTheme::logViewStyle());
    logView->setMinimumHeight(100);
    logView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(logView, 1);

    connect(startButton, &QPushButton::clicked, this, [this] { startServer(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { stopServer(); });
    connect(binaryEdit, &QLineEdit::textChanged, this, [this](const QString& text) { binaryPath = text; });
    connect(workDirEdit, &QLineEdit::textChanged, this, [this](const QString& text) { workingDir = text; });
    connect(binaryBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = Dialogs::getOpenFileName(this, QStringLiteral("Binário"), binaryEdit->text());
        if (!chosen.isEmpty())
            binaryEdit->setText(chosen);
    });
    connect(dirBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = Dialogs::getExistingDirectory(this, QStringLiteral("Diretório"), workDirEdit->text());
        if (!chosen.isEmpty())
            workDirEdit->setText(chosen);
    });
}

QSize ServerPanel::minimumSizeHint() const
{
    // Not a fixed minimum height: that would override the layout's own
    // minimum and let a splitter squeeze the paths box and the header.
    QSize size = QWidget::minimumSizeHint();
    size.setHeight(qMax(size.height(), kCardMinimumHeight));
    return size;
}

ServerPanel::~ServerPanel()
{
    // The process object is a child and would otherwise be destroyed by the
    // QWidget part of this object, after the panel's own members are gone; a
    // finish report arriving then would reach a half-destroyed panel.
    if (process) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kKillGraceMs);
        }
        delete process;
        process = nullptr;
    }
}

void ServerPanel::setBinaryPath(const QString& path)
{
    binaryPath = path;
    if (binaryEdit)
        binaryEdit->setText(path);
}

void ServerPanel::setWorkingDir(const QString& dir)
{
    workingDir = dir;
    if (workDirEdit)
        workDirEdit->setText(dir);
}

void ServerPanel::setArgs(const QStringList& arguments)
{
    args = arguments;
}

void ServerPanel::setEnv(const QString& key, const QString& value)
{
    env.insert(key, value);
}

void ServerPanel::setRunning(bool on)
{
    ensureCard();
    running = on;
    startButton->setEnabled(!on);
    binaryEdit->setEnabled(!on);
    workDirEdit->setEnabled(!on);
    stopButton->setEnabled(on);
    if (on) {
        statusLabel->setText(QStringLiteral("Rodando"));
        statusLabel->setStyleSheet(QStringLiteral("color: #34C759; font-weight: 600;"));
    } else {
        statusLabel->setText(QStringLiteral("Parado"));
        statusLabel->setStyleSheet(QStringLiteral("color: #86868B;"));
    }
}

void ServerPanel::appendLog(const QString& text, const QString& color)
{
    ensureCard();
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Line breaks stay inside the entry's block; anything that would start a
    // new block is turned into a line break.
    for (QChar& ch : body) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::ParagraphSeparator
            || ch == QChar(0xFDD0) || ch == QChar(0xFDD1))
            ch = QChar::LineSeparator;
    }
    // What the program wrote before comes first. Usually that is drawn at
    // once and the entry with it; behind a flood the entry waits its turn.
    takeOutput();
    Queued entry;
    entry.kind = Queued::Entry;
    entry.line.text = body;
    entry.line.second = secondOfDay();
    entry.color = color;
    enqueue(entry);
    // A line the program left open is not continued after this entry.
    output.detachShownLine();
    if (queueDrawsAtOnce())
        drawQueued(true);
    continueDrawing();
}

bool ServerPanel::queueDrawsAtOnce() const
{
    return double(queueUnits) <= double(stepUnits) * (kDrawAtOnceMs / kDrawStepMs);
}

void ServerPanel::appendOutput(const QString& chunk)
{
    ensureCard();
    output.appendText(chunk, secondOfDay());
    flushOutput();
}

void ServerPanel::scheduleFlush()
{
    if (!flushTimer->isActive())
        flushTimer->start(kFlushIntervalMs);
}

void ServerPanel::flushOutput()
{
    ensureCard();
    flushTimer->stop();
    takeOutput();
    drawQueued(true);
    emitForward();
    continueDrawing();
}

void ServerPanel::onFlushTick()
{
    takeOutput();
    limitQueueToDrawTime();
    if (!drawTimer->isActive())
        drawQueued(false);
    continueDrawing();
}

void ServerPanel::onDrawTick()
{
    drawQueued(false);
    continueDrawing();
}

void ServerPanel::continueDrawing()
{
    if (!queue.empty()) {
        if (!drawTimer->isActive())
            drawTimer->start();
        return;
    }
    drawTimer->stop();
    if (finishPending)
        finishProcess(pendingExitCode, pendingExitStatus);
}

void ServerPanel::takeOutput()
{
    if (!output.hasPending())
        return;
    OutputLineBuffer::Batch batch = output.take();
    bool first = true;
    for (OutputLineBuffer::Line& line : batch.lines) {
        Queued item;
        item.line = std::move(line);
        item.continuesLast = first && batch.firstContinuesShown;
        first = false;
        enqueue(std::move(item));
    }
    if (batch.hasOpen) {
        Queued item;
        item.kind = Queued::OpenOutput;
        item.line = std::move(batch.open);
        item.continuesLast = first && batch.firstContinuesShown;
        enqueue(std::move(item));
    }
}

void ServerPanel::enqueue(Queued item)
{
    queueUnits += kUnitsPerLine + item.line.text.size();
    queue.push_back(std::move(item));
    // Lines the log would drop at once are never drawn.
    const size_t limit = size_t(kLogMaxBlocks);
    bool dropped = false;
    while (queue.size() > limit) {
        queueUnits -= kUnitsPerLine + queue.front().line.text.size();
        queue.pop_front();
        ++skippedLines;
        dropped = true;
    }
    // The open line this one continues was dropped, never shown.
    if (dropped)
        queue.front().continuesLast = false;
}

void ServerPanel::limitQueueToDrawTime()
{
    if (msPerUnit <= 0 || queue.size() < 2)
        return;
    const double maxUnits = kMaxQueueDrawMs / msPerUnit;
    if (double(queueUnits) <= maxUnits)
        return;
    // The oldest output lines go; the panel's own lines and the newest line
    // stay. A line kept after one that went continues nothing shown.
    double excess = double(queueUnits) - maxUnits;
    std::deque<Queued> kept;
    bool previousDropped = false;
    const size_t last = queue.size() - 1;
    for (size_t i = 0; i < queue.size(); ++i) {
        Queued& item = queue[i];
        const qint64 units = kUnitsPerLine + item.line.text.size();
        if (excess > 0 && i != last && item.kind != Queued::Entry) {
            excess -= double(units);
            queueUnits -= units;
            ++skippedLines;
            previousDropped = true;
            continue;
        }
        if (previousDropped)
            item.continuesLast = false;
        previousDropped = false;
        kept.push_back(std::move(item));
    }
    queue.swap(kept);
}

void ServerPanel::drawQueued(bool all)
{
    if (queue.empty())
        return;
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = all ? std::numeric_limits<qint64>::max() : stepUnits;

    // Each line is "[hh:mm:ss] text": the stamp in grey, the text in its
    // colour. It goes in as plain text with character formats, never parsed
    // as markup, so tags, entities and "%1" show as they came and runs of
    // blanks (aligned columns, "Exe:  ") are kept. Each is its own block, so
    // the log's limit counts lines and drops the oldest first.
    QTextCharFormat stampFormat;
    stampFormat.setForeground(QColor(QLatin1String(kColorStamp)));
    QTextCharFormat outputFormat;
    outputFormat.setForeground(QColor(QLatin1String(kColorOutput)));
    QTextCharFormat markFormat;
    markFormat.setForeground(QColor(QLatin1String(kColorGrey)));

    // Left to right, said once per line: the layout then never looks for
    // the direction in the text (which costs on every cut of the log).
    QTextBlockFormat blockFormat;
    blockFormat.setLayoutDirection(Qt::LeftToRight);

    QTextDocument* doc = logView->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    QString message;
    int messageLines = 0;
    int stampSecond = -1;
    QString stamp;
    qint64 spent = 0;
    while (!queue.empty() && spent < budget) {
        const Queued item = std::move(queue.front());
        queue.pop_front();
        const qint64 units = kUnitsPerLine + item.line.text.size();
        queueUnits -= units;
        spent += units;

        if (skippedLines > 0) {
            // Where lines were left out, the log says how many.
            if (!doc->isEmpty())
                cursor.insertBlock(blockFormat);
            cursor.insertText(stampText(item.line.second), stampFormat);
            cursor.insertText(QStringLiteral("… %1 linhas omitidas").arg(skippedLines), markFormat);
            forwardOmitted += skippedLines;
            skippedLines = 0;
            lastBlockOpen = false;
        }
        const bool replaces = item.continuesLast && lastBlockOpen && item.kind != Queued::Entry;
        if (replaces) {
            // The line shown open so far, now longer or ended: it takes its
            // block's place.
            cursor.setPosition(cursor.block().position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (!doc->isEmpty()) {
            cursor.insertBlock(blockFormat);
        } else {
            cursor.setBlockFormat(blockFormat);
        }
        if (item.line.second != stampSecond) {
            stampSecond = item.line.second;
            stamp = stampText(stampSecond);
        }
        cursor.insertText(stamp, stampFormat);
        if (item.kind == Queued::Entry) {
            QTextCharFormat entryFormat;
            entryFormat.setForeground(QColor(item.color));
            cursor.insertText(item.line.text, entryFormat);
            lastBlockOpen = false;
            continue;
        }
        cursor.insertText(item.line.text, outputFormat);
        if (item.line.cut > 0)
            cursor.insertText(OutputLineBuffer::cutMark(item.line.cut), markFormat);

        // Forwarded: what is new of the line.
        const int known = replaces ? qMin(lastOpenChars, int(item.line.text.size())) : 0;
        message += QStringView(item.line.text).mid(known);
        if (item.kind == Queued::Output) {
            if (item.line.cut > 0)
                message += OutputLineBuffer::cutMark(item.line.cut);
            message += QLatin1Char('\n');
            ++messageLines;
            lastBlockOpen = false;
        } else {
            lastBlockOpen = true;
            lastOpenChars = int(item.line.text.size());
        }
    }
    cursor.endEditBlock();
    if (queue.empty())
        queueUnits = 0;
    // The oldest lines go in the same step, as many as came.
    LogLines::keepNewest(logView->document(), kLogMaxBlocks);
    // The view follows the newest line.
    logView->moveCursor(QTextCursor::End);

    if (!message.isEmpty())
        forward(message, messageLines);
    // The next step's share follows what this one cost, the main window's
    // log of the forwarded lines included: smaller after a step that took
    // too long, larger after one that was quick with work left.
    const double tookMs = clock.nsecsElapsed() / 1e6;
    if (spent > 0) {
        const double rate = tookMs / double(spent);
        msPerUnit = msPerUnit > 0 ? 0.75 * msPerUnit + 0.25 * rate : rate;
    }
    if (tookMs > kDrawStepMs)
        stepUnits = qMax(kMinStepUnits, qint64(double(stepUnits) * 0.7));
    else if (tookMs < kDrawStepMs / 2 && spent >= stepUnits)
        stepUnits = qMin(kMaxStepUnits, qint64(double(stepUnits) * 1.3));
}

void ServerPanel::forward(const QString& text, int lines)
{
    forwardText += text;
    forwardLines += lines;
    if (forwardLines > 2 * kForwardMaxLines)
        dropForwardedLines();
    // In a turn of its own, so drawing the main window's log never adds to
    // a step of this one.
    if (!forwardTimer->isActive()) {
        const qint64 since = forwardClock.isValid() ? forwardClock.elapsed() : kForwardIntervalMs;
        forwardTimer->start(int(qMax<qint64>(0, kForwardIntervalMs - since)));
    }
}

void ServerPanel::dropForwardedLines()
{
    const int drop = forwardLines - kForwardMaxLines;
    if (drop <= 0)
        return;
    qsizetype cut = -1;
    for (int i = 0; i < drop; ++i) {
        cut = forwardText.indexOf(QLatin1Char('\n'), cut + 1);
        if (cut < 0)
            return;
    }
    forwardText.remove(0, cut + 1);
    forwardLines -= drop;
    forwardOmitted += drop;
}

void ServerPanel::emitForward()
{
    forwardTimer->stop();
    dropForwardedLines();
    if (forwardText.isEmpty())
        return;
    QString message = forwardOmitted > 0 ? QStringLiteral("… %1 linhas omitidas\n").arg(forwardOmitted) : QString();
    message += forwardText;
    forwardText.clear();
    forwardLines = 0;
    forwardOmitted = 0;
    forwardClock.start();
    emit logMessage(name, message);
}

void ServerPanel::releaseProcess()
{
    if (!process)
        return;
    process->disconnect(this);
    process->deleteLater();
    process = nullptr;
}

QProcess* ServerPanel::createProcess(bool reportStartFailure, bool leadGroup)
{
    // Whatever the earlier program left stays in the log; the new one's
    // output starts afresh.
    flushOutput();
    releaseProcess();
    output.reset();
    process = new QProcess(this);
    // Runs in the child between fork and exec, where only such plain calls
    // are safe. A larger pipe lets the program write on while the log is
    // drawn; failing that, the default pipe still works.
    process->setChildProcessModifier([leadGroup] {
        if (leadGroup)
            ::setpgid(0, 0);
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes);
    });
    connect(process, &QProcess::started, this, &ServerPanel::onProcessStarted);
    connect(process, &QProcess::finished, this, &ServerPanel::onProcessFinished);
    connect(process, &QProcess::readyReadStandardOutput, this, &ServerPanel::onReadyReadStdout);
    if (reportStartFailure)
        connect(process, &QProcess::errorOccurred, this, &ServerPanel::onProcessError);
    return process;
}

void ServerPanel::armKillTimer()
{
    const QPointer<QProcess> target = process;
    QTimer::singleShot(kKillGraceMs, Qt::CoarseTimer, this, [target] {
        if (target && target->state() != QProcess::NotRunning)
            target->kill();
    });
}

void ServerPanel::startServer()
{
    if (running)
        return;
    if (binaryPath.isEmpty() || !QFileInfo::exists(binaryPath)) {
        Dialogs::warning(this, QStringLiteral("Erro"), QStringLiteral("Binário não encontrado para %1.").arg(name),
                         QMessageBox::Ok);
        return;
    }

    QProcess* proc = createProcess(true);
    proc->setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDir.isEmpty())
        proc->setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.constBegin(); it != env.constEnd(); ++it)
        environment.insert(it.key(), it.value());
    proc->setProcessEnvironment(environment);

    appendLog(QStringLiteral("▶ Iniciando %1 …").arg(name), QLatin1String(kColorInfo));
    // The watchdog goes first: a start failure reported from inside start()
    // must be able to stop it again.
    watchdog->start();
    proc->start(binaryPath, args, QIODevice::ReadWrite);
}

void ServerPanel::stopServer()
{
    if (!process || !running || finishPending)
        return;
    appendLog(QStringLiteral("■ Parando %1 …").arg(name), QLatin1String(kColorStopping));
    watchdog->stop();
    process->terminate();
    armKillTimer();
}

void ServerPanel::stopAndWait(int msecs)
{
    if (!process || process->state() == QProcess::NotRunning) {
        // An end that waits for its output to be drawn is reported now.
        flushOutput();
        return;
    }
    // The finish report runs during the waits and releases `process`.
    const QPointer<QProcess> target = process;
    appendLog(QStringLiteral("■ Parando %1 …").arg(name), QLatin1String(kColorStopping));
    watchdog->stop();
    target->terminate();
    if (!target->waitForFinished(msecs) && target && target->state() != QProcess::NotRunning) {
        target->kill();
        target->waitForFinished(kKillGraceMs);
    }
    flushOutput();
}

void ServerPanel::onProcessStarted()
{
    if (!process)
        return;
    setRunning(true);
    appendLog(QStringLiteral("✓ %1 online (PID %2)").arg(name, QString::number(process->processId())),
              QLatin1String(kColorOnline));
    emit statusChanged(name, true);
}

void ServerPanel::onReadyReadStdout()
{
    if (!process)
        return;
    // Read at once, whatever the log is doing: the pipe never stays full.
    const QByteArray bytes = process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    output.appendBytes(bytes, secondOfDay());
    if (output.hasPending())
        scheduleFlush();
}

void ServerPanel::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    watchdog->stop();
    if (process) {
        output.appendBytes(process->readAllStandardOutput(), secondOfDay());
        // A character the program left incomplete is shown as such.
        output.finishBytes(secondOfDay());
    }
    // The end is reported after the program's last lines: at once when they
    // are few, else once they are drawn.
    takeOutput();
    limitQueueToDrawTime();
    if (queueDrawsAtOnce())
        drawQueued(true);
    finishPending = true;
    pendingExitCode = exitCode;
    pendingExitStatus = status;
    continueDrawing();
}

void ServerPanel::finishProcess(int exitCode, QProcess::ExitStatus status)
{
    finishPending = false;
    emitForward();
    setRunning(false);
    watchdog->stop();
    const QString detail = status == QProcess::CrashExit ? QStringLiteral("encerrado")
                                                         : QStringLiteral("código %1").arg(exitCode);
    appendLog(QStringLiteral("○ %1 offline (%2)").arg(name, detail),
              QLatin1String(exitCode != 0 ? kColorError : kColorGrey));
    releaseProcess();
    emit statusChanged(name, false);
}

void ServerPanel::onTimeoutCheck()
{
    if (!process || process->state() != QProcess::NotRunning || !running || finishPending)
        return;
    setRunning(false);
    watchdog->stop();
    appendLog(QStringLiteral("Processo encerrado inesperadamente."), QLatin1String(kColorError));
    emit statusChanged(name, false);
}

void ServerPanel::onProcessError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !process)
        return;
    watchdog->stop();
    appendLog(QStringLiteral("✗ Falha ao iniciar %1: %2").arg(name, process->errorString()),
              QLatin1String(kColorError));
    // Never started, so no finish report will come: the panel is stopped.
    releaseProcess();
    if (running)
        setRunning(false);
}
