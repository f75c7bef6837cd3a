#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "MissionForm.h"
#include "MissionsModel.h"

class FirstShowBuilder;
class ItemCatalog;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QTableWidget;

// Section "Missoes diarias" of the events hub: the missions of
// Data/Missions.xml in a list beside a form for the selected one. Every edit
// goes into the model at once; a field of the form is written back only when
// it now differs from what it was filled with, so whatever the form does not
// show or the operator did not touch (further classes, 64-bit rewards, the
// second and third effects, the index attributes) stays as read. "Salvar
// Missions.xml" writes the file with a timestamped backup and names the GM
// command that reloads it.
class MissionsEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MissionsEditorWidget(QWidget* parent = nullptr);

    // The hub's item catalogue (not owned, may be null): item names, effect
    // labels and the pickers.
    void setCatalog(ItemCatalog* catalog);
    // Data/Missions.xml of that GameServer folder, read at once. An empty or
    // relative folder is no folder: nothing is read, and saving is refused.
    void setGameServerPath(const QString& dir);
    // Reads the file again; unsaved edits are dropped.
    void reload();

protected:
    // Lays the free-item buttons out for the form's width.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void statusMessage(const QString& msg, bool isError);

private Q_SLOTS:
    void onSave();
    void onAdd();
    void onRemove();
    void onSelectionChanged();
    void onFieldEdited();
    void onAddMob();
    void onRemoveMob();
    void onAddFreeItem();
    void onRemoveFreeItem();
    void onPickFreeItem();
    void onPickFreeEffect();
    void onFreeItemCellChanged(int row, int col);

private:
    void setupUi();
    // The parts of the page, each with its wiring.
    void buildListPane(QSplitter* splitter);
    QWidget* buildMobGroup(QWidget* listPane);
    void buildFormPane(QSplitter* splitter);
    QGridLayout* buildFieldGrid(QWidget* form);
    QGroupBox* buildFreeItemGroup(QWidget* form);
    QHBoxLayout* buildButtonRow();
    void rebuildList();
    void updateListRow(int row);
    void loadSelectedToForm();
    void applyFormToSelected();
    // What the form shows now.
    MissionForm formNow() const;
    void onMobCellChanged(int row, int col);
    void onRewardEditFinished();
    bool acceptNumberCell(QTableWidget* table, int row, int col);
    void refreshFreeItemRow(int row);
    int pickItemId(int current);
    int pickEffectIndex(int current);
    QString itemName(int id) const;
    QString effectLabel(int index) const;
    void showCount();
    void arrangeFreeButtons(bool oneRow);
    // The line under the list, kept for a page not built yet.
    void showCountLine(const QString& style, const QString& text);
    void fail(const QString& message);

    MissionsModel model;
    ItemCatalog* catalog = nullptr;
    QString filePath;
    QTableWidget* missionList = nullptr;
    QLineEdit* nameEdit = nullptr;
    QSpinBox* idSpin = nullptr;
    QSpinBox* minLevelSpin = nullptr;
    QSpinBox* maxLevelSpin = nullptr;
    QComboBox* classCombo = nullptr;
    QTableWidget* mobTable = nullptr;
    QLineEdit* goldEdit = nullptr;
    QLineEdit* expEdit = nullptr;
    QTableWidget* freeItemTable = nullptr;
    QLabel* headerLabel = nullptr;
    FirstShowBuilder* firstShow = nullptr;
    QString countLineStyle = QStringLiteral("color:#7a7a98; font-size:12px;");
    QString countLineText;
    QLabel* countLabel = nullptr;
    QWidget* missionForm = nullptr;
    QList<QPushButton*> freeButtons;
    QGridLayout* freeButtonGrid = nullptr;
    bool freeButtonsInOneRow = false;
    bool updating = false;

    // The file exists but could not be read: saving would lose it.
    bool loadFailed = false;
    // The mission shown in the form, as it was when the form was filled.
    int formIndex = -1;
    MissionInfo formSource;
    // What the form's widgets were filled with, to tell the operator's
    // changes from values they merely show (the tables' rows are not used:
    // their cells carry what they were filled with).
    MissionForm filled;
};
