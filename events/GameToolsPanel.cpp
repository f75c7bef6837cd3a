/*
 * Forms the events hub: navigation buttons, a toolbar and a status line around a stack of section
 * pages. The item catalogue, the event model and the spawn catalogue are members here and the
 * pages borrow pointers to them, so a load replaces their contents in place and hands the same
 * addresses over again. Event files are first read into a separate model, which takes the old
 * one's place when the load allows it. Before the live file is written, exportRefusal decides
 * whether the model held may replace it. One index stands for a section in the button names, the
 * titles and the stack.
 */
#include "GameToolsPanel.h"

#include "AppSettings.h"
#include "ApplyPipeline.h"
#include "ChristmasEditorWidget.h"
#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "DropManagerWidget.h"
#include "EventListWidget.h"
#include "EvolutionMapWidget.h"
#include "MissionsEditorWidget.h"
#include "NpcCreateWizardDialog.h"
#include "NpcEventEditorWidget.h"
#include "NpcEventWizardDialog.h"
#include "NpcQuestEditorWidget.h"
#include "QelTheme.h"
#include "ScheduledEditorWidget.h"
#include "ServerEventsWidget.h"
#include "WrappedLabel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position in this list is the button id and the stack index. A new section needs its entry at
// the same place here, in titles(), in the addWidget calls of setupUi and in the numbers of
// sectionForKey.
const char* const kButtons[] = {"Visao geral", "Editor", "Evolucao", "Missoes", "Agenda",
                                "Natal",       "Quests", "Runtime",  "Drop"};
constexpr int kSectionCount = int(sizeof(kButtons) / sizeof(kButtons[0]));

// Section titles, index = stack index = navigation button id.
const QStringList& titles()
{
    static const QStringList table = {
        QStringLiteral("Visao geral — templates e ativacao"),
        QStringLiteral("Editor — troca de itens do NPC"),
        QStringLiteral("Evolucao do personagem"),
        QStringLiteral("Missoes diarias"),
        QStringLiteral("Agenda (Scheduled)"),
        QStringLiteral("Missoes de Natal"),
        QStringLiteral("Quests NPC"),
        QStringLiteral("Runtime e gameconfig"),
        QStringLiteral("Drop de monstros"),
    };
    return table;
}

QString eventoHint()
{
    return ApplyPipeline::reloadHintFor(QStringLiteral("evento"));
}

// Reduces a file path to its cleaned absolute folder, leaving the file name out. A template and
// the live file in one Data folder therefore give equal keys, while the same file name under
// another server folder gives a different one.
QString sameFolderKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

} // namespace

GameToolsPanel::GameToolsPanel(QWidget* parent)
    : QWidget(parent)
{
    // The widgets must exist first: loadAllData writes to the status label and calls into the
    // pages.
    setupUi();
    loadAllData();
}

// QWidget's own destructor would delete the stack too, but it runs after this class's members are
// destroyed, too late for pages that hold pointers to them. A child deleted here leaves its
// parent's list, so it is not deleted twice.
GameToolsPanel::~GameToolsPanel()
{
    // The pages borrow the catalogue, the model and the spawns: they go
    // before the members they point at.
    delete stack;
    stack = nullptr;
}

void GameToolsPanel::setupUi()
{
    setObjectName(QStringLiteral("EventsHub"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->setSpacing(12);

    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("EventsNav"));
    nav->setFixedWidth(168);
    // Asks Qt to paint this plain widget with the background that the style sheet gives it.
    nav->setAttribute(Qt::WA_StyledBackground, true);
    // The faint panel and its flat buttons come from the application sheet
    // ("EventsNav"), in the colours of the current mode.
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(8, 12, 8, 12);
    navLayout->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("EVENTOS"), nav);
    caption->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px; letter-spacing: 1px; padding: 0 8px 8px;"));
    navLayout->addWidget(caption);
    navGroup = new QButtonGroup(this);
    navGroup->setExclusive(true);
    // Each button gets its section index as its group id, so idClicked delivers a number that
    // setNavIndex can use directly.
    for (int i = 0; i < kSectionCount; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kButtons[i]), nav);
        b->setCheckable(true);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        navGroup->addButton(b, i);
        navButtons.append(b);
        navLayout->addWidget(b);
    }
    navLayout->addStretch(1);
    layout->addWidget(nav);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    titleLabel = new QLabel(QStringLiteral("Visao geral"), this);
    titleLabel->setObjectName(QStringLiteral("SectionTitle"));
    // The colour is the application sheet's title colour, readable in both modes.
    titleLabel->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    right->addWidget(titleLabel);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    auto* reloadButton = new QPushButton(QStringLiteral("Recarregar"), this);
    reloadButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    auto* exportButton = new QPushButton(QStringLiteral("Salvar / Exportar"), this);
    exportButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    auto* newButton = new QPushButton(QStringLiteral("Novo evento"), this);
    newButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#27ae60")));
    auto* more = new QToolButton(this);
    more->setText(QStringLiteral("Mais acoes"));
    // The button has no action of its own, so a press opens the menu at once.
    more->setPopupMode(QToolButton::InstantPopup);
    // The secondary button look, addressed to the tool button (the theme's
    // sheet names QPushButton only).
    QString moreStyle = QelTheme::secondaryButtonStyle(QelTheme::Dark);
    moreStyle.replace(QLatin1String("QPushButton"), QLatin1String("QToolButton"));
    more->setStyleSheet(moreStyle + QStringLiteral(" QToolButton::menu-indicator { image: none; }"));
    // Parented to the button because setMenu does not take ownership of the menu.
    auto* menu = new QMenu(more);
    connect(menu->addAction(QStringLiteral("Criar NPC de evento")), &QAction::triggered, this,
            &GameToolsPanel::onCreateNpc);
    connect(menu->addAction(QStringLiteral("Simular roleta de premios")), &QAction::triggered, this,
            &GameToolsPanel::onSimulateRates);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Carregar template Progressao")), &QAction::triggered, this,
            &GameToolsPanel::onLoadProgressaoTemplate);
    connect(menu->addAction(QStringLiteral("Carregar template Boas-Vindas")), &QAction::triggered, this,
            &GameToolsPanel::onLoadBoasVindasTemplate);
    more->setMenu(menu);
    toolbar->addWidget(reloadButton);
    toolbar->addWidget(exportButton);
    toolbar->addWidget(newButton);
    toolbar->addWidget(more);
    toolbar->addStretch(1);
    right->addLayout(toolbar);

    stack = new QStackedWidget(this);
    eventList = new EventListWidget(stack);
    eventEditor = new NpcEventEditorWidget(stack);
    evolutionPage = new EvolutionMapWidget(stack);
    missionsPage = new MissionsEditorWidget(stack);
    scheduledPage = new ScheduledEditorWidget(stack);
    christmasPage = new ChristmasEditorWidget(stack);
    questsPage = new NpcQuestEditorWidget(stack);
    serverEventsPage = new ServerEventsWidget(stack);
    dropPage = new DropManagerWidget(stack);
    // The order of these calls fixes the section indexes: eventList is 0, eventEditor 1, and so on
    // to dropPage at 8. Moving one line would put a page under another section's title and button.
    stack->addWidget(eventList);
    stack->addWidget(eventEditor);
    stack->addWidget(evolutionPage);
    stack->addWidget(missionsPage);
    stack->addWidget(scheduledPage);
    stack->addWidget(christmasPage);
    stack->addWidget(questsPage);
    stack->addWidget(serverEventsPage);
    stack->addWidget(dropPage);
    right->addWidget(stack, 1);

    statusLabel = new WrappedLabel(this);
    right->addWidget(statusLabel);
    layout->addLayout(right, 1);
    // setStatus also emits logMessage. Nobody outside can be connected while the constructor runs,
    // so this text and those of the first load show on the label but do not reach a listener
    // connected later.
    setStatus(QStringLiteral("Pronto."), false);

    // idClicked comes from clicks, not from setChecked, so setNavIndex can check a button without
    // being called again.
    connect(navGroup, &QButtonGroup::idClicked, this, &GameToolsPanel::onNavClicked);
    connect(reloadButton, &QPushButton::clicked, this, &GameToolsPanel::onReloadData);
    connect(exportButton, &QPushButton::clicked, this, &GameToolsPanel::onExportNpcEvento);
    connect(newButton, &QPushButton::clicked, this, &GameToolsPanel::onNewEvent);
    connect(eventList, &EventListWidget::editEventRequested, this, &GameToolsPanel::onEditEventFromList);
    connect(eventList, &EventListWidget::activeEventChanged, this, &GameToolsPanel::onActiveEventChanged);
    // A change of the live file that failed once begun: the editor shows
    // the file as it is on disk again, and the line says it failed.
    connect(eventList, &EventListWidget::activeEventChangeFailed, this, [this] {
        // reloadActiveEvent puts its own error on the status line when the file cannot be read, so
        // this text is set just for the case where the editor does show the disk's contents again.
        if (reloadActiveEvent())
            setStatus(QStringLiteral("Falha ao trocar o evento ativo; o editor mostra de novo o NPCEvento.txt do disco."),
                      true);
    });
    connect(evolutionPage, &EvolutionMapWidget::openProgressaoTemplate, this,
            &GameToolsPanel::onOpenProgressaoFromEvo);
    // One handler for the pages' status signals; the last message to arrive is the one the line
    // shows.
    auto toStatus = [this](const QString& text, bool isError) { setStatus(text, isError); };
    connect(missionsPage, &MissionsEditorWidget::statusMessage, this, toStatus);
    connect(scheduledPage, &ScheduledEditorWidget::statusMessage, this, toStatus);
    connect(christmasPage, &ChristmasEditorWidget::statusMessage, this, toStatus);
    connect(questsPage, &NpcQuestEditorWidget::statusMessage, this, toStatus);
    // Connected before the first load, once, so the drop page's own first
    // status reaches the status line too.
    connect(dropPage, &DropManagerWidget::statusMessage, this, toStatus);

    // Makes section 0 current, which also checks its button and sets the full title in place of
    // the short one given to the label above.
    setNavIndex(0);

    // Sections made in the main window build their widgets when first
    // shown. When the hub is first shown, before it is laid out, the
    // sections that set its size are built too (the drop page is the widest,
    // the missions page needs the most height, the runtime page asks for the
    // most), so the window looks as it does with every section built from
    // the start. The others wait for their own first showing.
    hubOnFirstShow = new FirstShowBuilder(this, [this] {
        // The casts give the list a single element type, QWidget*. The current section is read
        // when the hub is shown, not now, so a showSection call made before that decides which
        // page is built.
        for (QWidget* section : {stack->currentWidget(), static_cast<QWidget*>(missionsPage),
                                 static_cast<QWidget*>(dropPage), static_cast<QWidget*>(serverEventsPage)}) {
            // Looks among the section's direct children, so a builder belonging to a widget deeper
            // inside is not picked up. A section without a builder gives null and is skipped.
            if (auto* builder = section->findChild<FirstShowBuilder*>(QString(), Qt::FindDirectChildrenOnly))
                builder->ensureBuilt();
        }
    });
}

bool GameToolsPanel::reload()
{
    return loadAllData();
}

// Returns false when the item catalogue cannot be loaded. An unreadable event file or a drop
// warning still lets the load finish and return true, with the problem shown in the status line.
bool GameToolsPanel::loadAllData()
{
    AppSettings* settings = AppSettings::instance();
    settings->load();

    // Nothing read from another GameServer folder may be written into (or
    // moved in) the folder now configured: forget the old spawns at once.
    const QString gameServer = settings->gameServerPath();
    // An empty stored path means there is no earlier folder to forget. Both sides are cleaned, so
    // a trailing slash alone does not count as a change of folder.
    if (!spawnCatalog.gameServerPath.isEmpty()
        && QDir::cleanPath(spawnCatalog.gameServerPath) != QDir::cleanPath(gameServer)) {
        spawnCatalog = NpcSpawnCatalog();
        // Done before the catalogue is loaded, since a failure there returns early and the pages
        // would go on showing spawns of the former folder.
        handSpawnsToPages();
    }

    // On this return the model and the other pages keep what they had, possibly from the former
    // folder; exportRefusal compares the folders before such an event can be written.
    if (!catalog.load(settings->itemListPath(), settings->itemEffectPath())) {
        setStatus(QStringLiteral("Erro: ") + catalog.failureText(), true);
        return false;
    }

    // Read into a fresh model: a failed read never leaves half a file behind.
    NpcEventModel loaded;
    QString eventWarning;
    if (!loaded.load(settings->npcEventoPath())) {
        eventWarning = QStringLiteral("Aviso NPCEvento: ") + loaded.lastError;
        setStatus(eventWarning, true);
        // The editor always has a block to show; the model keeps the failed
        // load on record, so it is never saved over the file.
        loaded.addBlock(QStringLiteral("Novo NPC"));
    }
    // Taken over even after a failed read, unlike in reloadActiveEvent and loadEventFromPath: here
    // the editor gets the placeholder block, and the model's lastError makes exportRefusal turn an
    // export down.
    model = loaded;
    activeReloadFailure.clear();
    handModelToEditor();

    // The spawns are scanned before the event list is refreshed, because that refresh also fills
    // the table of merchant positions.
    spawnCatalog.scan(settings->gameServerPath());
    handSpawnsToPages();
    eventList->refresh();

    serverEventsPage->setGameServerPath(settings->gameServerPath());
    missionsPage->setCatalog(&catalog);
    missionsPage->setGameServerPath(settings->gameServerPath());
    scheduledPage->setGameServerPath(settings->gameServerPath());
    christmasPage->setGameServerPath(settings->gameServerPath());
    questsPage->setCatalog(&catalog);
    questsPage->setGameServerPath(settings->gameServerPath());
    dropPage->setCatalog(&catalog);
    dropPage->setGameServerPath(settings->gameServerPath());
    dropPage->reload();

    // A failed read of the event or of the drop files stays on the line, in
    // red, after the summary.
    QString summary = QStringLiteral("%1 itens · %2 NPCs no evento ativo · aplique no jogo com %3")
                          .arg(QString::number(catalog.items.size()), QString::number(model.blocks.size()), eventoHint());
    // Read after dropPage->reload(), so it speaks of the files just loaded. The summary replaces
    // the warning set earlier and whatever the pages reported meanwhile, which is why both
    // warnings are added to it again.
    const QString dropWarning = dropPage->loadWarning();
    if (!eventWarning.isEmpty())
        summary += QStringLiteral(" — ") + eventWarning;
    if (!dropWarning.isEmpty())
        summary += QStringLiteral(" — ") + dropWarning;
    setStatus(summary, !eventWarning.isEmpty() || !dropWarning.isEmpty());
    return true;
}

// Called after each replacement of the model. The address stays the same, so the editor cannot
// tell from the pointer that the contents are new; the call is what tells it.
void GameToolsPanel::handModelToEditor()
{
    eventEditor->setCatalog(&catalog);
    eventEditor->setModel(&model);
}

// Follows each change of spawnCatalog, whether it was emptied or scanned anew, for the same reason
// as handModelToEditor.
void GameToolsPanel::handSpawnsToPages()
{
    eventEditor->setSpawnCatalog(&spawnCatalog);
    eventList->setSpawnCatalog(&spawnCatalog);
}

// Sets the text, its colour and the remembered error flag together, then passes the text on as a
// log message. The message itself does not say whether it was an error.
void GameToolsPanel::setStatus(const QString& text, bool isError)
{
    statusError = isError;
    statusLabel->setText(text);
    statusLabel->setStyleSheet(isError ? QStringLiteral("color: #e74c3c; padding: 2px 0; font-size: 12px;")
                                       : QStringLiteral("color: #7a7a98; padding: 2px 0; font-size: 12px;"));
    emit logMessage(text);
}

// Turns a caller's key into a stack index, ignoring case: "Agenda" becomes "agenda" and gives 4.
// An unknown or empty key falls through to 0, the overview section.
int GameToolsPanel::sectionForKey(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("npc") || k == QLatin1String("editor"))
        return 1;
    if (k == QLatin1String("evo") || k == QLatin1String("evolution"))
        return 2;
    if (k == QLatin1String("missions"))
        return 3;
    if (k == QLatin1String("scheduled") || k == QLatin1String("agenda"))
        return 4;
    if (k == QLatin1String("christmas") || k == QLatin1String("natal"))
        return 5;
    if (k == QLatin1String("quests"))
        return 6;
    if (k == QLatin1String("server") || k == QLatin1String("runtime"))
        return 7;
    if (k == QLatin1String("drop"))
        return 8;
    return 0;
}

void GameToolsPanel::showSection(const QString& key)
{
    setNavIndex(sectionForKey(key));
}

// The one place that changes the section, so page, checked button and title stay in step. An index
// outside the stack, such as -1 or 9, changes nothing.
void GameToolsPanel::setNavIndex(int index)
{
    if (index < 0 || index >= stack->count())
        return;
    stack->setCurrentIndex(index);
    // The group is exclusive, so checking this button releases the one checked before.
    if (index < navButtons.size())
        navButtons.at(index)->setChecked(true);
    titleLabel->setText(titles().value(index));
}

void GameToolsPanel::onNavClicked(int index)
{
    setNavIndex(index);
}

void GameToolsPanel::onReloadData()
{
    loadAllData();
}

// Gives the reason why the held event must not be written over the live file, or an empty string
// when it may be. The live file's failed reload is asked first, since the model then still holds
// the previous event and its own lastError says nothing of that failure.
QString GameToolsPanel::exportRefusal() const
{
    if (!activeReloadFailure.isEmpty())
        return activeReloadFailure;
    if (!model.lastError.isEmpty()) {
        return QStringLiteral("O evento ativo nao pode ser carregado (%1), entao nada foi gravado: o editor nao "
                              "mostra o que o arquivo tem. Corrija o arquivo e use \"Recarregar\", ou abra um "
                              "template.")
            .arg(model.lastError);
    }
    const QString target = AppSettings::instance()->npcEventoPath();
    // The settings can name a new folder while the old event is still held, for example after
    // loadAllData stopped at the item list. Just the folders are compared, so a template from the
    // live file's own folder may be exported over it. A model with no source path passes this
    // test.
    if (!model.sourcePath.isEmpty() && sameFolderKey(model.sourcePath) != sameFolderKey(target)) {
        return QStringLiteral("O evento aberto foi lido de %1, mas o NPCEvento.txt configurado agora fica em %2. "
                              "Nada foi gravado: use \"Recarregar\" para abrir o evento da pasta nova.")
            .arg(QDir::toNativeSeparators(QFileInfo(model.sourcePath).absolutePath()),
                 QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
    }
    return QString();
}

void GameToolsPanel::onExportNpcEvento()
{
    // Asked before the editor is involved, so a refused export writes nothing.
    const QString refusal = exportRefusal();
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Salvar"), refusal);
        setStatus(QStringLiteral("Falha ao exportar NPCEvento."), true);
        return;
    }
    QString message;
    // The editor writes the file and fills in the message; the fallback text below covers a
    // failure that left it empty.
    if (eventEditor->exportToGameServer(&message)) {
        Dialogs::information(this, QStringLiteral("Salvo"),
                             message + QStringLiteral("\n\nNo jogo (GM):\n") + eventoHint());
        setStatus(QStringLiteral("NPCEvento.txt salvo."), false);
    } else {
        Dialogs::warning(this, QStringLiteral("Salvar"),
                         message.isEmpty() ? QStringLiteral("Falha ao exportar.") : message);
        setStatus(QStringLiteral("Falha ao exportar NPCEvento."), true);
    }
}

void GameToolsPanel::onActiveEventChanged()
{
    if (reloadActiveEvent())
        setStatus(QStringLiteral("Evento ativo atualizado — ") + eventoHint(), false);
}

// Reads the live file alone, without the item catalogue or the spawns. On success it replaces
// whatever the editor held, an opened template included. On failure it keeps the old model, sets
// the status line itself and returns false, so callers add their own text just on true.
bool GameToolsPanel::reloadActiveEvent()
{
    const QString path = AppSettings::instance()->npcEventoPath();
    NpcEventModel loaded;
    // The failure text is kept as a member and blocks exports until a later load succeeds and
    // clears it.
    if (!loaded.load(path)) {
        // The live file changed on disk but cannot be read back: the editor
        // keeps the previous event, and exporting it would undo the change.
        activeReloadFailure =
            QStringLiteral("O evento ativo foi trocado, mas %1 nao pode ser lido de novo (%2). O editor ainda mostra "
                           "o evento anterior; nada foi gravado. Use \"Recarregar\" depois de corrigir o arquivo.")
                .arg(path, loaded.lastError);
        setStatus(QStringLiteral("Falha ao recarregar o evento ativo: ") + loaded.lastError, true);
        return false;
    }
    model = loaded;
    activeReloadFailure.clear();
    handModelToEditor();
    return true;
}

// Common end of the template actions, the list's edit request and the new-event wizard. The model
// changes after the file has been read successfully; until then a missing or unreadable file costs
// a dialog and nothing else.
void GameToolsPanel::loadEventFromPath(const QString& path, const QString& title)
{
    if (!QFile::exists(path)) {
        Dialogs::warning(this, title, QStringLiteral("Arquivo nao encontrado:\n%1").arg(path));
        return;
    }
    NpcEventModel loaded;
    if (!loaded.load(path)) {
        // The event shown so far stays, in the model and in the editor.
        Dialogs::warning(this, title, loaded.lastError);
        return;
    }
    model = loaded;
    // The stale event that the stored failure warned about is no longer in the editor, so the
    // block on exporting goes with it.
    activeReloadFailure.clear();
    handModelToEditor();
    setStatus(QStringLiteral("%1 — %2 etapas.").arg(title, QString::number(model.blocks.size())), false);
    // Section 1 is the editor.
    setNavIndex(1);
}

// Resolves a bare file name against the configured server folder at the time of the call:
// NPCEvento_Progressao.txt becomes Data/NPCEvento_Progressao.txt below it.
void GameToolsPanel::loadEventTemplateFile(const QString& fileName, const QString& title)
{
    const QString path = QDir(AppSettings::instance()->gameServerPath())
                             .absoluteFilePath(QStringLiteral("Data/%1").arg(fileName));
    loadEventFromPath(path, title);
}

void GameToolsPanel::onEditEventFromList(const QString& filePath)
{
    loadEventFromPath(filePath, QFileInfo(filePath).fileName());
}

void GameToolsPanel::onLoadProgressaoTemplate()
{
    loadEventTemplateFile(QStringLiteral("NPCEvento_Progressao.txt"), QStringLiteral("Template Progressao"));
}

void GameToolsPanel::onOpenProgressaoFromEvo()
{
    loadEventTemplateFile(QStringLiteral("NPCEvento_Progressao.txt"), QStringLiteral("Template Progressao"));
}

void GameToolsPanel::onLoadBoasVindasTemplate()
{
    loadEventTemplateFile(QStringLiteral("NPCEvento_BoasVindas.txt"), QStringLiteral("Template Boas-Vindas"));
}

void GameToolsPanel::onNewEvent()
{
    NpcEventWizardDialog wizard(QDir(AppSettings::instance()->gameServerPath()).absoluteFilePath(QStringLiteral("Data")),
                                this);
    // A cancelled wizard leaves the list and the editor as they are; createdPath is read after
    // acceptance.
    if (wizard.exec() != QDialog::Accepted)
        return;
    // The list is rescanned first, so it can show the new file even if opening that file then
    // fails.
    eventList->refresh();
    loadEventFromPath(wizard.createdPath, QFileInfo(wizard.createdPath).fileName());
}

void GameToolsPanel::onCreateNpc()
{
    NpcCreateWizardDialog wizard(AppSettings::instance()->gameServerPath(), this);
    if (wizard.exec() != QDialog::Accepted)
        return;
    // Scans again so the pages can show the new NPC's position; the event model is not touched.
    spawnCatalog.scan(AppSettings::instance()->gameServerPath());
    handSpawnsToPages();
    setStatus(QStringLiteral("NPC criado: ") + wizard.createdName, false);
}

void GameToolsPanel::onSimulateRates()
{
    if (model.blocks.isEmpty()) {
        Dialogs::information(this, QStringLiteral("Roleta"),
                             QStringLiteral("Nenhum bloco carregado — abra o Editor primeiro."));
        return;
    }
    // The server draws 0..299 and pays the first prize whose rate is at
    // least the draw: a prize wins the draws above the highest rate listed
    // before it, up to its own rate. 64-bit, so no rate can overflow.
    constexpr qint64 kLastDraw = 299;
    QString html = QStringLiteral("<p style='font-size:13px'>Chance aproximada por faixa (servidor sorteia 0–299 e "
                                  "pega o <b>primeiro</b> premio com Rate &gt;= sorteio).</p>");
    // At most the first four blocks are listed, which keeps the dialog short.
    const int shown = int(qMin<qsizetype>(4, model.blocks.size()));
    for (int b = 0; b < shown; ++b) {
        const NpcEventBlock& block = model.blocks.at(b);
        html += QStringLiteral("<p><b>%1</b></p><ul>").arg(block.label.toHtmlEscaped());
        // Starts one below the lowest draw, so the first prize's range begins at 0. A negative
        // rate gets no draws and leaves this value unchanged.
        qint64 highest = -1;
        for (const EventItemReward& r : block.rewards) {
            const qint64 rate = r.rate;
            const qint64 lower = highest + 1;
            qint64 count = 0;
            // With rates 50, 30 and 400: the first wins draws 0 to 50, 51 of 300 or 17.0%. The
            // second starts at 51, above its own rate, and gets 0.0%. The third is cut at 299 and
            // wins 51 to 299, 249 draws or 83.0%.
            if (lower <= rate)
                count = qMax<qint64>(0, qMin(rate, kLastDraw) - qMax<qint64>(lower, 0) + 1);
            const double chance = double(count) * 100.0 / 300.0;
            html += QStringLiteral("<li>Item %1 — ~%2%</li>")
                        .arg(QString::number(r.itemId), QString::number(chance, 'f', 1));
            // Keeps the maximum, not the last rate: after 50 and 30 the next prize still starts at
            // 51, since draws up to 50 are already taken.
            highest = qMax(highest, rate);
        }
        html += QStringLiteral("</ul>");
    }
    Dialogs::information(this, QStringLiteral("Simular roleta"), html);
}

// The same numbering that sectionForKey returns, 0 to 8.
int GameToolsPanel::currentSection() const { return stack->currentIndex(); }
QString GameToolsPanel::sectionTitle() const { return titleLabel->text(); }
QString GameToolsPanel::statusText() const { return statusLabel->text(); }
