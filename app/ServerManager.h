#pragma once

#include <QCoreApplication>
#include <QMainWindow>

#include <functional>
#include <memory>

class AccountPanel;
class ClientPanel;
class DockerPanel;
class GameToolsPanel;
class ItemEditorPage;
class ItemsUnifiedPage;
class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QPlainTextEdit;
class ServerPanel;
class SettingsPage;
class SkillEditorPage;

// The main window: a sidebar of nine pages, the page stack and the general log.
class ServerManager : public QMainWindow
{
    Q_OBJECT

public:
    explicit ServerManager(QWidget* parent = nullptr);
    ~ServerManager() override;

    void showPage(const QString& key);
    static int pageForKey(const QString& key);

    // Read access for the start-up code and the tests.
    int currentPageIndex() const { return currentPage; }
    ServerPanel* dataServer() const { return dataServerPanel; }
    ServerPanel* gameServer() const { return gameServerPanel; }
    ClientPanel* client() const { return clientPanel; }
    GameToolsPanel* eventsHub() const { return gameToolsPanel; }
    SettingsPage* settings() const { return settingsPage; }
    QPlainTextEdit* generalLog() const { return logView; }
    QCheckBox* autoScroll() const { return autoScrollCheck; }
    // The stack holds one frame per page; a page sits in its frame from the
    // first time it is shown.
    QStackedWidget* pages() const { return pageStack; }
    QWidget* page(int index) const;
    static constexpr int kPageCount = 9;
    // The general log's least height, on every page and at every size.
    static constexpr int kLogMinimumHeight = 120;
    QPushButton* navButton(int index) const;

    // Grace for a server stopped while the window goes away (terminate, then kill).
    static constexpr int kStopGraceMs = 5000;

    // What "quit" means after the shut-down question (the application's quit by default).
    void setQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Lays the server cards side by side where the page is wide enough.
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void onStartAll();
    void onStopAll();
    void onLogMessage(const QString& server, const QString& msg);
    void onStatusChanged(const QString& server, bool running);
    void selectPage(int index);
    void applySettings();
    void onEditIps();
    void onThemeChanged();
    void onRescan();

private:
    void loadSettingsToPanels();
    void applyNavStyle();
    void setupUI();
    // The parts of the window, each with its wiring.
    QFrame* buildSidebar(QWidget* central);
    QWidget* buildServersPage(QWidget* frame);
    QWidget* buildClientPage(QWidget* parking);
    QGroupBox* buildLogGroup(QWidget* rightColumn);
    void quitWhenServersEnded();
    // Puts the page of `index` into its frame of the stack, once.
    void placePage(int index);
    void finishQuit();

    ServerPanel* dataServerPanel = nullptr;
    ServerPanel* gameServerPanel = nullptr;
    ClientPanel* clientPanel = nullptr;
    AccountPanel* accountPanel = nullptr;
    SettingsPage* settingsPage = nullptr;
    GameToolsPanel* gameToolsPanel = nullptr;
    ItemsUnifiedPage* itemsUnifiedPage = nullptr;
    SkillEditorPage* skillEditorPage = nullptr;
    ItemEditorPage* itemEditorPage = nullptr;
    DockerPanel* dockerPanel = nullptr;
    QSplitter* serversSplitter = nullptr;
    QWidget* serversView = nullptr;
    QStackedWidget* pageStack = nullptr;
    QPushButton* navServers = nullptr;
    QPushButton* navAccounts = nullptr;
    QPushButton* navClient = nullptr;
    QPushButton* navItems = nullptr;
    QPushButton* navEvents = nullptr;
    QPushButton* navSkills = nullptr;
    QPushButton* navEditItems = nullptr;
    QPushButton* navDocker = nullptr;
    QPushButton* navSettings = nullptr;
    int currentPage = 0;
    QPlainTextEdit* logView = nullptr;
    QCheckBox* autoScrollCheck = nullptr;
    // The pages in page order, and the hidden widget that holds those not
    // shown yet (destroyed with the window, after its destructor has stopped
    // what still runs).
    QWidget* stackPages[kPageCount] = {};
    std::unique_ptr<QWidget> pageParking;

    // Shut-down after "Parar servidores e fechar?": quit once both servers ended.
    bool quitRequested = false;
    bool dataServerStopStepDone = false;
    bool quitIssued = false;
    std::function<void()> quitHandler = [] { QCoreApplication::quit(); };
};
