#pragma once

#include <QWidget>

#include <functional>

// Page "Contas": a plain page with its title until its editor is in place.
class AccountPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AccountPanel(QWidget* parent = nullptr);

    void setAccountRoot(const QString& root) { accountRoot = root; }
    void setAccountCreaterPath(const QString& path) { accountCreaterPath = path; }
    void setDataServerRunningCheck(std::function<bool()> check) { dataServerRunning = std::move(check); }
    void reloadCatalogs() {}

Q_SIGNALS:
    void logMessage(const QString& msg);

private:
    QString accountRoot;
    QString accountCreaterPath;
    std::function<bool()> dataServerRunning;
};
