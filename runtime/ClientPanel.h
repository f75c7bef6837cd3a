#pragma once

#include "ServerPanel.h"

#include <QDeadlineTimer>
#include <QHash>

class FirstShowBuilder;
class QLineEdit;

// The Windows game client under Wine (through bash).
class ClientPanel : public ServerPanel
{
    Q_OBJECT

public:
    explicit ClientPanel(QWidget* parent = nullptr);
    // Ends what is left of the client's process groups, within their grace.
    ~ClientPanel() override;

    void setWinePath(const QString& path);
    void setClientExe(const QString& path);
    void refreshPathFields();

    QString findWine() const;
    QString findDefaultClientExe() const;
    QString resolveWine() const;
    QString resolveClientExe() const;

    void startServer() override;
    // The end signal goes to the client's whole process group, so every
    // process it started ends with it, also those whose parent has already
    // ended; whatever still runs 5 s later is killed.
    void stopServer() override;
    void stopAndWait(int msecs = 5000) override;

    // The value in single quotes, each quote inside it written as '\'' so
    // bash takes the whole value as one word and runs nothing of it.
    static QString shellQuote(const QString& value);

private:
    // The card, the Wine row and the paths given so far.
    void buildClientCard();
    // Sends the end signal to the current client's group (to the client
    // alone when it has none) and notes when its grace runs out.
    void terminateGroup();
    // Kills the group's members that still run, and the client process when
    // it is target and still runs.
    void killGroup(qint64 group, QProcess* target);

    FirstShowBuilder* firstShow = nullptr;
    QLineEdit* wineEdit = nullptr;
    QString winePath;
    QString clientExe;
    // Process group of the client now running (its process id); 0 for none.
    qint64 processGroup = 0;
    // Groups asked to end and not yet killed, with the end of their grace.
    QHash<qint64, QDeadlineTimer> stoppingGroups;
};
