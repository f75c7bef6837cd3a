#include "ServerPanel.h"

#include "Dialogs.h"
#include "QelTheme.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kLogMaxBlocks = 8000;
const int kWatchdogIntervalMs = 1000;
const int kKillGraceMs = 5000;

const char* const kColorInfo = "#64D2FF";
const char* const kColorOnline = "#30D158";
const char* const kColorOutput = "#F2F2F7";
const char* const kColorStopping = "#FF9F0A";
const char* const kColorError = "#FF453A";
const char* const kColorGrey = "#86868B";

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
    : QWidget(parent)
    , name(displayName)
    , accentColor(accent)
{
    // The card's background, border and radius come from the application
    // sheet ("QWidget#Card"); a QWidget subclass paints them only when asked.
    setObjectName(QStringLiteral("Card"));
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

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
    binaryEdit = new QLineEdit(group);
    binaryEdit->setPlaceholderText(QStringLiteral("Binário…"));
    QelTheme::styleLineEdit(binaryEdit, QelTheme::Path);
    binaryEdit->setMinimumHeight(34);
    binaryRow->addWidget(binaryEdit, 1);
    auto* binaryBrowse = makeBrowseButton(group);
    binaryRow->addWidget(binaryBrowse);
    groupLayout->addLayout(binaryRow);

    groupLayout->addWidget(new QLabel(QStringLiteral("Diretório"), group));
    auto* dirRow = new QHBoxLayout;
    workDirEdit = new QLineEdit(group);
    workDirEdit->setPlaceholderText(QStringLiteral("Diretório de trabalho…"));
    QelTheme::styleLineEdit(workDirEdit, QelTheme::Path);
    workDirEdit->setMinimumHeight(34);
    dirRow->addWidget(workDirEdit, 1);
    auto* dirBrowse = makeBrowseButton(group);
    dirRow->addWidget(dirBrowse);
    groupLayout->addLayout(dirRow);
    layout->addWidget(group);

    // Log.
    logView = new QTextEdit(this);
    logView->setReadOnly(true);
    logView->document()->setMaximumBlockCount(kLogMaxBlocks);
    QFont mono(QStringLiteral("SF Mono, Menlo, Monospace"));
    mono.setPointSize(10);
    logView->setFont(mono);
    logView->setStyleSheet(QelTheme::logViewStyle());
    logView->setMinimumHeight(100);
    logView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(logView, 1);

    watchdog = new QTimer(this);
    watchdog->setInterval(kWatchdogIntervalMs);

    connect(startButton, &QPushButton::clicked, this, [this] { startServer(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { stopServer(); });
    connect(watchdog, &QTimer::timeout, this, &ServerPanel::onTimeoutCheck);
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
    binaryEdit->setText(path);
}

void ServerPanel::setWorkingDir(const QString& dir)
{
    workingDir = dir;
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
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Line breaks stay inside the entry's block; anything that would start a
    // new block is turned into a line break.
    for (QChar& ch : body) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::ParagraphSeparator)
            ch = QChar::LineSeparator;
    }
    insertEntry(body, color, false);
    outputLineOpen = false;
}

void ServerPanel::appendOutput(const QString& chunk)
{
    // The program's own line ends delimit the lines: the entry's end is the
    // last line's end, so a chunk ending in a line end adds no empty line.
    // CR LF and a lone CR both end a line; a CR LF split over two chunks
    // counts once.
    QString text = chunk;
    if (outputEndedWithCr && text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    outputEndedWithCr = text.endsWith(QLatin1Char('\r'));
    if (text.isEmpty())
        return;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));

    const bool endsLine = text.endsWith(QLatin1Char('\n'));
    if (endsLine)
        text.chop(1);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    // A chunk that ended in the middle of a line is continued by the next
    // one on the same log line, unless the panel wrote an entry in between.
    insertEntry(text, QLatin1String(kColorOutput), outputLineOpen);
    outputLineOpen = !endsLine;
}

void ServerPanel::insertEntry(const QString& body, const QString& color, bool continueLast)
{
    // The entry is "[hh:mm:ss] text": the stamp in grey, the text in its
    // colour. It goes in as plain text with character formats, never parsed
    // as markup, so tags, entities and "%1" show as they came and runs of
    // blanks (aligned columns, "Exe:  ") are kept.
    QTextCharFormat textFormat;
    textFormat.setForeground(QColor(color));

    // Each entry is its own block, so the document's block limit counts
    // entries and the oldest ones are dropped first.
    logView->moveCursor(QTextCursor::End);
    QTextCursor cursor = logView->textCursor();
    if (!continueLast || logView->document()->isEmpty()) {
        QTextCharFormat stampFormat;
        stampFormat.setForeground(QColor(QStringLiteral("#636366")));
        if (!logView->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("[%1]").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))),
                          stampFormat);
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    }
    cursor.insertText(body, textFormat);
    logView->setTextCursor(cursor);
    logView->moveCursor(QTextCursor::End);
}

void ServerPanel::releaseProcess()
{
    if (!process)
        return;
    process->disconnect(this);
    process->deleteLater();
    process = nullptr;
}

QProcess* ServerPanel::createProcess(bool reportStartFailure)
{
    releaseProcess();
    process = new QProcess(this);
    outputDecoder = std::make_unique<QStringDecoder>(QStringDecoder::System);
    outputEndedWithCr = false;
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
    if (!process || !running)
        return;
    appendLog(QStringLiteral("■ Parando %1 …").arg(name), QLatin1String(kColorStopping));
    watchdog->stop();
    process->terminate();
    armKillTimer();
}

void ServerPanel::stopAndWait(int msecs)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // The finish report runs during the waits and releases `process`.
    const QPointer<QProcess> target = process;
    appendLog(QStringLiteral("■ Parando %1 …").arg(name), QLatin1String(kColorStopping));
    watchdog->stop();
    target->terminate();
    if (!target->waitForFinished(msecs) && target && target->state() != QProcess::NotRunning) {
        target->kill();
        target->waitForFinished(kKillGraceMs);
    }
}

void ServerPanel::onProcessStarted()
{
    if (!process)
        return;
    setRunning(true);
    appendLog(QStringLiteral("✓ %1 online (PID %2)").arg(name, QString::number(process->processId())),
              QLatin1String(kColorOnline));
    Q_EMIT statusChanged(name, true);
}

void ServerPanel::onReadyReadStdout()
{
    if (!process)
        return;
    const QByteArray bytes = process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    if (!outputDecoder)
        outputDecoder = std::make_unique<QStringDecoder>(QStringDecoder::System);
    const QString chunk = outputDecoder->decode(bytes);
    if (chunk.isEmpty())
        return;
    appendOutput(chunk);
    Q_EMIT logMessage(name, chunk);
}

void ServerPanel::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    setRunning(false);
    watchdog->stop();
    const QString detail = status == QProcess::CrashExit ? QStringLiteral("encerrado")
                                                         : QStringLiteral("código %1").arg(exitCode);
    appendLog(QStringLiteral("○ %1 offline (%2)").arg(name, detail),
              QLatin1String(exitCode != 0 ? kColorError : kColorGrey));
    releaseProcess();
    Q_EMIT statusChanged(name, false);
}

void ServerPanel::onTimeoutCheck()
{
    if (!process || process->state() != QProcess::NotRunning || !running)
        return;
    setRunning(false);
    watchdog->stop();
    appendLog(QStringLiteral("Processo encerrado inesperadamente."), QLatin1String(kColorError));
    Q_EMIT statusChanged(name, false);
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
