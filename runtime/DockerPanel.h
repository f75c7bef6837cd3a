#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QWidget>

class FirstShowBuilder;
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
    void onPollFinished();
    void onPollTimeout();
    void onReplaceTimeout();

private:
    void setupUI();
    QString composePath() const;
    void runCompose(const QList<QString>& args, const QString& label);
    void setServiceStatus(const QString& service, const QString& text, const QString& colour,
                          const QString& reason = QString());
    void setAllServicesUnknown(const QString& reason);
    // Puts the service's last status in its cell, once the page is built.
    void showServiceStatus(const QString& service);
    // A command waiting to start: on its own header and status.
    struct Command
    {
        QString program;   // "docker" or "bash"
        QStringList args;  // for docker, after "compose"; for bash, the script
        QString folder;    // empty: the compose file's folder, found at start
        QString label;
        QString header;
    };
    // Starts the command, or, while another still runs, ends that one first
    // (its result line under its own label) and starts this one once it has
    // ended; the event loop runs meanwhile.
    void runCommand(const Command& command);
    void startCommand(const Command& command);
    // Starts program with args on the runner under label, in folder.
    void startOnRunner(const QString& program, const QStringList& args, const QString& folder,
                       const QString& label);
    // The poll's result once docker has answered, failed or timed out.
    void showPollResult(QProcess* poll, const QString& failure);
    void releasePoll();
    // The compose file for a command, or false after saying that none exists.
    bool requireCompose(QString* path);
    void appendText(const QString& text);
    void appendHtml(const QString& html);

    FirstShowBuilder* firstShow = nullptr;
    // The last status of each service polled, shown in its cell.
    struct ServiceStatus
    {
        QString text;
        QString colour;
        QString reason;
    };
    QHash<QString, ServiceStatus> shownStatus;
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
    // The command that waits for the one being killed.
    Command nextCommand;
    QTimer* replaceTimer = nullptr;

    // The status poll in flight, its deadline, and a poll asked for meanwhile.
    QProcess* poll = nullptr;
    QTimer* pollTimer = nullptr;
    bool pollAgain = false;
    // Docker's output is UTF-8; keep characters split across reads whole.
    QStringDecoder stdoutDecoder{QStringDecoder::Utf8};
    QStringDecoder stderrDecoder{QStringDecoder::Utf8};
};
