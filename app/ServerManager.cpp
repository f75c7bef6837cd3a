#include "ServerManager.h"

#include "AccountModel.h"
#include "AccountPanel.h"
#include "ClientPanel.h"
#include "ConfigEditor.h"
#include "Dialogs.h"
#include "DockerPanel.h"
#include "FirstShowBuilder.h"
#include "GameToolsPanel.h"
#include "ItemCatalog.h"
#include "ItemEditorPage.h"
#include "MobDropModel.h"
#include "NpcSpawnCatalog.h"
#include "ItemsUnifiedPage.h"
#include "LogLines.h"
#include "ProjectInfo.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "ServerPanel.h"
#include "SettingsPage.h"
#include "SkillEditorPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The general log keeps as many lines as a server panel's log.
constexpr int kLogBlockLimit = 8000;
// Fallback for the quit after "Parar servidores e fechar?": the DataServer
// step (1200 ms) plus its terminate grace and kill, with room to spare.
constexpr int kQuitFallbackMs = 1200 + ServerManager::kStopGraceMs + 3000;

// Title ("SectionTitle") and word-wrapped subtitle ("AppSubtitle") of a page built here.
void addPageHeading(QVBoxLayout* layout, QWidget* page, const QString& title, const QString& subtitle)
{
    auto* titleLabel = new QLabel(title, page);
    titleLabel->setObjectName(QStringLiteral("SectionTitle"));
    auto* subtitleLabel = new QLabel(subtitle, page);
    subtitleLabel->setObjectName(QStringLiteral("AppSubtitle"));
    subtitleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(subtitleLabel);
}

// The scrolling part of a page built here: frameless, its content resized
// to the view but never below the content's minimum size.
QScrollArea* makePageScroll(QWidget* page)
{
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}
}

ServerManager::ServerManager(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QEL Manager"));
    setMinimumSize(1100, 740);
    resize(1320, 860);

    ProjectSettings* ps = ProjectSettings::instance();
    ps->load();
    // The events hub and the accounts page both load the item catalogue of
    // these files; it is parsed once, on a worker thread, while the visible
    // page is built.
    ItemCatalog::prefetch(ps->itemListPath(), ps->itemEffectPath());
    // So are the scans of the GameServer folder the events hub makes: the
    // merchants' spawns and the drop page's mob list.
    NpcSpawnCatalog::scanAhead(ps->gameServerPath());
    MobDropModel::scanMobsAhead(ps->gameServerPath());
    // And the accounts page's list of accounts.
    AccountModel::listAccountsAhead(ps->accountDir());
    setupUI();
    loadSettingsToPanels();
    AccountModel::dropListAhead();
}

ServerManager::~ServerManager()
{
    // Stop what still runs and give each server its full grace to write its
    // files, instead of killing it by destroying its process object.
    if (clientPanel && clientPanel->isRunning())
        clientPanel->stopAndWait(kStopGraceMs);
    if (gameServerPanel && gameServerPanel->isRunning())
        gameServerPanel->stopAndWait(kStopGraceMs);
    if (dataServerPanel && dataServerPanel->isRunning())
        dataServerPanel->stopAndWait(kStopGraceMs);
    // Pages never shown are not children of the window: they go now, while
    // the window is still whole; the others go with the window's children.
    pageParking.reset();
}

void ServerManager::setupUI()
{
    // Every widget is made under the parent it keeps: a tree Qt has already
    // styled is styled all over again when moved to another parent, which made
    // the start-up several times slower than it needs to be. (The pages that
    // wait for their first showing move once, before anything of them is
    // styled.)
    auto* central = new QWidget(this);
    auto* mainLayout = new QHBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    auto* sidebar = buildSidebar(central);

    // Right column: the page stack over the general log.
    auto* rightColumn = new QWidget(central);
    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(sidebar, 0);
    mainLayout->addWidget(rightColumn, 1);
    pageStack = new QStackedWidget(rightColumn);
    right->addWidget(pageStack, 1);

    // Every page is built now and reads its data now, but is placed in the
    // window only when it is first shown: until then it waits under a hidden
    // widget of its own, so that styling and laying out the pages nobody
    // looks at yet does not delay the first painted window. The stack holds
    // one frame per page, in page order, from the start. The servers page,
    // shown first, is built in its frame.
    for (int i = 0; i < kPageCount; ++i) {
        auto* frame = new QWidget(pageStack);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        pageStack->addWidget(frame);
    }
    pageParking = std::make_unique<QWidget>();
    QWidget* const parking = pageParking.get();

    auto* serversPage = buildServersPage(pageStack->widget(0));
    right->addWidget(buildLogGroup(rightColumn), 0);
    setCentralWidget(central);
    stackPages[0] = serversPage;
    currentPage = 0;
    pageStack->setCurrentIndex(0);
    placePage(0);
    applyNavStyle();

    // The other pages. They read their data now; the widgets of the pages
    // that can wait are built when first shown. The events hub comes last:
    // its reads are the ones most likely still running on the threads
    // started ahead, and the main thread has built everything else by the
    // time it waits for them.
    const FirstShowBuilder::Deferral pagesWait;
    accountPanel = new AccountPanel(parking);
    accountPanel->setDataServerRunningCheck([this] { return dataServerPanel && dataServerPanel->isRunning(); });
    auto* clientPage = buildClientPage(parking);
    itemsUnifiedPage = new ItemsUnifiedPage(parking);
    skillEditorPage = new SkillEditorPage(parking);
    itemEditorPage = new ItemEditorPage(parking);
    dockerPanel = new DockerPanel(parking);
    settingsPage = new SettingsPage(parking);
    gameToolsPanel = new GameToolsPanel(parking);

    QWidget* const pagesInOrder[kPageCount] = {serversPage,     accountPanel,   clientPage,
                                               itemsUnifiedPage, gameToolsPanel, skillEditorPage,
                                               itemEditorPage,   dockerPanel,    settingsPage};
    for (int i = 0; i < kPageCount; ++i)
        stackPages[i] = pagesInOrder[i];

    // Connections: each exactly once, so each message makes one line.
    for (ServerPanel* panel : {dataServerPanel, gameServerPanel, static_cast<ServerPanel*>(clientPanel)}) {
        connect(panel, &ServerPanel::logMessage, this, &ServerManager::onLogMessage);
        connect(panel, &ServerPanel::statusChanged, this, &ServerManager::onStatusChanged);
    }
    connect(accountPanel, &AccountPanel::logMessage, this,
            [this](const QString& msg) { onLogMessage(QStringLiteral("Contas"), msg); });
    connect(itemsUnifiedPage, &ItemsUnifiedPage::logMessage, this,
            [this](const QString& msg) { onLogMessage(QStringLiteral("Itens"), msg); });
    connect(gameToolsPanel, &GameToolsPanel::logMessage, this,
            [this](const QString& msg) { onLogMessage(QStringLiteral("Eventos"), msg); });
    connect(settingsPage, &SettingsPage::settingsApplied, this, &ServerManager::applySettings);
    connect(settingsPage, &SettingsPage::editIpsRequested, this, &ServerManager::onEditIps);
    connect(settingsPage, &SettingsPage::themeChanged, this, &ServerManager::onThemeChanged);

    // A scan started ahead that no page took (the hub stops early when its
    // catalogue cannot be read) is dropped: a later reload reads the disk.
    NpcSpawnCatalog::dropScanAhead();
    MobDropModel::dropScanAhead();

    settingsPage->loadFromSettings();
    itemsUnifiedPage->reload();

    connect(pageStack, &QStackedWidget::currentChanged, this, &ServerManager::placePage);

    // Qt styles every new widget at the next turn of the event loop even if
    // it is never shown; the pages that wait are styled when they are shown.
    // One pass over the queue for all of them: a widget that is shown is
    // styled by its showing anyway, so the visible page loses nothing.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
}

QFrame* ServerManager::buildSidebar(QWidget* central)
{
    // Sidebar: its background and border come from the application sheet
    // ("Sidebar"), dark in the dark mode and light in the light mode, so the
    // sidebar buttons of either mode are readable on it.
    auto* sidebar = new QFrame(central);
    sidebar->setObjectName(QStringLiteral("Sidebar"));
    sidebar->setFixedWidth(230);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(16, 20, 16, 24);
    side->setSpacing(6);

    auto* header = new QFrame(sidebar);
    header->setObjectName(QStringLiteral("HeaderBar"));
    header->setStyleSheet(QelTheme::headerBarStyle(QStringLiteral("#3d5a9e"), QStringLiteral("#9b59b6")));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 12, 14, 12);
    auto* headerTitle = new QLabel(QStringLiteral("QEL Manager"), header);
    headerTitle->setObjectName(QStringLiteral("HeaderTitle"));
    auto* headerSubtitle = new QLabel(QStringLiteral("Servidores · Itens · Eventos · Drop"), header);
    headerSubtitle->setObjectName(QStringLiteral("HeaderSubtitle"));
    // The sidebar's width is fixed: a subtitle wider than the bar wraps
    // instead of being cut.
    headerSubtitle->setWordWrap(true);
    headerLayout->addWidget(headerTitle);
    headerLayout->addWidget(headerSubtitle);
    side->addWidget(header);
    side->addSpacing(16);

    const QString navTexts[9] = {
        QStringLiteral("  Servidores"), QStringLiteral("  Contas"),       QStringLiteral("  Cliente"),
        QStringLiteral("  Itens"),      QStringLiteral("  Eventos"),      QStringLiteral("  Skills"),
        QStringLiteral("  Editar Itens"), QStringLiteral("  Docker"),     QStringLiteral("  Configuração"),
    };
    QPushButton** navs[9] = {&navServers, &navAccounts, &navClient,    &navItems,   &navEvents,
                             &navSkills,  &navEditItems, &navDocker,   &navSettings};
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(navTexts[i], sidebar);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        *navs[i] = b;
        side->addWidget(b);
    }
    side->addStretch(1);
    auto* version = new QLabel(QStringLiteral("v2 — Qt6"), sidebar);
    version->setStyleSheet(QStringLiteral("color: #666; font-size: 10px; padding: 8px;"));
    side->addWidget(version);

    for (int i = 0; i < 9; ++i)
        connect(*navs[i], &QPushButton::clicked, this, [this, i] { selectPage(i); });
    return sidebar;
}

QWidget* ServerManager::buildServersPage(QWidget* frame)
{
    // Servers page. Where the page is wide enough for both, the two cards
    // stand side by side: one above the other they need more height than the
    // window has, and their logs would show a handful of lines. Otherwise
    // the DataServer card is above the GameServer card, and they scroll below
    // the page's title and buttons: each card keeps what its contents need.
    auto* serversPage = new QWidget(frame);
    auto* serversLayout = new QVBoxLayout(serversPage);
    serversLayout->setContentsMargins(20, 20, 20, 12);
    addPageHeading(serversLayout, serversPage, QStringLiteral("Servidores"),
                   QStringLiteral("DataServer (dbsrv) e GameServer (zrsrv). Logs ao vivo — equivalente ao terminal."));

    auto* buttons = new QHBoxLayout;
    auto* startAll = new QPushButton(QStringLiteral("Iniciar todos"), serversPage);
    startAll->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    auto* stopAll = new QPushButton(QStringLiteral("Parar todos"), serversPage);
    stopAll->setStyleSheet(QelTheme::dangerButtonStyle(QelTheme::Dark));
    auto* editIps = new QPushButton(QStringLiteral("Editar IPs"), serversPage);
    editIps->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#4a90d9")));
    auto* rescan = new QPushButton(QStringLiteral("Re-scan"), serversPage);
    rescan->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    buttons->addWidget(startAll);
    buttons->addWidget(stopAll);
    buttons->addWidget(editIps);
    buttons->addWidget(rescan);
    buttons->addStretch(1);
    serversLayout->addLayout(buttons);

    auto* serversScroll = makePageScroll(serversPage);
    auto* splitter = new QSplitter(Qt::Vertical, serversScroll->viewport());
    splitter->setObjectName(QStringLiteral("serversSplitter"));
    dataServerPanel = new ServerPanel(QStringLiteral("DataServer (dbsrv)"), QelTheme::accentForType(QStringLiteral("DB")),
                                      splitter);
    gameServerPanel = new ServerPanel(QStringLiteral("GameServer (zrsrv)"), QelTheme::accentForType(QStringLiteral("GS")),
                                      splitter);
    splitter->addWidget(dataServerPanel);
    splitter->addWidget(gameServerPanel);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 360});
    serversScroll->setWidget(splitter);
    serversLayout->addWidget(serversScroll, 1);
    serversSplitter = splitter;
    serversView = serversScroll->viewport();
    serversView->installEventFilter(this);

    connect(startAll, &QPushButton::clicked, this, &ServerManager::onStartAll);
    connect(stopAll, &QPushButton::clicked, this, &ServerManager::onStopAll);
    connect(editIps, &QPushButton::clicked, this, &ServerManager::onEditIps);
    connect(rescan, &QPushButton::clicked, this, &ServerManager::onRescan);
    return serversPage;
}

QWidget* ServerManager::buildClientPage(QWidget* parking)
{
    // Client page around the client card; the card scrolls at the minimum
    // size. The card is made now (the window asks it whether the client
    // runs); it and the page around it build their widgets when the page is
    // first shown. Until then the card waits hidden.
    auto* clientPage = new QWidget(parking);
    clientPanel = new ClientPanel(clientPage);
    clientPanel->hide();
    auto build = [page = clientPage, card = clientPanel] {
        auto* clientLayout = new QVBoxLayout(page);
        clientLayout->setContentsMargins(20, 20, 20, 20);
        addPageHeading(clientLayout, page, QStringLiteral("Cliente via Wine"),
                       QStringLiteral("Usa QELVARIN/QEL.exe (pasta do cliente). Wine + CWD corretos são obrigatórios."));
        auto* clientScroll = makePageScroll(page);
        auto* clientContent = new QWidget(clientScroll->viewport());
        auto* clientContentLayout = new QVBoxLayout(clientContent);
        clientContentLayout->setContentsMargins(0, 0, 0, 0);
        // Set before it is filled: a filled content is measured, and so
        // styled, at once.
        clientScroll->setWidget(clientContent);
        clientLayout->addWidget(clientScroll, 1);
        card->setParent(clientContent);
        card->show();
        clientContentLayout->addWidget(card);
        clientContentLayout->addStretch(1);
    };
    auto* pageOnFirstShow = new FirstShowBuilder(clientPage, build, FirstShowBuilder::Order::LayOutThenShow);
    pageOnFirstShow->buildUnlessDeferred();
    return clientPage;
}

QGroupBox* ServerManager::buildLogGroup(QWidget* rightColumn)
{
    // General log.
    auto* logGroup = new QGroupBox(QStringLiteral("Log geral"), rightColumn);
    auto* logLayout = new QVBoxLayout(logGroup);
    // The group's own padding is its margin: the height goes to the lines.
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->setSpacing(6);
    // A plain text view: it lays out only the lines it shows, so a line
    // added at the limit costs the same as any other.
    logView = new QPlainTextEdit(logGroup);
    logView->setObjectName(QStringLiteral("generalLog"));
    logView->setReadOnly(true);
    logView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    logView->document()->setUndoRedoEnabled(false);
    // It scrolls by whole lines and counts the document's margin against
    // the height: without one, it shows as many lines as a rich text view.
    logView->document()->setDocumentMargin(0);
    // Every page leaves the log at least this much: six lines or more.
    logView->setMinimumHeight(kLogMinimumHeight);
    logView->setMaximumHeight(150);
    logView->setStyleSheet(QelTheme::logViewStyle());
    logLayout->addWidget(logView);
    auto* logRow = new QHBoxLayout;
    autoScrollCheck = new QCheckBox(QStringLiteral("Rolagem automática"), logGroup);
    autoScrollCheck->setChecked(true);
    auto* clearLog = new QPushButton(QStringLiteral("Limpar"), logGroup);
    clearLog->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    logRow->addWidget(autoScrollCheck);
    logRow->addStretch(1);
    logRow->addWidget(clearLog);
    logLayout->addLayout(logRow);

    connect(clearLog, &QPushButton::clicked, logView, &QPlainTextEdit::clear);
    // Following the newest line also across resizes: a lower view keeps its
    // top line, which would leave the newest ones below the fold.
    connect(logView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (autoScrollCheck->isChecked())
            logView->verticalScrollBar()->setValue(maximum);
    });
    return logGroup;
}

void ServerManager::placePage(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    QWidget* page = stackPages[index];
    QWidget* frame = pageStack->widget(index);
    if (!page || !frame || frame->layout()->indexOf(page) >= 0)
        return;
    frame->layout()->addWidget(page);
    page->setVisible(true);
}

QWidget* ServerManager::page(int index) const
{
    return index >= 0 && index < kPageCount ? stackPages[index] : nullptr;
}

QPushButton* ServerManager::navButton(int index) const
{
    const QPushButton* const navs[9] = {navServers, navAccounts, navClient,    navItems,   navEvents,
                                        navSkills,  navEditItems, navDocker,   navSettings};
    return (index >= 0 && index < 9) ? const_cast<QPushButton*>(navs[index]) : nullptr;
}

int ServerManager::pageForKey(const QString& key)
{
    const QString k = key.toLower();
    auto is = [&k](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (k == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"accounts", "contas"}))
        return 1;
    if (is({"client", "cliente"}))
        return 2;
    if (is({"items", "itens", "itemlist"}))
        return 3;
    if (is({"game", "jogo", "events", "eventos", "drop", "npc"}))
        return 4;
    if (is({"skills", "skill", "skilldata"}))
        return 5;
    if (is({"edititems", "itemedit", "edit_item"}))
        return 6;
    if (is({"docker", "containers"}))
        return 7;
    if (is({"config", "settings", "configuracao"}))
        return 8;
    return 0;
}

void ServerManager::showPage(const QString& key)
{
    const QString k = key.toLower();
    currentPage = pageForKey(k);
    pageStack->setCurrentIndex(currentPage);
    applyNavStyle();
    if (k == QLatin1String("drop") || k == QLatin1String("npc") || k == QLatin1String("events")
        || k == QLatin1String("eventos"))
        gameToolsPanel->showSection(k);
}

void ServerManager::selectPage(int index)
{
    currentPage = index;
    pageStack->setCurrentIndex(index);
    applyNavStyle();
}

void ServerManager::applyNavStyle()
{
    const QelTheme::Mode mode = QelTheme::loadPreferredMode();
    for (int i = 0; i < 9; ++i)
        navButton(i)->setStyleSheet(QelTheme::sidebarButtonStyle(i == currentPage, mode));
}

void ServerManager::onThemeChanged()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QelTheme::apply(*app, QelTheme::loadPreferredMode());
    applyNavStyle();
}

void ServerManager::onLogMessage(const QString& server, const QString& msg)
{
    if (msg.isEmpty())
        return;
    QTextCursor cursor = logView->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("[%1] %2: %3")
                          .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), server, msg.trimmed()));
    cursor.insertBlock();
    LogLines::keepNewest(logView->document(), kLogBlockLimit);
    if (autoScrollCheck->isChecked()) {
        cursor.movePosition(QTextCursor::End);
        logView->setTextCursor(cursor);
        logView->ensureCursorVisible();
    }
}

void ServerManager::onStatusChanged(const QString& server, bool running)
{
    onLogMessage(server, running ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    if (!running)
        quitWhenServersEnded();
}

void ServerManager::loadSettingsToPanels()
{
    ProjectSettings* ps = ProjectSettings::instance();
    dataServerPanel->setBinaryPath(ps->dataServerBin());
    dataServerPanel->setWorkingDir(ps->dataServerDir());
    gameServerPanel->setBinaryPath(ps->gameServerBin());
    gameServerPanel->setWorkingDir(ps->gameServerDir());
    accountPanel->setAccountRoot(ps->accountDir());
    accountPanel->setAccountCreaterPath(ps->accountCreaterBin());
    accountPanel->reloadCatalogs();
    clientPanel->setWinePath(ps->winePath());
    clientPanel->setClientExe(ps->clientExe());
}

void ServerManager::onStartAll()
{
    if (!dataServerPanel->isRunning())
        dataServerPanel->startServer();
    QTimer::singleShot(1500, this, [this] {
        if (!gameServerPanel->isRunning())
            gameServerPanel->startServer();
    });
}

void ServerManager::onStopAll()
{
    if (gameServerPanel->isRunning())
        gameServerPanel->stopServer();
    QTimer::singleShot(1200, this, [this] {
        if (dataServerPanel->isRunning())
            dataServerPanel->stopServer();
    });
}

void ServerManager::applySettings()
{
    if (!settingsPage->saveToSettings())
        onLogMessage(QStringLiteral("Config"), QStringLiteral("Falha ao gravar a configuração."));
    loadSettingsToPanels();
    if (gameToolsPanel)
        gameToolsPanel->reload();
    if (itemsUnifiedPage)
        itemsUnifiedPage->reload();
    if (accountPanel)
        accountPanel->reloadCatalogs();
    onLogMessage(QStringLiteral("Config"), QStringLiteral("Caminhos atualizados."));
}

void ServerManager::onRescan()
{
    settingsPage->loadFromSettings();
    const QString root = ProjectSettings::findReleaseRoot();
    if (root.isEmpty()) {
        onLogMessage(QStringLiteral("Scan"), QStringLiteral("Nenhuma Release encontrada."));
        return;
    }
    ProjectSettings* ps = ProjectSettings::instance();
    ps->applyDefaultsFromReleaseRoot(root);
    if (!ps->save())
        onLogMessage(QStringLiteral("Scan"), QStringLiteral("Falha ao gravar a configuração."));
    settingsPage->loadFromSettings();
    loadSettingsToPanels();
    onLogMessage(QStringLiteral("Scan"), QStringLiteral("Binários re-detectados em ") + root);
}

void ServerManager::onEditIps()
{
    const ProjectInfo info = ProjectSettings::instance()->scanCurrentProject();
    if (info.basePath.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("IPs"), QStringLiteral("Configure a pasta Release primeiro."));
        return;
    }
    ConfigEditor editor(info, this);
    editor.exec();
}

bool ServerManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == serversView && event->type() == QEvent::Resize && serversSplitter) {
        const int side = dataServerPanel->minimumSizeHint().width() + gameServerPanel->minimumSizeHint().width()
                         + serversSplitter->handleWidth();
        const Qt::Orientation wanted = serversView->width() >= side ? Qt::Horizontal : Qt::Vertical;
        if (serversSplitter->orientation() != wanted) {
            serversSplitter->setOrientation(wanted);
            serversSplitter->setSizes({1000, 1000});
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ServerManager::closeEvent(QCloseEvent* event)
{
    if (quitIssued) {
        // The quit after "Parar servidores e fechar?" closes the window
        // again: let it go, saving nothing (the destructor stops what is
        // left). Refusing here would cancel the quit.
        event->accept();
        return;
    }
    const bool anyRunning = dataServerPanel->isRunning() || gameServerPanel->isRunning() || clientPanel->isRunning();
    if (!anyRunning && !quitRequested) {
        ProjectSettings::instance()->save();
        event->accept();
        return;
    }
    event->ignore();
    if (quitRequested)
        return;
    const auto answer = Dialogs::question(this, QStringLiteral("Sair"), QStringLiteral("Parar servidores e fechar?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    quitRequested = true;
    dataServerStopStepDone = false;
    if (gameServerPanel->isRunning())
        gameServerPanel->stopServer();
    QTimer::singleShot(1200, this, [this] {
        if (dataServerPanel->isRunning())
            dataServerPanel->stopServer();
        dataServerStopStepDone = true;
        quitWhenServersEnded();
    });
    // Each stop ends in a kill after its grace; should a finish report never
    // arrive, quit anyway (the destructor still waits for what is left).
    QTimer::singleShot(kQuitFallbackMs, this, [this] { finishQuit(); });
}

void ServerManager::quitWhenServersEnded()
{
    if (!quitRequested || !dataServerStopStepDone)
        return;
    if (gameServerPanel->isRunning() || dataServerPanel->isRunning())
        return;
    QTimer::singleShot(0, this, [this] { finishQuit(); });
}

void ServerManager::finishQuit()
{
    if (quitIssued)
        return;
    quitIssued = true;
    quitHandler();
}
