#pragma once

#include "NpcEventBlock.h"

#include <QString>
#include <QWidget>

#include <functional>

class FirstShowBuilder;
class ItemCatalog;
class NpcEventModel;
class NpcSpawnCatalog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTextEdit;

// Section "Editor" of the events hub: the blocks of the NPC event the hub
// holds (the live Data/NPCEvento.txt or a template opened into it). For each
// block what the player hands over (items and gold), the prize roulette and
// the merchant's speech; where the block's merchant (mob level 500 + block)
// stands on the map, and moving it in NPCGener.txt.
//
// Every edit is written through into the current block at once; a field is
// written back only when its widget differs from the value it was filled
// with, so a value the screen cannot show (a negative gold, an untouched
// prize's second key number, a place holder prize) stays as read. The file
// is written only by exportToGameServer.
class NpcEventEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NpcEventEditorWidget(QWidget* parent = nullptr);

    // None of the three is owned; each lives as long as the hub.
    void setCatalog(const ItemCatalog* catalog);
    void setModel(NpcEventModel* eventModel);
    void setSpawnCatalog(NpcSpawnCatalog* catalog);

    void refreshBlockList();

    // Writes the model to the GameServer's Data/NPCEvento.txt (backup
    // first). message, when given, receives the result text. False without
    // a model (message untouched) or when the save fails.
    bool exportToGameServer(QString* message);

    // Opens the item picker; the chosen id, or currentId when none was taken
    // (and always without a catalogue). The filter, or else the search
    // field's text, is the picker's initial filter.
    int pickItemId(int currentId, const QString& filter);

    void updateRequiredNameRow(int row);
    void updateRewardNameRow(int row);

    int currentBlockIndex() const { return currentBlock; }
    int currentGenerator() const { return currentGeneratorIndex; }

public Q_SLOTS:
    void onBlockChanged(int index);
    void onAddBlock();
    void onRemoveBlock();
    void onAddReward();
    void onRemoveReward();
    void onAddRequired();
    void onRemoveRequired();
    void onPickRequiredItem();
    void onPickRewardItem();
    void onRewardCellChanged(int row, int col);
    void onRequiredCellChanged(int row, int col);
    void onSaveSpawnPos();
    void loadCurrentBlockToUi();
    void saveUiToCurrentBlock();

Q_SIGNALS:
    void statusMessage(const QString& msg);

private:
    void setupUi();
    // The parts of the page, each with its wiring.
    QWidget* buildBlockCard();
    QWidget* buildMapGroup(QWidget* form);
    QWidget* buildRequiredGroup(QWidget* form);
    QWidget* buildRewardGroup(QWidget* form);
    QWidget* buildSpeechGroup(QWidget* form);
    bool hasCurrentBlock() const;
    // Selects a row of the block list without it counting as a change of block.
    void highlightRow(int row);
    void appendRequiredRow(int itemId, int amount, int source);
    void appendRewardRow(const EventItemReward& reward, int source);

    const ItemCatalog* catalog = nullptr;
    NpcSpawnCatalog* spawnCatalog = nullptr;
    NpcEventModel* model = nullptr;
    int currentBlock = -1;
    int currentGeneratorIndex = -1;
    FirstShowBuilder* firstShow = nullptr;
    bool updating = false;

    // What the screen was filled with, for the current block: fields whose
    // widgets still show these values are written back as they were read.
    NpcEventBlock filled;
    int filledGold = 0;
    int filledX = 0;
    int filledY = 0;

    QListWidget* blockList = nullptr;
    QLabel* infoLabel = nullptr;
    QLabel* positionLabel = nullptr;
    QSpinBox* xSpin = nullptr;
    QSpinBox* ySpin = nullptr;
    QPushButton* savePositionButton = nullptr;
    QTableWidget* requiredTable = nullptr;
    QLineEdit* searchEdit = nullptr;
    QSpinBox* goldSpin = nullptr;
    QTableWidget* rewardTable = nullptr;
    QCheckBox* showEffects = nullptr;
    QTextEdit* speechEdit = nullptr;
};
