#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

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
    void appendLog(const QString& text, const QString& color);

    virtual void startServer();
    virtual void stopServer();

    // Stops the program and waits up to msecs for it to end (terminate, then
    // kill once the grace is over). Used when the window goes away.
    void stopAndWait(int msecs = 5000);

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

protected:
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
};
