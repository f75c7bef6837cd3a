#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class QStringDecoder;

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
    // A chunk of the program's output: one log line per output line.
    void appendOutput(const QString& chunk);

    // At least 260 px high and never less than the card's layout needs.
    QSize minimumSizeHint() const override;

    virtual void startServer();
    virtual void stopServer();

    // Stops the program and waits up to msecs for it to end (terminate, then
    // kill once the grace is over). Used when the window goes away.
    virtual void stopAndWait(int msecs = 5000);

    QString title() const { return name; }
    QTextEdit* logWidget() const { return logView; }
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
    // Disconnects the current process object from the panel, releases it
    // (deferred deletion) and clears `process`.
    void releaseProcess();
    // Releases any earlier object and creates a fresh QProcess owned by the
    // panel, with its own output decoder. Connects started, finished and
    // output; the start-failure report only when asked.
    QProcess* createProcess(bool reportStartFailure);
    // Kills, 5 s from now, the process object current at this call, if it
    // still exists and still runs. Later processes are never touched.
    void armKillTimer();

    QString name;
    QString accentColor;
    QProcess* process = nullptr;
    QTextEdit* logView = nullptr;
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
    void insertEntry(const QString& body, const QString& color, bool continueLast);

    // The last output chunk ended inside a line (no line end yet), and
    // nothing else has been logged since.
    bool outputLineOpen = false;
    // The last output chunk ended in CR: a LF at the start of the next one
    // belongs to the same line end.
    bool outputEndedWithCr = false;
    // One stateful decoder per process, so a character split across two
    // reads comes out whole.
    std::unique_ptr<QStringDecoder> outputDecoder;
};
