#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;
class QTimer;

// The docker page: compose services, status poll and the runtime backup.
class DockerPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DockerPanel(QWidget* parent = nullptr);
    ~DockerPanel() override;

Q_SIGNALS:
    void statusMessage(const QString& msg);

private Q_SLOTS:
    void onRefresh();
    void onStart(const QString& service);
    void onStop(const QString& service);
    void onRestart(const QString& service);
    void onLogs(const QString& service);
    void onComposeUp();
    void onComposeDown();
    void onBackupRuntime();
    void onProcessFinished(int code);
    void onReadOutput();
    void onRunnerError(QProcess::ProcessError error);

private:
    void setupUI();
    QString composePath() const;
    void runCompose(const QList<QString>& args, const QString& label);
    void setServiceStatus(const QString& service, const QString& text, const QString& colour,
                          const QString& reason = QString());
    void setAllServicesUnknown(const QString& reason);
    // Ends a command that still runs, reporting it under its own label.
    // False when it could not be stopped (then nothing new may start).
    bool stopRunningCommand(const QString& nextLabel);
    // Starts program with args on the runner under label, in folder.
    void startOnRunner(const QString& program, const QStringList& args, const QString& folder,
                       const QString& label);
    // The compose file for a command, or false after saying that none exists.
    bool requireCompose(QString* path);
    void appendText(const QString& text);
    void appendHtml(const QString& html);

    QLabel* gameStatusLabel = nullptr;
    QLabel* webStatusLabel = nullptr;
    QLabel* caddyStatusLabel = nullptr;
    QTextEdit* outputView = nullptr;
    QLabel* statusLabel = nullptr;
    QLineEdit* composePathEdit = nullptr;
    QProcess* runner = nullptr;
    QTimer* refreshTimer = nullptr;
    QString currentTask;

    // Label of the command the runner runs now (the one its result belongs to).
    QString runningTask;
    // True while a running command is being killed to make way for another.
    bool replacingCommand = false;
    // Docker's output is UTF-8; keep characters split across reads whole.
    QStringDecoder stdoutDecoder{QStringDecoder::Utf8};
    QStringDecoder stderrDecoder{QStringDecoder::Utf8};
};
