#pragma once

#include "ItemCatalog.h"
#include "NpcEventModel.h"
#include "NpcSpawnCatalog.h"

#include <QList>
#include <QString>
#include <QWidget>

class ChristmasEditorWidget;
class DropManagerWidget;
class EventListWidget;
class FirstShowBuilder;
class EvolutionMapWidget;
class MissionsEditorWidget;
class NpcEventEditorWidget;
class NpcQuestEditorWidget;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class ScheduledEditorWidget;
class ServerEventsWidget;

// The "Eventos" page: a navigation column of nine sections, the section
// title, a toolbar acting on the NPC trade event, the page stack and a status
// line. It owns the item catalogue, the NPC event and the spawn catalogue its
// sections share, lends them by pointer and reloads them in place.
class GameToolsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GameToolsPanel(QWidget* parent = nullptr);
    ~GameToolsPanel() override;

    // Runs loadAllData; true when the item catalogue loaded.
    bool reload();
    // Shows the section of a key ("npc", "drop", "agenda", ...; any other
    // key the overview).
    void showSection(const QString& key);

    // Re-reads the project paths, loads the item catalogue and, when that
    // worked, the active event and the spawns, and feeds every section.
    bool loadAllData();
    void setStatus(const QString& text, bool isError);
    void setNavIndex(int index);
    // Opens an event file (the live one or a template) into the editor.
    void loadEventFromPath(const QString& path, const QString& title);
    void loadEventTemplateFile(const QString& fileName, const QString& title);

    int currentSection() const;
    QString sectionTitle() const;
    QString statusText() const;
    bool statusIsError() const { return statusError; }
    const NpcEventModel& eventModel() const { return model; }
    const NpcSpawnCatalog& spawns() const { return spawnCatalog; }
    const ItemCatalog& items() const { return catalog; }

    static int sectionForKey(const QString& key);

public Q_SLOTS:
    void onReloadData();
    void onExportNpcEvento();
    void onLoadProgressaoTemplate();
    void onLoadBoasVindasTemplate();
    void onEditEventFromList(const QString& filePath);
    void onActiveEventChanged();
    void onNewEvent();
    void onCreateNpc();
    void onSimulateRates();
    void onOpenProgressaoFromEvo();
    void onNavClicked(int index);

Q_SIGNALS:
    void logMessage(const QString& message);

private:
    void setupUi();
    void handModelToEditor();
    void handSpawnsToPages();
    // Reads Data/NPCEvento.txt into the model and hands it to the editor;
    // false, with the failure on the status line, when it cannot be read.
    bool reloadActiveEvent();
    // Why "Salvar / Exportar" must not write now; empty when it may.
    QString exportRefusal() const;

    ItemCatalog catalog;
    NpcEventModel model;
    NpcSpawnCatalog spawnCatalog;
    QLabel* statusLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QStackedWidget* stack = nullptr;
    FirstShowBuilder* hubOnFirstShow = nullptr;
    QButtonGroup* navGroup = nullptr;
    QList<QPushButton*> navButtons;
    NpcEventEditorWidget* eventEditor = nullptr;
    EventListWidget* eventList = nullptr;
    ServerEventsWidget* serverEventsPage = nullptr;
    DropManagerWidget* dropPage = nullptr;
    EvolutionMapWidget* evolutionPage = nullptr;
    MissionsEditorWidget* missionsPage = nullptr;
    ScheduledEditorWidget* scheduledPage = nullptr;
    ChristmasEditorWidget* christmasPage = nullptr;
    NpcQuestEditorWidget* questsPage = nullptr;

    bool statusError = false;
    // Set when the last reload of the active event failed: the model then
    // no longer holds what the file holds, so exporting it would overwrite
    // the file with contents the operator never loaded from it.
    QString activeReloadFailure;
};
