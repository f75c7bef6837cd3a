#pragma once

#include "ItemCatalog.h"
#include "SkillCatalog.h"

#include <QString>
#include <QWidget>

#include <functional>

class AccountCreaterRun;
class AccountEditorWidget;
class FirstShowBuilder;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Page "Contas": "Criar conta" runs the server's account tool, "Editor" is
// the account editor. The page owns the item and skill catalogues that the
// editor names things from.
class AccountPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AccountPanel(QWidget* parent = nullptr);
    // Ends a tool still running; its end never reaches the destroyed page.
    ~AccountPanel() override;

    void setAccountRoot(const QString& root);
    void setAccountCreaterPath(const QString& path);
    void setDataServerRunningCheck(std::function<bool()> check);
    // Reads both catalogues again and lends them to the editor (null for
    // one that failed, whose error is shown in the editor and logged).
    void reloadCatalogs();

Q_SIGNALS:
    void logMessage(const QString& msg);

private Q_SLOTS:
    void onCreateAccount();

private:
    void buildPage();
    QWidget* buildCreateTab();
    void onCreationFinished(bool ok, bool crashed, const QString& output);
    void showResult(const QString& text, const QString& style);

    QString accountRoot;
    QString dataServerFolder;
    QString accountCreaterPath;
    bool rootGiven = false; // the status line names its DataServer folder once built
    QTabWidget* tabs = nullptr;
    FirstShowBuilder* firstShow = nullptr;
    AccountEditorWidget* editor = nullptr;
    ItemCatalog itemCatalog;
    SkillCatalog skillCatalog;
    QLineEdit* userEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* createButton = nullptr;
    AccountCreaterRun* creation = nullptr;
    QString creatingUser;
};
