#pragma once

#include "MobDropModel.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class FirstShowBuilder;
class ItemCatalog;
class QLabel;
class QLineEdit;
class QListView;
class MobListModel;
class QTableWidget;
class QTabWidget;

// Section "Drop de monstros" of the events hub: the 64 drop slots of one mob
// file of npc/ at a time, the global drop taxes of gameconfig.txt and the
// never-drop list BlockDropItem.txt, on three tabs. Every cell edit goes
// straight into the model; nothing reaches a file before its save button.
class DropManagerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DropManagerWidget(QWidget* parent = nullptr);
    ~DropManagerWidget() override;

    void setCatalog(const ItemCatalog* catalog);
    void setGameServerPath(const QString& path);
    void reload();

    const MobDropModel& dropModel() const { return model; }
    // The failure the last reload ended with ("Drop: … BlockDrop: …", or the
    // scan's own text); empty when everything was read.
    QString loadWarning() const { return lastLoadWarning; }
    // "—" for an id of 0 or less; the catalogue's label, or the id when there
    // is no catalogue.
    QString itemLabel(int id) const;

Q_SIGNALS:
    void statusMessage(const QString& text, bool isError = false);

private Q_SLOTS:
    void onMobFilterChanged(const QString& text);
    void onMobSelected();
    void onSaveMob();
    void onSaveTaxes();
    void onSaveBlocked();
    void onPickItemForSlot();
    void onClearSlot();
    void onCopyFromMob();
    void onTaxPresetCommon();
    void onTaxPresetRare();
    void onMobTableChanged(int row, int column);
    void onTaxTableChanged(int row, int column);
    void onBlockedTableChanged(int row, int column);
    void onAddBlockedRow();
    void onRemoveBlockedRow();

private:
    void setupUi();
    void buildMobTab(QWidget* page);
    void buildTaxTab(QWidget* page);
    void buildBlockedTab(QWidget* page);
    void loadSelectedMob();
    void rebuildMobList();
    void refreshMobTable();
    void refreshTaxTable();
    void refreshBlockedTable();
    int selectedMobTableRow() const;
    void applyTaxPreset(int tax);
    void setCellText(QTableWidget* table, int row, int column, const QString& text, bool editable);
    void showMobInfo();
    int pickItem();
    QString chooseSourceMob(const QStringList& fileNames);

    const ItemCatalog* itemCatalog = nullptr;
    MobDropModel model;
    QLineEdit* filterEdit = nullptr;
    QListView* mobList = nullptr;
    MobListModel* mobListModel = nullptr;
    QLabel* infoLabel = nullptr;
    QTableWidget* slotTable = nullptr;
    QTableWidget* taxTable = nullptr;
    QTableWidget* blockedTable = nullptr;
    QTabWidget* tabs = nullptr;
    bool updating = false;
    FirstShowBuilder* firstShow = nullptr;
    // The tax and blocked tabs.
    FirstShowBuilder* otherTabs = nullptr;
    bool constructing = false;
    // The last reload scanned npc/: the tax and blocked tables show what it read.
    bool tablesRead = false;
    QString lastLoadWarning;
    QMetaObject::Connection focusWatch;
};
