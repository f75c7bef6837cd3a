#pragma once

#include "NpcEventCatalog.h"

#include <QString>
#include <QWidget>

class FirstShowBuilder;
class NpcSpawnCatalog;
class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

// Section "Visao geral" of the events hub: the NPC event files of the
// GameServer's Data folder (the live NPCEvento.txt first, then the
// templates) with their state; activates a template over the live file or
// deactivates the live event, asks the hub to open a file in the editor, and
// shows, read-only, where the merchants of the selected file's levels stand.
class EventListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EventListWidget(QWidget* parent = nullptr);

    // Rescans the event files and rebuilds the page (row 0 selected).
    void refresh();
    // The hub's spawn catalogue (not owned; lives as long as the hub).
    void setSpawnCatalog(const NpcSpawnCatalog* catalog);
    // Entry of the table's current row, or null. Valid until the next refresh.
    const NpcEventEntry* selectedEntry() const;

    const NpcEventCatalog& eventCatalog() const { return catalog; }

public Q_SLOTS:
    void onActivate();
    void onDeactivate();
    void onEdit();
    void onRefresh();
    void onSelectionChanged();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // Absolute path of a listed event file to open in the editor.
    void editEventRequested(const QString& filePath);
    // After a template was activated or the live event deactivated (the
    // page has refreshed itself already).
    void activeEventChanged();
    // After an activation or deactivation that failed once it had begun
    // (a backup was made): the page has refreshed itself, and the event the
    // hub shows is to be read again from disk.
    void activeEventChangeFailed();

private:
    void setupUi();
    // The table from the scanned files, row 0 selected, and the spawns.
    void fillTables();
    void updateButtons();
    void updateSpawnTable();
    // The template table asks for no more height than its rows take, so
    // the position table gets the rest; the position table keeps its
    // header and one row.
    void fitTables();
    // Where the page is too short for every template row with the usual
    // gaps, the gaps narrow and the positions' title moves beside their
    // table, so the rows keep their room.
    void arrangeForHeight();
    // The height the page needs for every row with the usual gaps.
    int heightForAllRows() const;
    // After a failed change: what is on disk is shown again; when something
    // may have changed there, the hub is told too.
    void afterFailedChange(const QString& backupPath);

    NpcEventCatalog catalog;
    const NpcSpawnCatalog* spawnCatalog = nullptr;
    FirstShowBuilder* firstShow = nullptr;
    QBoxLayout* pageLayout = nullptr;
    QBoxLayout* buttonRow = nullptr;
    QFrame* spawnFrame = nullptr;
    QBoxLayout* spawnLayout = nullptr;
    bool compact = false;
    QTableWidget* table = nullptr;
    QTableWidget* spawnTable = nullptr;
    QLabel* hintLabel = nullptr;
    QLabel* spawnTitleLabel = nullptr;
    QPushButton* activateButton = nullptr;
    QPushButton* deactivateButton = nullptr;
    QPushButton* editButton = nullptr;
};
