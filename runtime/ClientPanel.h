#pragma once

#include "ServerPanel.h"

// The Windows game client under Wine (through bash).
class ClientPanel : public ServerPanel
{
    Q_OBJECT

public:
    explicit ClientPanel(QWidget* parent = nullptr);

    void setWinePath(const QString& path);
    void setClientExe(const QString& path);

    void startServer() override;
    void stopServer() override;

private:
    QString wineBinary;
    QString clientExe;
};
