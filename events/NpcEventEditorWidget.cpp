/*
 * Shows one block of the event model at a time and carries each edit back into it. Choosing a list
 * row runs onBlockChanged, which saves the form into the old block, moves currentBlock and refills
 * the form. Edits in the form run saveUiToCurrentBlock, which hands the whole form, with the
 * values it was filled with, to NpcEventFormReader. The updating flag and signal blockers keep
 * filling by code from counting as an edit. Rebuilding the list drops its selection, so callers
 * set a row afterwards. Map positions go another way: their button writes them through the spawn
 * catalogue at once.
 */
#include "NpcEventEditorWidget.h"

#include "ButtonRowLayout.h"
#include "FirstShowBuilder.h"
#include "Pickers.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "FormFields.h"
#include "ItemCatalog.h"
#include "NpcEventFormReader.h"
#include "NpcEventModel.h"
#include "NpcSpawnCatalog.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <climits>
#include <initializer_list>
#include <optional>

namespace {

// The ID has to stay in column 0 here and in RewardColumn, because rowSource reads a row's origin
// from column 0 of either table.
enum RequiredColumn { ReqId = 0, ReqName = 1, ReqAmount = 2, ReqColumns = 3 };
// The six effect columns must stay contiguous and in the order EF, V, EF, V, EF, V:
// appendRewardRow fills them by offset from RewEf1, and the show/hide loops run from RewEf1 (2) to
// RewV3 (7).
enum RewardColumn {
    RewId = 0,
    RewName = 1,
    RewEf1 = 2,
    RewV1,
    RewEf2,
    RewV2,
    RewEf3,
    RewV3,
    RewRate = 8,
    RewColumns = 9
};

constexpr int kMaxCoordinate = NpcSpawnInfo::kMaxCoordinate;

// The ID cell of a row carries the row's origin: the index of the entry of
// the block it was filled from, or -1 for a row added on screen.
constexpr int kSourceRole = Qt::UserRole + 1;

const char kHintStyle[] = "color: #8a8aa8; font-size: 12px;";

QTableWidgetItem* numberItem(int value)
{
    return new QTableWidgetItem(QString::number(value));
}

// Read-only, since the name is derived from the ID: updateRequiredNameRow and updateRewardNameRow
// fill it, and formRows is never asked for this column.
QTableWidgetItem* nameItem()
{
    auto* item = new QTableWidgetItem;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The origin is not the row's position. With three rows filled from a block, removing row 0 leaves
// row 0 with origin 1 and row 1 with origin 2. Typing a new ID or picking one changes only the
// cell's text, so the origin survives the edit.
int rowSource(const QTableWidget* table, int row)
{
    const QTableWidgetItem* item = table->item(row, 0);
    if (!item)
        return -1;
    const QVariant v = item->data(kSourceRole);
    return v.isValid() ? v.toInt() : -1;
}

// The rows of a table as the form reader takes them: the texts of the given
// columns, in that order, and each row's origin.
QList<NpcEventFormRow> formRows(const QTableWidget* table, std::initializer_list<int> columns)
{
    QList<NpcEventFormRow> rows;
    rows.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        NpcEventFormRow r;
        r.source = rowSource(table, row);
        for (const int column : columns) {
            const QTableWidgetItem* item = table->item(row, column);
            // A cell without an item still adds an empty text, so the positions in cells keep
            // matching the requested columns.
            r.cells.append(item ? item->text() : QString());
        }
        rows.append(r);
    }
    return rows;
}

QTableWidget* makeTable(const QStringList& headers, QWidget* parent)
{
    QTableWidget* table = FormFields::listTable(parent, headers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// The theme's button look with less room beside the text, so the rows of
// the form fit the narrow column beside the block list.
QPushButton* makeButton(const QString& text, const QString& style, QWidget* parent, int sidePadding = 12)
{
    // The padding rule comes after the theme's style so that it wins over an equally specific one
    // there. The single arg call fills both %1 markers.
    return FormFields::button(
        text, style + QStringLiteral(" QPushButton { padding-left: %1px; padding-right: %1px; }").arg(sidePadding),
        parent);
}

QVBoxLayout* groupLayout(QGroupBox* group)
{
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(8);
    return layout;
}

} // namespace

NpcEventEditorWidget::NpcEventEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    // The form is built at once, or, in the main window, when first shown:
    // from the model, catalogue and spawns it was given by then.
    firstShow = new FirstShowBuilder(this, [this] {
        // setupUi creates the widgets, so it has to come before the calls that fill them. Until it
        // has run the widget pointers are null, which is why the setters and the export ask
        // isBuilt first.
        setupUi();
        if (!model && !spawnCatalog)
            return;
        refreshBlockList();
        // highlightRow does not trigger onBlockChanged, so the form has to be loaded by an
        // explicit call after it.
        highlightRow(currentBlock);
        loadCurrentBlockToUi();
    });
    firstShow->buildUnlessDeferred();
}

void NpcEventEditorWidget::setupUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildBlockCard());

    // Right: the block's form in a scroll area.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll->viewport());
    form->setObjectName(QStringLiteral("NpcEventForm"));
    form->setStyleSheet(QStringLiteral("QWidget#NpcEventForm { background: transparent; }"));
    // In place before it is filled: moving a filled form styles it again.
    scroll->setWidget(form);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(4, 0, 8, 8);
    formLayout->setSpacing(12);

    infoLabel = new WrappedLabel(form);
    infoLabel->setObjectName(QStringLiteral("blockInfo"));
    infoLabel->setStyleSheet(QLatin1String(kHintStyle));
    formLayout->addWidget(infoLabel);

    formLayout->addWidget(buildMapGroup(form));
    formLayout->addWidget(buildRequiredGroup(form));
    // Only the reward group has a stretch factor, so spare height goes to the roulette table.
    formLayout->addWidget(buildRewardGroup(form), 1);
    formLayout->addWidget(buildSpeechGroup(form));

    layout->addWidget(scroll, 1);
}

// Left card: the blocks.
QWidget* NpcEventEditorWidget::buildBlockCard()
{
    const QString secondary = QelTheme::secondaryButtonStyle(QelTheme::Dark);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("Card"));
    card->setStyleSheet(QelTheme::cardStyle(QelTheme::Dark));
    card->setFixedWidth(200);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    auto* cardTitle = new QLabel(QStringLiteral("Etapas do evento"), card);
    cardTitle->setStyleSheet(QStringLiteral("color: #f0f0f8; font-weight: 700; font-size: 14px;"));
    cardLayout->addWidget(cardTitle);
    auto* cardHint = new WrappedLabel(QStringLiteral("Level do mob = 500 + ordem"), card);
    cardHint->setStyleSheet(QLatin1String(kHintStyle));
    cardLayout->addWidget(cardHint);
    blockList = new QListWidget(card);
    blockList->setObjectName(QStringLiteral("blockList"));
    // Labels can be much longer than the 200 pixel card, so they wrap onto more lines instead of
    // being cut with an ellipsis.
    blockList->setWordWrap(true);
    blockList->setTextElideMode(Qt::ElideNone);
    cardLayout->addWidget(blockList, 1);
    auto* blockButtons = new QHBoxLayout;
    // No side padding here: with the default 12 pixels on each side, only 12 of the fixed 36 would
    // be left for the sign.
    auto* addBlock = makeButton(QStringLiteral("+"), secondary, card, 0);
    addBlock->setToolTip(QStringLiteral("Adicionar etapa"));
    addBlock->setFixedWidth(36);
    auto* removeBlock = makeButton(QStringLiteral("-"), secondary, card, 0);
    removeBlock->setToolTip(QStringLiteral("Remover etapa"));
    removeBlock->setFixedWidth(36);
    blockButtons->addWidget(addBlock);
    blockButtons->addWidget(removeBlock);
    blockButtons->addStretch(1);
    cardLayout->addLayout(blockButtons);

    // This signal also fires when code changes the row. onAddBlock, onRemoveBlock and setModel
    // rely on that to load the new block, while highlightRow and refreshBlockList suppress it with
    // updating.
    connect(blockList, &QListWidget::currentRowChanged, this, &NpcEventEditorWidget::onBlockChanged);
    connect(addBlock, &QPushButton::clicked, this, &NpcEventEditorWidget::onAddBlock);
    connect(removeBlock, &QPushButton::clicked, this, &NpcEventEditorWidget::onRemoveBlock);
    return card;
}

QWidget* NpcEventEditorWidget::buildMapGroup(QWidget* form)
{
    const QString secondary = QelTheme::secondaryButtonStyle(QelTheme::Dark);
    auto* mapGroup = new QGroupBox(QStringLiteral("Onde fica no mapa"), form);
    auto* mapLayout = groupLayout(mapGroup);
    positionLabel = new WrappedLabel(QStringLiteral("Selecione uma etapa na lista."), mapGroup);
    positionLabel->setObjectName(QStringLiteral("positionLabel"));
    // The text set in loadCurrentBlockToUi uses b, br and code tags, so whatever is put into it
    // from the spawn data must be escaped.
    positionLabel->setTextFormat(Qt::RichText);
    positionLabel->setStyleSheet(QStringLiteral("color: #6fcf97; font-weight: 400;"));
    mapLayout->addWidget(positionLabel);
    auto* xyRow = new QHBoxLayout;
    // Unlike the gold, tables and speech, these two boxes are not wired to saveUiToCurrentBlock. A
    // changed coordinate stays on screen until the save button is pressed, and is lost when the
    // form is loaded again.
    xSpin = FormFields::spinBox(mapGroup, 0, kMaxCoordinate);
    ySpin = FormFields::spinBox(mapGroup, 0, kMaxCoordinate);
    for (QSpinBox* spin : {xSpin, ySpin})
        spin->setMinimumWidth(84);
    savePositionButton = makeButton(QStringLiteral("Salvar posicao"), secondary, mapGroup);
    xyRow->addWidget(new QLabel(QStringLiteral("X"), mapGroup));
    xyRow->addWidget(xSpin);
    xyRow->addWidget(new QLabel(QStringLiteral("Y"), mapGroup));
    xyRow->addWidget(ySpin);
    xyRow->addWidget(savePositionButton);
    xyRow->addStretch(1);
    mapLayout->addLayout(xyRow);

    connect(savePositionButton, &QPushButton::clicked, this, &NpcEventEditorWidget::onSaveSpawnPos);
    return mapGroup;
}

QWidget* NpcEventEditorWidget::buildRequiredGroup(QWidget* form)
{
    const QString primary = QelTheme::primaryButtonStyle(QelTheme::Dark);
    const QString secondary = QelTheme::secondaryButtonStyle(QelTheme::Dark);
    auto* requiredGroup = new QGroupBox(QStringLiteral("O que o jogador entrega"), form);
    auto* requiredLayout = groupLayout(requiredGroup);
    requiredTable = makeTable({QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("Qtd")}, requiredGroup);
    requiredTable->setObjectName(QStringLiteral("requiredTable"));
    requiredTable->setColumnWidth(ReqId, 64);
    requiredTable->setColumnWidth(ReqName, 240);
    requiredTable->setMaximumHeight(140);
    requiredLayout->addWidget(requiredTable);
    // The button rows go on onto a second line where the column is narrow.
    auto* requiredButtons = new ButtonRowLayout;
    auto* pickRequired = makeButton(QStringLiteral("Buscar…"), primary, requiredGroup);
    auto* addRequired = makeButton(QStringLiteral("Adicionar item"), secondary, requiredGroup);
    auto* removeRequired = makeButton(QStringLiteral("Remover"), secondary, requiredGroup);
    searchEdit = new QLineEdit(requiredGroup);
    searchEdit->setPlaceholderText(QStringLiteral("Nome ou ID…"));
    searchEdit->setMaximumWidth(160);
    QelTheme::styleLineEdit(searchEdit, QelTheme::Search);
    requiredButtons->addWidget(pickRequired);
    requiredButtons->addWidget(addRequired);
    requiredButtons->addWidget(removeRequired);
    requiredButtons->addWidget(searchEdit);
    requiredButtons->addStretch();
    requiredLayout->addLayout(requiredButtons);
    goldSpin = FormFields::spinBox(requiredGroup, 0, NpcEventFormReader::kGoldMax);
    goldSpin->setPrefix(QStringLiteral("Gold + "));
    goldSpin->setMinimumWidth(200);
    auto* goldRow = new QHBoxLayout;
    goldRow->addWidget(goldSpin);
    goldRow->addStretch(1);
    requiredLayout->addLayout(goldRow);

    connect(pickRequired, &QPushButton::clicked, this, &NpcEventEditorWidget::onPickRequiredItem);
    // Pressing Enter in the search field does the same as the pick button; pickItemId then reads
    // the field's text as the initial filter.
    connect(searchEdit, &QLineEdit::returnPressed, this, &NpcEventEditorWidget::onPickRequiredItem);
    connect(addRequired, &QPushButton::clicked, this, &NpcEventEditorWidget::onAddRequired);
    connect(removeRequired, &QPushButton::clicked, this, &NpcEventEditorWidget::onRemoveRequired);
    // cellChanged fires for cells set by code as well as for typed ones, so code that fills this
    // table blocks its signals first.
    connect(requiredTable, &QTableWidget::cellChanged, this, &NpcEventEditorWidget::onRequiredCellChanged);
    connect(goldSpin, &QSpinBox::valueChanged, this, &NpcEventEditorWidget::saveUiToCurrentBlock);
    return requiredGroup;
}

QWidget* NpcEventEditorWidget::buildRewardGroup(QWidget* form)
{
    const QString primary = QelTheme::primaryButtonStyle(QelTheme::Dark);
    const QString secondary = QelTheme::secondaryButtonStyle(QelTheme::Dark);
    auto* rewardGroup = new QGroupBox(QStringLiteral("O que o jogador recebe (roleta)"), form);
    auto* rewardLayout = groupLayout(rewardGroup);
    auto* rateHint = new WrappedLabel(QStringLiteral("Rate define a faixa da roleta (ex.: 100 ≈ 33%, 200 ≈ 33%, 300 ≈ 34%). "
                                                     "Quanto menor o Rate, mais cedo o item entra no sorteio."),
                                      rewardGroup);
    rateHint->setStyleSheet(QStringLiteral("color: #8a8aa8; font-size: 12px; font-weight: 400;"));
    rewardLayout->addWidget(rateHint);
    rewardTable = makeTable({QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("EF1"), QStringLiteral("V1"),
                             QStringLiteral("EF2"), QStringLiteral("V2"), QStringLiteral("EF3"), QStringLiteral("V3"),
                             QStringLiteral("Rate")},
                            rewardGroup);
    rewardTable->setObjectName(QStringLiteral("rewardTable"));
    rewardTable->setColumnWidth(RewId, 56);
    rewardTable->setColumnWidth(RewName, 200);
    // The effect columns start hidden to match the unchecked box. Hidden cells still hold their
    // items, so formRows reads them and the effects are kept whether or not they are visible.
    for (int c = RewEf1; c <= RewV3; ++c) {
        rewardTable->setColumnWidth(c, 56);
        rewardTable->setColumnHidden(c, true);
    }
    rewardTable->setColumnWidth(RewRate, 64);
    rewardTable->setMinimumHeight(140);
    rewardLayout->addWidget(rewardTable, 1);
    auto* rewardButtons = new ButtonRowLayout;
    auto* pickReward = makeButton(QStringLiteral("Buscar item…"), primary, rewardGroup);
    auto* addReward = makeButton(QStringLiteral("Adicionar premio"), secondary, rewardGroup);
    auto* removeReward = makeButton(QStringLiteral("Remover"), secondary, rewardGroup);
    showEffects = new QCheckBox(QStringLiteral("Mostrar efeitos (EF)"), rewardGroup);
    rewardButtons->addWidget(pickReward);
    rewardButtons->addWidget(addReward);
    rewardButtons->addWidget(removeReward);
    rewardButtons->addStretch();
    rewardButtons->addWidget(showEffects);
    rewardLayout->addLayout(rewardButtons);

    connect(pickReward, &QPushButton::clicked, this, &NpcEventEditorWidget::onPickRewardItem);
    connect(addReward, &QPushButton::clicked, this, &NpcEventEditorWidget::onAddReward);
    connect(removeReward, &QPushButton::clicked, this, &NpcEventEditorWidget::onRemoveReward);
    connect(rewardTable, &QTableWidget::cellChanged, this, &NpcEventEditorWidget::onRewardCellChanged);
    connect(showEffects, &QCheckBox::toggled, this, [this](bool checked) {
        for (int c = RewEf1; c <= RewV3; ++c)
            rewardTable->setColumnHidden(c, !checked);
    });
    return rewardGroup;
}

QWidget* NpcEventEditorWidget::buildSpeechGroup(QWidget* form)
{
    auto* speechGroup = new QGroupBox(QStringLiteral("Fala do NPC apos a troca"), form);
    auto* speechLayout = groupLayout(speechGroup);
    speechEdit = new QTextEdit(speechGroup);
    // Only the plain text is read back, so pasted formatting would show on screen and then be
    // lost.
    speechEdit->setAcceptRichText(false);
    speechEdit->setFixedHeight(72);
    speechEdit->setPlaceholderText(QStringLiteral("Mensagem que o NPC diz depois da troca…"));
    QelTheme::styleTextArea(speechEdit);
    speechLayout->addWidget(speechEdit);

    // Runs on each change of the text, so the model follows the typing and there is nothing left
    // to commit when another block is chosen.
    connect(speechEdit, &QTextEdit::textChanged, this, &NpcEventEditorWidget::saveUiToCurrentBlock);
    return speechGroup;
}

// ------------------------------------------------------------------ feeding

void NpcEventEditorWidget::setCatalog(const ItemCatalog* itemCatalog)
{
    // The pointer is stored even before the form exists; the first build then uses it for the
    // block labels and item names.
    catalog = itemCatalog;
    if (!firstShow->isBuilt())
        return;
    // Only the name cells change: nothing is written back into the model.
    for (int r = 0; r < requiredTable->rowCount(); ++r)
        updateRequiredNameRow(r);
    for (int r = 0; r < rewardTable->rowCount(); ++r)
        updateRewardNameRow(r);
}

void NpcEventEditorWidget::setModel(NpcEventModel* eventModel)
{
    model = eventModel;
    // What the screen shows belongs to the model's previous contents.
    currentBlock = -1;
    if (!firstShow->isBuilt()) {
        // The first block is the one the form shows once built.
        if (model && !model->blocks.isEmpty())
            currentBlock = 0;
        return;
    }
    // currentBlock is already -1 here, so when row 0 is selected below, onBlockChanged has no
    // block to save into. Otherwise the old model's values on screen would be written into the new
    // model's block.
    refreshBlockList();
    if (model && !model->blocks.isEmpty())
        blockList->setCurrentRow(0);
    else
        loadCurrentBlockToUi();
}

void NpcEventEditorWidget::setSpawnCatalog(NpcSpawnCatalog* spawns)
{
    spawnCatalog = spawns;
    if (!firstShow->isBuilt())
        return;
    // The list is rebuilt because its labels contain spawn locations. currentBlock is unchanged,
    // so the same block is shown again; its edits are already in the model, but coordinates typed
    // and not yet saved are replaced by the catalogue's.
    refreshBlockList();
    highlightRow(currentBlock);
    loadCurrentBlockToUi();
}

// Compares with the model's present size on each call, so an index left over from a longer list
// counts as no block instead of reaching outside it.
bool NpcEventEditorWidget::hasCurrentBlock() const
{
    return model && currentBlock >= 0 && currentBlock < model->blocks.size();
}

// An index outside the list clears the selection. The guard puts updating back to its former value
// on leaving, and currentBlock itself is not touched.
void NpcEventEditorWidget::highlightRow(int row)
{
    const QScopedValueRollback<bool> guard(updating, true);
    blockList->setCurrentRow(row >= 0 && row < blockList->count() ? row : -1);
}

void NpcEventEditorWidget::refreshBlockList()
{
    // Clearing the list can change its current row. Without the guard onBlockChanged would run and
    // set currentBlock to -1, and callers that highlight the same block afterwards would lose it.
    const QScopedValueRollback<bool> guard(updating, true);
    blockList->clear();
    if (model) {
        for (int i = 0; i < model->blocks.size(); ++i) {
            const NpcEventBlock& b = model->blocks.at(i);
            QString request;
            // The first required item speaks for the block and the others are only counted: with
            // three entries the label shows the first one's name followed by " +2". If the first
            // ID is 0 or less, the whole request part is left out.
            if (!b.requiredItems.isEmpty() && b.requiredItems.first().itemId > 0) {
                const int id = b.requiredItems.first().itemId;
                request = catalog ? catalog->itemLabel(id) : QStringLiteral("[%1]").arg(id);
                if (b.requiredItems.size() > 1)
                    request += QStringLiteral(" +%1").arg(b.requiredItems.size() - 1);
            }
            const QString requestPart = request.isEmpty() ? QString() : QStringLiteral(" — pede %1").arg(request);
            QString locationPart;
            if (spawnCatalog) {
                const QString location = spawnCatalog->formatBlockLocation(i);
                // formatBlockLocation reports a missing spawn as text, recognised here by its
                // opening words. Changing that wording in the catalogue would make the text appear
                // in the list as if it were a location.
                if (!location.startsWith(QLatin1String("sem spawn")))
                    locationPart = QStringLiteral("  @ %1").arg(location);
            }
            // All five texts go in with one arg call, so a percent sign with a digit inside a
            // block label or item name is not taken for a marker, as it could be with chained
            // calls. A block 3 of level 503 starts with "[3]" and has "(Lv 503)" after its label.
            blockList->addItem(QStringLiteral("[%1] %2  (Lv %3)%4%5")
                                   .arg(QString::number(i), b.label, QString::number(b.level), requestPart,
                                        locationPart));
        }
    }
    // Ends with no row selected, so that a later setCurrentRow(0) is a real change and emits
    // currentRowChanged.
    blockList->setCurrentRow(-1);
}

// ------------------------------------------------------------------ blocks

void NpcEventEditorWidget::onBlockChanged(int index)
{
    if (updating)
        return;
    // Must come before currentBlock moves: the save goes to whichever block currentBlock names, so
    // in the other order the old block's screen would be written into the new one.
    saveUiToCurrentBlock();
    currentBlock = index;
    loadCurrentBlockToUi();
}

void NpcEventEditorWidget::onAddBlock()
{
    if (!model)
        return;
    saveUiToCurrentBlock();
    model->addBlock(QString());
    refreshBlockList();
    // Selecting the last row leads to onBlockChanged, which makes it the current block and loads
    // it. No separate load is needed.
    blockList->setCurrentRow(blockList->count() - 1);
}

void NpcEventEditorWidget::onRemoveBlock()
{
    if (!hasCurrentBlock())
        return;
    if (Dialogs::question(this, QStringLiteral("Remover"), QStringLiteral("Remover este NPC da cadeia?"),
                          QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int removed = currentBlock;
    currentBlock = -1; // the removed block's values never reach another block
    model->removeBlock(removed);
    refreshBlockList();
    // Stays at the same position, or moves to the new last row if the end was removed: removing
    // block 4 of blocks 0 to 4 leaves four rows, and qMin(4, 3) selects row 3. With no blocks left
    // there is no row to select, so the form is reset directly.
    if (blockList->count() > 0)
        blockList->setCurrentRow(qMin(removed, blockList->count() - 1));
    else
        loadCurrentBlockToUi();
}

// Appends at the end and leaves the name cell empty, so callers follow with updateRequiredNameRow
// when there is an ID to look up. source is the index in the block's requiredItems, or -1 for a
// new row. Callers block the table's signals, since each setItem would otherwise save a
// half-filled row.
void NpcEventEditorWidget::appendRequiredRow(int itemId, int amount, int source)
{
    const int row = requiredTable->rowCount();
    requiredTable->insertRow(row);
    QTableWidgetItem* id = numberItem(itemId);
    id->setData(kSourceRole, source);
    requiredTable->setItem(row, ReqId, id);
    requiredTable->setItem(row, ReqName, nameItem());
    // An amount below 1 is shown as 1, so the cell can differ from what the block holds.
    requiredTable->setItem(row, ReqAmount, numberItem(amount < 1 ? 1 : amount));
}

void NpcEventEditorWidget::appendRewardRow(const EventItemReward& r, int source)
{
    const int row = rewardTable->rowCount();
    rewardTable->insertRow(row);
    QTableWidgetItem* id = numberItem(r.itemId);
    id->setData(kSourceRole, source);
    rewardTable->setItem(row, RewId, id);
    rewardTable->setItem(row, RewName, nameItem());
    // Listed in column order, because value i goes to column RewEf1 + i: i = 3 puts v2 into column
    // 5, which is RewV2.
    const int values[] = {r.ef1, r.v1, r.ef2, r.v2, r.ef3, r.v3};
    for (int i = 0; i < 6; ++i)
        rewardTable->setItem(row, RewEf1 + i, numberItem(values[i]));
    rewardTable->setItem(row, RewRate, numberItem(r.rate));
}

void NpcEventEditorWidget::loadCurrentBlockToUi()
{
    // Reset before anything else, so a block without a spawn cannot keep the previous block's
    // generator and have its position saved there.
    currentGeneratorIndex = -1;
    if (!hasCurrentBlock()) {
        infoLabel->clear();
        positionLabel->setText(QStringLiteral("Posição no mapa: selecione um NPC na lista."));
        return;
    }
    const NpcEventBlock& b = model->blocks.at(currentBlock);
    // A copy, not a reference: saveUiToCurrentBlock changes the block in the model, while this
    // must keep the values as they were at load time for the comparison.
    filled = b;
    // Holds off saveUiToCurrentBlock while the form is half filled; a save at that point would mix
    // this block's values with those of the block shown before.
    const QScopedValueRollback<bool> guard(updating, true);

    if (spawnCatalog) {
        const QList<NpcSpawnInfo> spawns = spawnCatalog->spawnsForBlock(currentBlock);
        const QSignalBlocker bx(xSpin);
        const QSignalBlocker by(ySpin);
        if (!spawns.isEmpty()) {
            // A block can have several spawns. All are listed in the label, but the boxes and the
            // save button work on the first one only.
            xSpin->setValue(spawns.first().startX);
            ySpin->setValue(spawns.first().startY);
            currentGeneratorIndex = spawns.first().generatorIndex;
            savePositionButton->setEnabled(true);
            QStringList lines;
            for (const NpcSpawnInfo& s : spawns) {
                // The leader name comes from the spawn data and goes into rich text, so it is
                // escaped to keep characters such as < or & from being read as markup.
                lines << QStringLiteral("X <b>%1</b> · Y <b>%2</b> — <code>npc/%3</code> (gerador #%4)")
                             .arg(QString::number(s.startX), QString::number(s.startY), s.leader.toHtmlEscaped(),
                                  QString::number(s.generatorIndex));
            }
            positionLabel->setText(QStringLiteral("<b>Posição no mapa (Level %1):</b><br>%2")
                                       .arg(QString::number(b.level), lines.join(QStringLiteral("<br>"))));
        } else {
            positionLabel->setText(
                QStringLiteral("<b>Posição:</b> nenhum spawn Level <b>%1</b> em NPCGener.txt.").arg(b.level));
            xSpin->setValue(0);
            ySpin->setValue(0);
            // The zeros stand for no spawn, so the button is disabled to keep 0,0 from being taken
            // as a position to save.
            savePositionButton->setEnabled(false);
        }
        // Read back from the boxes, not from the spawn, because a spin box clamps to its range. A
        // value beyond the maximum shows as the maximum, and comparing with that shown number
        // tells an untouched box from an edited one.
        filledX = xSpin->value();
        filledY = ySpin->value();
    }

    infoLabel->setText(QStringLiteral("Bloco #%1 no NPCEvento.txt → mob merchant com Level = %2.")
                           .arg(QString::number(currentBlock), QString::number(b.level)));

    {
        const QSignalBlocker block(goldSpin);
        goldSpin->setValue(b.goldRequired);
        // Taken from the box after clamping: a stored gold of -5 shows as 0 and filledGold becomes
        // 0, so an untouched box still compares equal, while filled keeps the -5.
        filledGold = goldSpin->value();
    }
    {
        const QSignalBlocker block(requiredTable);
        // Starting from an empty table makes row i and entry i the same during the fill, so i can
        // serve as both the row to name and the origin to store.
        requiredTable->setRowCount(0);
        for (int i = 0; i < b.requiredItems.size(); ++i) {
            appendRequiredRow(b.requiredItems.at(i).itemId, b.requiredItems.at(i).amount, i);
            updateRequiredNameRow(i);
        }
    }
    {
        const QSignalBlocker block(rewardTable);
        rewardTable->setRowCount(0);
        for (int i = 0; i < b.rewards.size(); ++i) {
            appendRewardRow(b.rewards.at(i), i);
            updateRewardNameRow(i);
        }
    }
    {
        const QSignalBlocker block(speechEdit);
        // The speech box shows the block's npcName. setPlainText also clears the undo history, so
        // undo cannot bring another block's speech into this one.
        speechEdit->setPlainText(b.npcName);
    }
}

// Reads the entire form on each call, whichever widget changed. filled is not renewed here, so it
// keeps the values from the last load: typing a field's first value again makes it count as
// untouched.
void NpcEventEditorWidget::saveUiToCurrentBlock()
{
    if (updating || !hasCurrentBlock())
        return;
    NpcEventForm form;
    form.gold = goldSpin->value();
    form.speech = speechEdit->toPlainText();
    // The reader gets the cells by position, so the order of these lists is part of the agreement
    // with it. The name columns are left out because they are only derived from the ID.
    form.required = formRows(requiredTable, {ReqId, ReqAmount});
    form.rewards = formRows(rewardTable, {RewId, RewEf1, RewV1, RewEf2, RewV2, RewEf3, RewV3, RewRate});
    NpcEventFormReader::apply(filled, filledGold, form, &model->blocks[currentBlock]);
}

// ------------------------------------------------------------------ rows

void NpcEventEditorWidget::onAddRequired()
{
    // At the limit the click does nothing and the table stays as it is.
    if (requiredTable->rowCount() >= NpcEventModel::kMaxRequired)
        return;
    {
        const QSignalBlocker block(requiredTable);
        // An ID of 0 stands for no item yet and its name cell stays blank. The signals are blocked
        // so that the finished row is saved once, below, and not cell by cell.
        appendRequiredRow(0, 1, -1);
    }
    saveUiToCurrentBlock();
}

// Removing a row does not emit cellChanged, so the save has to be called here. The remaining rows
// keep their stored origins although their positions shift.
void NpcEventEditorWidget::onRemoveRequired()
{
    const int row = requiredTable->currentRow();
    if (row >= 0) {
        const QSignalBlocker block(requiredTable);
        requiredTable->removeRow(row);
    }
    saveUiToCurrentBlock();
}

void NpcEventEditorWidget::onAddReward()
{
    {
        const QSignalBlocker block(rewardTable);
        EventItemReward r;
        r.rate = 100;
        // The new prize has origin -1, so the reader can tell it from the rows that came from the
        // block.
        appendRewardRow(r, -1);
    }
    saveUiToCurrentBlock();
}

void NpcEventEditorWidget::onRemoveReward()
{
    const int row = rewardTable->currentRow();
    if (row >= 0) {
        const QSignalBlocker block(rewardTable);
        rewardTable->removeRow(row);
    }
    saveUiToCurrentBlock();
}

void NpcEventEditorWidget::onRequiredCellChanged(int row, int col)
{
    if (updating)
        return;
    // Only an edit of the ID can change the name, so other columns go straight to the save.
    if (col == ReqId)
        updateRequiredNameRow(row);
    saveUiToCurrentBlock();
}

void NpcEventEditorWidget::onRewardCellChanged(int row, int col)
{
    if (updating)
        return;
    if (col == RewId)
        updateRewardNameRow(row);
    saveUiToCurrentBlock();
}

// Blanks the name when the ID is 0 or less or no catalogue is set. Rows whose cells are not there
// yet are skipped.
void NpcEventEditorWidget::updateRequiredNameRow(int row)
{
    QTableWidgetItem* id = requiredTable->item(row, ReqId);
    QTableWidgetItem* name = requiredTable->item(row, ReqName);
    if (!id || !name)
        return;
    const int itemId = FormFields::cellNumber(requiredTable, row, ReqId);
    // Writing the name would emit cellChanged and start a save. Blocking it lets setCatalog
    // refresh the names without touching the model.
    const QSignalBlocker block(requiredTable);
    name->setText(itemId > 0 && catalog ? catalog->itemLabel(itemId) : QString());
}

void NpcEventEditorWidget::updateRewardNameRow(int row)
{
    QTableWidgetItem* id = rewardTable->item(row, RewId);
    QTableWidgetItem* name = rewardTable->item(row, RewName);
    if (!id || !name)
        return;
    const int itemId = FormFields::cellNumber(rewardTable, row, RewId);
    const QSignalBlocker block(rewardTable);
    name->setText(itemId > 0 && catalog ? catalog->itemLabel(itemId) : QString());
}

int NpcEventEditorWidget::pickItemId(int currentId, const QString& filter)
{
    if (!catalog)
        return currentId;
    // The search field stands in the group of required items, but both pick buttons pass an empty
    // filter, so its text also serves as the filter when picking a prize.
    const QString initial = filter.isEmpty() ? searchEdit->text().trimmed() : filter;
    int chosen = 0;
    // An accepted picker that leaves the ID at 0 counts as nothing chosen, so the row keeps its
    // old ID.
    if (Pickers::item(this, catalog, initial, &chosen) && chosen > 0)
        return chosen;
    return currentId;
}

void NpcEventEditorWidget::onPickRequiredItem()
{
    // Picking needs a row to put the item in. An empty table gets a new one; a table with rows but
    // none current uses its last, so with three rows the pick goes to row 2.
    if (requiredTable->currentRow() < 0 && requiredTable->rowCount() == 0)
        onAddRequired();
    int row = requiredTable->currentRow();
    if (row < 0)
        row = requiredTable->rowCount() - 1;
    if (row < 0)
        return;
    const int id = pickItemId(FormFields::cellNumber(requiredTable, row, ReqId), QString());
    {
        const QSignalBlocker block(requiredTable);
        // The text of the existing cell is changed instead of setting a new item, because a new
        // item would lose the origin stored in the cell.
        if (QTableWidgetItem* cell = requiredTable->item(row, ReqId))
            cell->setText(QString::number(id));
    }
    updateRequiredNameRow(row);
    saveUiToCurrentBlock();
}

void NpcEventEditorWidget::onPickRewardItem()
{
    int row = rewardTable->currentRow();
    // With no current row a prize is added, whereas the required table reuses its last row. The
    // new row stays, with ID 0, if the picker is then cancelled.
    if (row < 0) {
        onAddReward();
        row = rewardTable->rowCount() - 1;
    }
    if (row < 0)
        return;
    const int id = pickItemId(FormFields::cellNumber(rewardTable, row, RewId), QString());
    {
        const QSignalBlocker block(rewardTable);
        if (QTableWidgetItem* cell = rewardTable->item(row, RewId))
            cell->setText(QString::number(id));
    }
    updateRewardNameRow(row);
    saveUiToCurrentBlock();
}

// ------------------------------------------------------------------ position

void NpcEventEditorWidget::onSaveSpawnPos()
{
    // Needed besides the disabled button, because that button is only switched in
    // loadCurrentBlockToUi when a block is loaded with a spawn catalogue.
    if (!spawnCatalog || currentGeneratorIndex < 0) {
        Dialogs::information(this, QStringLiteral("Spawn"),
                             QStringLiteral("Nenhum spawn Level 500–509 encontrado para este bloco."));
        return;
    }
    // Only a coordinate the operator changed is rewritten: the other line
    // keeps its bytes (also a value beyond what the spin box shows).
    const int x = xSpin->value();
    const int y = ySpin->value();
    // An empty optional means leave this coordinate alone. With boxes filled at 2100 and 2050 and
    // X changed to 2110, newX holds 2110 and newY is empty.
    const std::optional<int> newX = x != filledX ? std::optional<int>(x) : std::nullopt;
    const std::optional<int> newY = y != filledY ? std::optional<int>(y) : std::nullopt;
    if (!newX && !newY) {
        Dialogs::information(this, QStringLiteral("Spawn"),
                             QStringLiteral("A posicao nao mudou: nada foi gravado em NPCGener.txt."));
        return;
    }
    // Copied because loadCurrentBlockToUi resets currentGeneratorIndex and may set another, while
    // the warning below still has to name the generator that was written.
    const int generator = currentGeneratorIndex;
    // Where the NPC must stand after the move: a coordinate left alone keeps
    // the value of the file (which may lie beyond the spin box).
    int wantedX = x;
    int wantedY = y;
    // Has to run before the update: it needs the old value of an untouched coordinate to compare
    // with the result. If X changes and Y lies beyond the box's range, wantedY becomes the stored
    // Y and not the clamped number on screen.
    for (const NpcSpawnInfo& s : spawnCatalog->spawns) {
        if (s.generatorIndex == generator) {
            wantedX = newX.value_or(s.startX);
            wantedY = newY.value_or(s.startY);
            break;
        }
    }
    QString error;
    if (!spawnCatalog->updateSpawnPosition(generator, newX, newY, &error)) {
        Dialogs::warning(this, QStringLiteral("Spawn"),
                         error.isEmpty() ? QStringLiteral("Falha ao gravar NPCGener.txt") : error);
        // The form is not reloaded on failure, so the typed coordinates stay in the boxes and
        // still differ from filledX and filledY; pressing save again repeats the attempt.
        return;
    }
    // Done only when the file, read again, puts the NPC there.
    bool moved = false;
    for (const NpcSpawnInfo& s : spawnCatalog->spawns) {
        if (s.generatorIndex == generator && s.startX == wantedX && s.startY == wantedY)
            moved = true;
    }
    if (!moved) {
        // Reloaded before the warning opens, so the form behind the dialog already shows the
        // position the catalogue holds and not the one that was typed.
        loadCurrentBlockToUi();
        refreshBlockList();
        highlightRow(currentBlock);
        Dialogs::warning(this, QStringLiteral("Spawn"),
                         QStringLiteral("NPCGener.txt foi gravado, mas relido ele nao mostra o gerador #%1 em %2,%3: "
                                        "o NPC nao foi movido. Confira o arquivo e o mob do gerador (o arquivo "
                                        "anterior ficou no backup ao lado).")
                             .arg(QString::number(generator), QString::number(wantedX), QString::number(wantedY)));
        return;
    }
    emit statusMessage(QStringLiteral("Spawn #%1 atualizado para %2,%3")
                             .arg(QString::number(generator), QString::number(x), QString::number(y)));
    // Filling the form again also renews filledX and filledY, so a second press of the button
    // finds no change. The list is rebuilt because its labels show the location, which drops the
    // selection and makes the highlight necessary.
    loadCurrentBlockToUi();
    refreshBlockList();
    highlightRow(currentBlock);
}

// ------------------------------------------------------------------ export

bool NpcEventEditorWidget::exportToGameServer(QString* message)
{
    if (!model)
        return false;
    // A form never built shows nothing that the model does not hold.
    if (firstShow->isBuilt())
        saveUiToCurrentBlock();
    // Read from the settings on each export, so a path changed in the meantime takes effect
    // without setting up the page again.
    const QString path = AppSettings::instance()->npcEventoPath();
    QString backup;
    QString error;
    if (!model->save(path, &backup, &error)) {
        // The caller may pass no message and rely on the return value alone. The model's own error
        // text, when there is one, goes on a second line below the general one.
        if (message) {
            *message = QStringLiteral("Falha ao salvar NPCEvento.txt");
            if (!error.isEmpty())
                *message += QLatin1Char('\n') + error;
        }
        return false;
    }
    if (message) {
        *message = QStringLiteral("Salvo em:\n%1").arg(path);
        // The backup line appears only when save reported a backup path.
        if (!backup.isEmpty())
            *message += QStringLiteral("\nBackup: %1").arg(backup);
        *message += QStringLiteral("\n\nNo jogo: /admin +reload npcevento");
    }
    return true;
}
