#pragma once

#include "ServerPanel.h"

class QLineEdit;

// The Windows game client under Wine (through bash).
class ClientPanel : public ServerPanel
{
    Q_OBJECT

public:
    explicit ClientPanel(QWidget* parent = nullptr);

    void setWinePath(const QString& path);
    void setClientExe(const QString& path);
    void refreshPathFields();

    QString findWine() const;
    QString findDefaultClientExe() const;
    QString resolveWine() const;
    QString resolveClientExe() const;

    void startServer() override;
    void stopServer() override;

    // The value in single quotes, each quote inside it written as '\'' so
    // bash takes the whole value as one word and runs nothing of it.
    static QString shellQuote(const QString& value);

protected:
    void beforeTerminate() override;

private:
    // Asks pkill to send the end signal to the children of the client process.
    void signalChildren();

    QLineEdit* wineEdit = nullptr;
    QString winePath;
    QString clientExe;
};
