#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>

#include "OutputLineBuffer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QTimer;

// Card that runs one native server program as a child process with a live,
// timestamped and coloured log.
class ServerPanel : public QWidget
{
    Q_OBJECT

public:
    ServerPanel(const QString& name, const QString& accentColor, QWidget* parent = nullptr);
    ~ServerPanel() override;

    void setBinaryPath(const QString& path);
    void setWorkingDir(const QString& dir);
    void setArgs(const QStringList& arguments);
    void setEnv(const QString& key, const QString& value);
    bool isRunning() const { return running; }
    void setRunning(bool on);
    // One entry of the panel's own (a new log line, stamped).
    void appendLog(const QString& text, const QString& color);
    // A chunk of the program's output, shown at once: one log line per
    // output line.
    void appendOutput(const QString& chunk);
    // Shows at once everything the program wrote that the log does not show
    // yet. Output read from the program is otherwise shown at a display's
    // pace, a bounded amount of drawing at a time, never once per read.
    void flushOutput();

    // Longest output line shown whole; longer ones are cut and marked.
    static const int kMaxLineChars = 4000;

    // At least 260 px high and never less than the card's layout needs.
    QSize minimumSizeHint() const override;

    virtual void startServer();
    virtual void stopServer();

    // Stops the program and waits up to msecs for it to end (terminate, then
    // kill once the grace is over). Used when the window goes away.
    virtual void stopAndWait(int msecs = 5000);

    QString title() const { return name; }
    QPlainTextEdit* logWidget() const { return logView; }
    QProcess* currentProcess() const { return process; }

Q_SIGNALS:
    void logMessage(const QString& server, const QString& msg);
    void statusChanged(const QString& server, bool running);

protected Q_SLOTS:
    void onProcessStarted();
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onReadyReadStdout();
    void onTimeoutCheck();
    // A program that could not be started at all (missing execute bit, bad
    // interpreter, ...): reported in the log and the panel goes back to stopped.
    void onProcessError(QProcess::ProcessError error);

protected:
    // A card whose widgets wait: the subclass builds them (buildCard and
    // its own parts) through cardBuilder, which ensureCard runs when they
    // are needed before.
    enum class CardBuild { AtOnce, Later };
    ServerPanel(const QString& name, const QString& accentColor, CardBuild when, QWidget* parent);
    // The header, the paths box and the log, with the paths given so far.
    void buildCard();
    void ensureCard();
    std::function<void()> cardBuilder;

    // Shared with ClientPanel: how long a stop waits before it kills, and
    // the colours of the log's own lines.
    static constexpr int kKillGraceMs = 5000;
    static constexpr const char* kColorInfo = "#64D2FF";
    static constexpr const char* kColorStopping = "#FF9F0A";
    static constexpr const char* kColorError = "#FF453A";

    // Disconnects the current process object from the panel, releases it
    // (deferred deletion) and clears `process`.
    void releaseProcess();
    // Releases any earlier object and creates a fresh QProcess owned by the
    // panel, with its output taken from a fresh start. Connects started,
    // finished and output; the start-failure report only when asked. With
    // leadGroup the child leads a process group of its own.
    QProcess* createProcess(bool reportStartFailure, bool leadGroup = false);
    // The program has ended and its end waits until its output is drawn.
    bool endPending() const { return finishPending; }
    // Kills, 5 s from now, the process object current at this call, if it
    // still exists and still runs. Later processes are never touched.
    void armKillTimer();

    QString name;
    QString accentColor;
    QProcess* process = nullptr;
    QPlainTextEdit* logView = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* stopButton = nullptr;
    QLineEdit* binaryEdit = nullptr;
    QLineEdit* workDirEdit = nullptr;
    QTimer* watchdog = nullptr;
    bool running = false;
    QString binaryPath;
    QString workingDir;
    QStringList args;
    QMap<QString, QString> env;

private:
    // A line waiting to be drawn: program output (a whole line, or one still
    // open) or an entry of the panel's own.
    struct Queued
    {
        enum Kind { Output, OpenOutput, Entry };
        Kind kind = Output;
        OutputLineBuffer::Line line;
        QString color;            // entries only
        bool continuesLast = false; // the same line as the open one before it
    };

    void scheduleFlush();
    // Moves what the program wrote into the drawing queue, which keeps only
    // as many lines as the log does.
    void takeOutput();
    // Draws from the queue: at most `budget` units of work, or all.
    void drawQueued(bool all);
    // Drops the oldest output lines the queue holds beyond what drawing
    // takes a second for.
    void limitQueueToDrawTime();
    void onFlushTick();
    void onDrawTick();
    void enqueue(Queued item);
    // Goes on drawing while the queue holds something, then reports an end
    // that waited for it.
    void continueDrawing();
    // The end of the program is reported once its output is drawn.
    void finishProcess(int exitCode, QProcess::ExitStatus status);

    // The program's output not yet taken for drawing.
    OutputLineBuffer output;
    std::deque<Queued> queue;
    qint64 queueUnits = 0;
    // Lines dropped from the queue for newer ones, never drawn: the log says
    // so where they would have been.
    qint64 skippedLines = 0;
    // The log's last block is an output line the program has not ended.
    bool lastBlockOpen = false;
    int lastOpenChars = 0;
    // Output lines drawn but not yet forwarded as logMessage: forwarded at
    // most a few times a second, the newest lines, so the main window's log
    // never sets the pace either.
    QString forwardText;
    int forwardLines = 0;
    qint64 forwardOmitted = 0;
    QElapsedTimer forwardClock;
    QTimer* forwardTimer = nullptr;
    void forward(const QString& text, int lines);
    void dropForwardedLines();
    void emitForward();
    // Removes the oldest blocks beyond `keep`.
    // Takes the output at a display's pace.
    QTimer* flushTimer = nullptr;
    // Draws the next part of the queue once the event loop had its turn.
    QTimer* drawTimer = nullptr;
    // Units of work one drawing step may take, following what steps cost.
    qint64 stepUnits = 100000;
    // What a unit of drawing took, lately; 0 before the first step.
    double msPerUnit = 0;
    // Whether drawing what is queued fits in one short step.
    bool queueDrawsAtOnce() const;
    // The program ended while its output was still being drawn.
    bool finishPending = false;
    int pendingExitCode = 0;
    QProcess::ExitStatus pendingExitStatus = QProcess::NormalExit;
};
