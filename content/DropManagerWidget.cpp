/*
 * Edits three sets of server data on one page: the drop slots of a chosen mob, the drop tax of
 * each slot and the list of blocked items. The model holds the working values: refresh methods
 * copy them into the tables, cellChanged handlers copy the operator's edits back, and the save
 * buttons write from the model. The updating flag keeps the two directions apart, so a refresh is
 * not taken for an edit. The page is built in two stages, the mob tab first and the other two tabs
 * after it, so code that touches their tables must check that they exist.
 */
#include "DropManagerWidget.h"

#include "Pickers.h"

#include "ApplyPipeline.h"
#include "Dialogs.h"
#include "DropSlotTable.h"
#include "FirstShowBuilder.h"
#include "FormFields.h"
#include "ItemCatalog.h"
#include "MobListModel.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Slot table columns.
enum SlotColumn { SlotCol = 0, ItemIdCol, NameCol, Ef1Col, V1Col, Ef2Col, V2Col, Ef3Col, V3Col, SlotColumns };
// Tax table columns.
enum TaxColumn { TaxSlotCol = 0, TaxGroupCol, TaxValueCol, TaxChanceCol, TaxColumns };
// Blocked table columns.
enum BlockedColumn { BlockedIdCol = 0, BlockedNameCol, BlockedColumns };

// Text colour for the whole row of a slot whose item id is 0 or less.
const char kEmptyRowColor[] = "#666680";

// A button of the page: the dark secondary look unless a colour is given.
QPushButton* makeButton(const QString& text, QWidget* parent, const QString& accent = QString())
{
    return FormFields::button(text,
                              accent.isEmpty() ? QelTheme::secondaryButtonStyle(QelTheme::Dark)
                                               : QelTheme::accentButtonStyle(accent),
                              parent);
}

// Gives a column at least the given width, and more when its header needs it.
void setColumnWidthAtLeast(QTableWidget* table, int column, int width)
{
    // The header's hint depends on its text and style, so the labels and the header's own style
    // sheet have to be set before this is called.
    table->setColumnWidth(column, qMax(width, table->horizontalHeader()->sectionSizeHint(column)));
}

// One mapping from column to number, shared by the refresh and the edit handler so that they
// cannot disagree. The slot and name columns give null, as they hold no value of their own. The
// pointer leads into slot and is valid only as long as slot is.
int* slotField(MobDropSlot& slot, int column)
{
    switch (column) {
    case ItemIdCol:
        return &slot.itemId;
    case Ef1Col:
        return &slot.ef1;
    case V1Col:
        return &slot.v1;
    case Ef2Col:
        return &slot.ef2;
    case V2Col:
        return &slot.v2;
    case Ef3Col:
        return &slot.ef3;
    case V3Col:
        return &slot.v3;
    default:
        return nullptr;
    }
}

} // namespace

DropManagerWidget::DropManagerWidget(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: from the
    // files read by then.
    firstShow = new FirstShowBuilder(this, [this] {
        // setupUi creates mobListModel, which rebuildMobList fills. The list then takes what an
        // earlier reload left in model.mobs.
        setupUi();
        rebuildMobList();
        // Built hidden, for the hub to measure, the page has what sets its
        // size; the other two tabs follow when it is first shown.
        if (constructing || isVisible())
            otherTabs->ensureBuilt();
    });
    // Has to be set before the build below. A widget is not yet visible inside its constructor, so
    // without the flag a build made here would leave the other two tabs unbuilt. The guard resets
    // it on return, and a deferred build then goes by visibility alone.
    const QScopedValueRollback<bool> inConstructor(constructing, true);
    firstShow->buildUnlessDeferred();
}

void DropManagerWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* help = new WrappedLabel(this);
    help->setTextFormat(Qt::RichText);
    help->setStyleSheet(QStringLiteral("color: #9898b0; padding: 4px 0 8px 0;"));
    help->setText(QStringLiteral(
        "Configure o <b>inventario de drop</b> de cada mob (<code>npc/NomeMob</code>), as <b>taxas globais</b> por "
        "slot em <code>gameconfig.txt</code> e itens bloqueados. Apos salvar: <code>/admin +reloadnpc</code> e "
        "<code>/admin +reloadall</code> no jogo."));
    layout->addWidget(help);

    // The tabs are in place before they are filled: moving filled pages
    // into the tab widget would style them all again.
    tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    // The pages have no parent yet; addTab gives them one, and with it an owner that deletes them.
    auto* mobPage = new QWidget;
    auto* taxPage = new QWidget;
    auto* blockedPage = new QWidget;
    tabs->addTab(mobPage, QStringLiteral("Drop por Mob"));
    tabs->addTab(taxPage, QStringLiteral("Taxas Globais"));
    tabs->addTab(blockedPage, QStringLiteral("Itens Bloqueados"));
    buildMobTab(mobPage);
    otherTabs = new FirstShowBuilder(this, [this, taxPage, blockedPage] {
        buildTaxTab(taxPage);
        buildBlockedTab(blockedPage);
        // A reload made before these tabs existed skipped their tables, so they are filled from
        // the model here. When no load has finished for the current folder, they stay empty until
        // reload fills them.
        if (tablesRead) {
            refreshTaxTable();
            refreshBlockedTable();
        }
    });
}

// Qt drops a receiver's connections only in QObject's destructor, but QWidget's destructor deletes
// the children before that. A focus change in between would run the lambda on members that are
// already destroyed.
DropManagerWidget::~DropManagerWidget()
{
    // The focus moves while the children go; this page is gone by then.
    disconnect(focusWatch);
}

void DropManagerWidget::buildMobTab(QWidget* page)
{
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    pageLayout->addWidget(splitter);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    filterEdit = new QLineEdit(left);
    filterEdit->setPlaceholderText(QStringLiteral("Filtrar mob (nome, arquivo, level)…"));
    QelTheme::styleLineEdit(filterEdit, QelTheme::Search);
    leftLayout->addWidget(filterEdit);
    // A view over the scanned entries: thousands of mobs cost no item
    // object each, and only the rows in sight are ever labelled.
    mobListModel = new MobListModel(this);
    mobList = new QListView(left);
    mobList->setObjectName(QStringLiteral("dropMobList"));
    mobList->setMinimumWidth(220);
    // Lets the view measure one row and use that height for the rest, instead of asking for the
    // size of thousands of rows.
    mobList->setUniformItemSizes(true);
    mobList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long labels end in "…" inside the list's width.
    mobList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mobList->setModel(mobListModel);
    leftLayout->addWidget(mobList, 1);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    infoLabel = new WrappedLabel(QStringLiteral("Selecione um mob."), right);
    infoLabel->setObjectName(QStringLiteral("dropMobInfo"));
    infoLabel->setTextFormat(Qt::RichText);
    infoLabel->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px;"));
    rightLayout->addWidget(infoLabel);
    // The order has to match SlotColumn: these texts are placed by position, while cells are read
    // and written through the enum.
    const QStringList slotHeaders{QStringLiteral("Slot"), QStringLiteral("Item ID"), QStringLiteral("Nome"),
                                  QStringLiteral("EF1"),  QStringLiteral("V1"),      QStringLiteral("EF2"),
                                  QStringLiteral("V2"),   QStringLiteral("EF3"),     QStringLiteral("V3")};
    // One row per slot, and the count stays fixed, so a row number is also the index into
    // model.dropSlots and model.dropTaxes. The local pointer keeps the DropSlotTable type for the
    // setFillColumn call below.
    auto* fitTable = new DropSlotTable(MobDropModel::kSlots, int(slotHeaders.size()), right);
    slotTable = fitTable;
    slotTable->setHorizontalHeaderLabels(slotHeaders);
    slotTable->verticalHeader()->setVisible(false);
    slotTable->setObjectName(QStringLiteral("dropSlotTable"));
    slotTable->setAlternatingRowColors(true);
    // Narrow side padding in the headers, so the six effect columns and the
    // name fit beside the mob list at the window's smallest size.
    slotTable->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 6px 2px; }"));
    // Rows of one text line: more slots in sight.
    const int rowHeight = slotTable->fontMetrics().height() + 8;
    slotTable->verticalHeader()->setMinimumSectionSize(rowHeight);
    slotTable->verticalHeader()->setDefaultSectionSize(rowHeight);
    setColumnWidthAtLeast(slotTable, SlotCol, 42);
    setColumnWidthAtLeast(slotTable, ItemIdCol, 62);
    setColumnWidthAtLeast(slotTable, NameCol, 180);
    for (int c = Ef1Col; c <= V3Col; ++c)
        setColumnWidthAtLeast(slotTable, c, 34);
    // The name takes the width the other columns leave.
    fitTable->setFillColumn(NameCol, 100);
    rightLayout->addWidget(slotTable, 1);

    auto* buttons = new QGridLayout;
    auto* pick = makeButton(QStringLiteral("Buscar item…"), right);
    auto* clear = makeButton(QStringLiteral("Limpar slot"), right);
    auto* copy = makeButton(QStringLiteral("Copiar de outro mob…"), right);
    auto* save = makeButton(QStringLiteral("Salvar mob"), right, QStringLiteral("#50b86c"));
    // Two rows, so the slot side keeps its buttons whole at the window's
    // smallest size.
    buttons->addWidget(pick, 0, 0);
    buttons->addWidget(clear, 0, 1);
    buttons->addWidget(copy, 1, 0);
    buttons->addWidget(save, 1, 1);
    // Column 2 holds no button. Its stretch takes the spare width, so the four buttons stay
    // together on the left.
    buttons->setColumnStretch(2, 1);
    rightLayout->addLayout(buttons);

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The slot table asks for the width all its columns need and gives up
    // any more first, so the mob list keeps its start width where the page
    // has the room and shrinks towards its minimum where it has not; the
    // operator can move the handle.
    splitter->setSizes({300, 800});

    connect(filterEdit, &QLineEdit::textChanged, this, &DropManagerWidget::onMobFilterChanged);
    // The labels the filter tests are made when the operator enters the
    // field, not on the first key typed into it.
    focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == filterEdit)
            mobListModel->prepareFilter();
    });
    // setModel gives the view a new selection model, so this connection has to come after the
    // setModel call above; one made earlier would listen to an object the view no longer uses.
    connect(mobList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { loadSelectedMob(); });
    connect(pick, &QPushButton::clicked, this, &DropManagerWidget::onPickItemForSlot);
    connect(clear, &QPushButton::clicked, this, &DropManagerWidget::onClearSlot);
    connect(copy, &QPushButton::clicked, this, &DropManagerWidget::onCopyFromMob);
    connect(save, &QPushButton::clicked, this, &DropManagerWidget::onSaveMob);
    // Refreshes emit cellChanged as well as the operator's edits; the handler tells them apart by
    // the updating flag.
    connect(slotTable, &QTableWidget::cellChanged, this, &DropManagerWidget::onMobTableChanged);
}

void DropManagerWidget::buildTaxTab(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* label = new WrappedLabel(page);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("color: #9898b0;"));
    label->setText(QStringLiteral(
        "Cada valor corresponde ao <b>slot 0–63</b> do inventario de drop. Valores maiores = drop mais raro "
        "(divisor na rolagem). 100 = neutro; 400 ≈ 4× mais raro que o padrao do slot."));
    layout->addWidget(label);
    taxTable = FormFields::table(page,
                                 {QStringLiteral("Slot"), QStringLiteral("Grupo"), QStringLiteral("Taxa (gameconfig)"),
                                  QStringLiteral("Chance aprox.")},
                                 MobDropModel::kSlots);
    taxTable->setObjectName(QStringLiteral("dropTaxTable"));
    taxTable->setAlternatingRowColors(true);
    setColumnWidthAtLeast(taxTable, TaxSlotCol, 50);
    setColumnWidthAtLeast(taxTable, TaxGroupCol, 230);
    setColumnWidthAtLeast(taxTable, TaxValueCol, 140);
    layout->addWidget(taxTable, 1);

    auto* buttons = new QHBoxLayout;
    auto* common = makeButton(QStringLiteral("Preset comum (500)"), page);
    auto* rare = makeButton(QStringLiteral("Preset raro (2000)"), page);
    auto* save = makeButton(QStringLiteral("Salvar gameconfig.txt"), page, QStringLiteral("#3d8fd4"));
    buttons->addWidget(common);
    buttons->addWidget(rare);
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    connect(common, &QPushButton::clicked, this, &DropManagerWidget::onTaxPresetCommon);
    connect(rare, &QPushButton::clicked, this, &DropManagerWidget::onTaxPresetRare);
    connect(save, &QPushButton::clicked, this, &DropManagerWidget::onSaveTaxes);
    connect(taxTable, &QTableWidget::cellChanged, this, &DropManagerWidget::onTaxTableChanged);
}

void DropManagerWidget::buildBlockedTab(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* label = new WrappedLabel(page);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("color: #9898b0;"));
    label->setText(QStringLiteral(
        "Itens listados em <code>BlockDropItem.txt</code> nunca caem, mesmo estando no inventario do mob."));
    layout->addWidget(label);
    // No row count is given here: unlike the other two tables, this one follows the length of
    // model.blockedItems, which refreshBlockedTable applies.
    blockedTable = FormFields::table(page, {QStringLiteral("Item ID"), QStringLiteral("Nome / nota")});
    blockedTable->setObjectName(QStringLiteral("dropBlockedTable"));
    setColumnWidthAtLeast(blockedTable, BlockedIdCol, 90);
    layout->addWidget(blockedTable, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = makeButton(QStringLiteral("Adicionar"), page);
    auto* remove = makeButton(QStringLiteral("Remover"), page);
    auto* save = makeButton(QStringLiteral("Salvar BlockDropItem.txt"), page, QStringLiteral("#e67e22"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &DropManagerWidget::onAddBlockedRow);
    connect(remove, &QPushButton::clicked, this, &DropManagerWidget::onRemoveBlockedRow);
    connect(save, &QPushButton::clicked, this, &DropManagerWidget::onSaveBlocked);
    connect(blockedTable, &QTableWidget::cellChanged, this, &DropManagerWidget::onBlockedTableChanged);
}

// ------------------------------------------------------------------ feeding

void DropManagerWidget::setCatalog(const ItemCatalog* catalog)
{
    // Only the pointer is kept, so the catalogue has to outlive its use here. Names already in the
    // slot table change at the next refresh.
    itemCatalog = catalog;
}

void DropManagerWidget::setGameServerPath(const QString& path)
{
    // The model's stored path is compared before and after the call, not the argument itself.
    // Whatever form the model keeps, the same folder given again clears nothing on screen.
    const QString before = model.gameServerPath;
    model.setGameServerPath(path);
    if (model.gameServerPath == before)
        return;
    // Another release: nothing of the previous one stays on screen.
    tablesRead = false;
    // Before the build there is nothing on screen to clear, and infoLabel, slotTable and otherTabs
    // do not exist yet.
    if (!firstShow->isBuilt())
        return;
    const QScopedValueRollback<bool> guard(updating, true);
    infoLabel->setText(QStringLiteral("Selecione um mob."));
    // Deletes the cell items but keeps rows and headers. setCellText creates the items again at
    // the next refresh, so code that reads a cell in between has to expect a null item.
    slotTable->clearContents();
    if (otherTabs->isBuilt()) {
        taxTable->clearContents();
        blockedTable->setRowCount(0);
    }
}

// Reads the mobs first, then the taxes, then the blocked items. A failed mob scan ends the reload,
// whereas a failure in the other two is collected and the rest still loads. It also works before
// the page is built: the model is filled, and the builders' callbacks show it later.
void DropManagerWidget::reload()
{
    lastLoadWarning.clear();
    const bool built = firstShow->isBuilt();
    if (!model.scanMobs()) {
        // The warning is kept in lastLoadWarning as well as emitted. The list is then rebuilt
        // despite the failure, so that it agrees with what model.mobs holds now.
        lastLoadWarning = model.lastError;
        emit statusMessage(model.lastError, true);
        if (built)
            rebuildMobList();
        return;
    }
    // Each message is copied right after its own step, because the model has a single lastError
    // that the next step may replace.
    QStringList problems;
    if (!model.loadDropTaxes())
        problems << QStringLiteral("Taxas: ") + model.lastError;
    if (!model.loadBlockedItems())
        problems << QStringLiteral("BlockDrop: ") + model.lastError;
    tablesRead = true;
    if (built)
        rebuildMobList();
    // built is tested first because otherTabs is created in setupUi. Tabs not built yet need no
    // refresh: tablesRead, set above, makes their builder fill them.
    if (built && otherTabs->isBuilt()) {
        refreshTaxTable();
        refreshBlockedTable();
    }
    if (problems.isEmpty()) {
        emit statusMessage(QStringLiteral("Drop: %1 mobs em npc/, taxas e bloqueios carregados.").arg(model.mobs.size()),
                           false);
        return;
    }
    // Both values go in through one arg call, so a "%1" inside a problem's text is not taken for a
    // placeholder.
    lastLoadWarning = QStringLiteral("Drop: %1 mobs em npc/. %2")
                          .arg(QString::number(model.mobs.size()), problems.join(QStringLiteral(" · ")));
    emit statusMessage(lastLoadWarning, true);
}

QString DropManagerWidget::itemLabel(int id) const
{
    // An id of 0 or less marks an empty slot and shows a dash. Without a catalogue the bare number
    // stands in for the name.
    if (id <= 0)
        return QStringLiteral("—");
    if (!itemCatalog)
        return QString::number(id);
    return itemCatalog->itemLabel(id);
}

// ----------------------------------------------------------------- mob list

void DropManagerWidget::onMobFilterChanged(const QString& text)
{
    mobListModel->setFilter(text);
}

void DropManagerWidget::rebuildMobList()
{
    // The reset leaves no row current and reports no change of row, so the
    // rebuild selects nothing and loads no mob.
    mobListModel->setEntries(model.mobs);
}

void DropManagerWidget::onMobSelected()
{
    loadSelectedMob();
}

void DropManagerWidget::loadSelectedMob()
{
    const QModelIndex current = mobList->currentIndex();
    if (!current.isValid())
        return;
    // Under a filter a row of the list need not match an index in model.mobs, so the file name is
    // asked of mobListModel. A failed load returns before the label and the table are redrawn.
    if (!model.loadMobInventory(mobListModel->fileNameAt(current.row()))) {
        emit statusMessage(model.lastError, true);
        return;
    }
    showMobInfo();
    refreshMobTable();
}

void DropManagerWidget::showMobInfo()
{
    // These defaults stand when the loaded file is not among the scanned mobs: the label then
    // shows the file name as the name, and level 0.
    QString name = model.currentMobFile;
    int level = 0;
    bool inGener = false;
    for (const MobDropEntry& e : model.mobs) {
        if (e.fileName == model.currentMobFile) {
            name = e.name;
            level = e.level;
            inGener = e.inNpcGener;
            break;
        }
    }
    // The label is rich text, so names are escaped: "A<B" would otherwise be read as the start of
    // a tag.
    const QString file = model.currentMobFile.toHtmlEscaped();
    // One pass, so a "%n" inside a mob's name is shown as it is.
    infoLabel->setText(QStringLiteral("<b>%1</b> (%2) · Level <b>%3</b> · arquivo <code>npc/%4</code>%5")
                           .arg(name.toHtmlEscaped(), file, QString::number(level), file,
                                inGener ? QStringLiteral(" · <span style='color:#50b86c'>em NPCGener</span>")
                                        : QString()));
}

// ------------------------------------------------------------------- tables

void DropManagerWidget::setCellText(QTableWidget* table, int row, int column, const QString& text, bool editable)
{
    // The item is created on first use and reused afterwards, so its colour and tooltip last
    // through a change of text. Setting an item, its text or its flags can each emit cellChanged,
    // so a caller has to hold updating at true, or the edit handlers would take the new text for
    // the operator's.
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(text);
    Qt::ItemFlags flags = item->flags();
    if (editable)
        flags |= Qt::ItemIsEditable;
    else
        flags &= ~Qt::ItemIsEditable;
    item->setFlags(flags);
}

void DropManagerWidget::refreshMobTable()
{
    const QScopedValueRollback<bool> guard(updating, true);
    for (int s = 0; s < MobDropModel::kSlots; ++s) {
        // Not const only because slotField hands out a writable pointer; the refresh changes
        // nothing in the model.
        MobDropSlot& slot = model.dropSlots[s];
        setCellText(slotTable, s, SlotCol, QString::number(s), false);
        setCellText(slotTable, s, ItemIdCol, QString::number(slot.itemId), true);
        setCellText(slotTable, s, NameCol, itemLabel(slot.itemId), false);
        for (int c = Ef1Col; c <= V3Col; ++c)
            setCellText(slotTable, s, c, QString::number(*slotField(slot, c)), true);
        // An empty QVariant takes the colour off again, so a slot that was empty and now has an
        // item returns to the table's own text colour.
        const QVariant colour = slot.itemId <= 0 ? QVariant(QColor(QLatin1String(kEmptyRowColor))) : QVariant();
        // The nine cells of the row went through setCellText above, so item() cannot be null here.
        for (int c = 0; c < SlotColumns; ++c)
            slotTable->item(s, c)->setData(Qt::ForegroundRole, colour);
        slotTable->item(s, SlotCol)
            ->setToolTip(QStringLiteral("Taxa gameconfig: %1 · %2 · %3")
                             .arg(model.dropTaxes[s])
                             .arg(MobDropModel::slotGroupLabel(s),
                                  MobDropModel::approximateChanceText(s, model.dropTaxes[s])));
    }
}

void DropManagerWidget::refreshTaxTable()
{
    const QScopedValueRollback<bool> guard(updating, true);
    for (int s = 0; s < MobDropModel::kSlots; ++s) {
        setCellText(taxTable, s, TaxSlotCol, QString::number(s), false);
        setCellText(taxTable, s, TaxGroupCol, MobDropModel::slotGroupLabel(s), false);
        setCellText(taxTable, s, TaxValueCol, QString::number(model.dropTaxes[s]), true);
        // Worked out from the slot and its tax, hence read-only; onTaxTableChanged rewrites it
        // when the tax is edited.
        setCellText(taxTable, s, TaxChanceCol, MobDropModel::approximateChanceText(s, model.dropTaxes[s]), false);
    }
}

void DropManagerWidget::refreshBlockedTable()
{
    const QScopedValueRollback<bool> guard(updating, true);
    // The row count comes first, since setCellText can place items only in rows that exist. When
    // the list has shrunk, the surplus rows go together with their items.
    blockedTable->setRowCount(int(model.blockedItems.size()));
    for (int i = 0; i < model.blockedItems.size(); ++i) {
        const BlockedDropItem& b = model.blockedItems.at(i);
        setCellText(blockedTable, i, BlockedIdCol, QString::number(b.itemId), true);
        setCellText(blockedTable, i, BlockedNameCol, b.name, true);
    }
}

int DropManagerWidget::selectedMobTableRow() const
{
    // selectedRows reports only rows selected across their full width. With just a cell active the
    // current row decides, and the result is -1 when there is none, which the callers test for.
    const QModelIndexList rows = slotTable->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return slotTable->currentRow();
}

void DropManagerWidget::onMobTableChanged(int row, int column)
{
    if (updating || row < 0 || row >= MobDropModel::kSlots)
        return;
    MobDropSlot& slot = model.dropSlots[row];
    int* field = slotField(slot, column);
    if (!field)
        return;
    *field = FormFields::cellNumber(slotTable->item(row, column));
    // The name is derived from the id and has to follow it. The guard keeps this write from
    // entering the handler a second time.
    if (column == ItemIdCol) {
        const QScopedValueRollback<bool> guard(updating, true);
        setCellText(slotTable, row, NameCol, itemLabel(slot.itemId), false);
    }
}

void DropManagerWidget::onTaxTableChanged(int row, int column)
{
    if (updating || row < 0 || row >= MobDropModel::kSlots || column != TaxValueCol)
        return;
    const QTableWidgetItem* item = taxTable->item(row, column);
    if (!item)
        return;
    model.dropTaxes[row] = FormFields::cellNumber(item);
    {
        const QScopedValueRollback<bool> guard(updating, true);
        setCellText(taxTable, row, TaxChanceCol, MobDropModel::approximateChanceText(row, model.dropTaxes[row]), false);
    }
    // The slot table's tooltips show the tax and its chance, so they have to follow the edit: a
    // tax of 400 typed for slot 5 also appears in the tooltip of slot 5 there.
    refreshMobTable();
}

void DropManagerWidget::onBlockedTableChanged(int row, int column)
{
    if (updating || row < 0 || row >= model.blockedItems.size())
        return;
    const QTableWidgetItem* item = blockedTable->item(row, column);
    if (!item)
        return;
    // Table rows and blockedItems share their index, which is why adding and removing both redraw
    // the table. nameBytes is left alone on an edit, so a note typed back to its old text matches
    // its original bytes again.
    BlockedDropItem& b = model.blockedItems[row];
    if (column == BlockedIdCol)
        b.itemId = FormFields::cellNumber(item);
    else if (column == BlockedNameCol)
        b.name = item->text();
}

// ------------------------------------------------------------------ buttons

int DropManagerWidget::pickItem()
{
    // 0 stands for a dialog closed without a choice; the caller accepts ids from 1 up.
    int chosen = 0;
    return Pickers::item(this, itemCatalog, QString(), &chosen) ? chosen : 0;
}

QString DropManagerWidget::chooseSourceMob(const QStringList& fileNames)
{
    return Dialogs::getItem(this, QStringLiteral("Copiar drop"), QStringLiteral("Mob de origem:"), fileNames);
}

void DropManagerWidget::onPickItemForSlot()
{
    if (!itemCatalog) {
        Dialogs::information(this, QStringLiteral("Itens"), QStringLiteral("Catalogo de itens nao carregado."));
        return;
    }
    const int row = selectedMobTableRow();
    if (row < 0 || row >= MobDropModel::kSlots) {
        Dialogs::information(this, QStringLiteral("Slot"), QStringLiteral("Selecione uma linha na tabela de slots."));
        return;
    }
    const int id = pickItem();
    if (id < 1)
        return;
    // Written to the model by hand, because the guard below keeps onMobTableChanged from doing it.
    // The slot's effect values stay as they were.
    model.dropSlots[row].itemId = id;
    const QScopedValueRollback<bool> guard(updating, true);
    setCellText(slotTable, row, ItemIdCol, QString::number(id), true);
    // The name cell has no item before the table's first refresh, nor after setGameServerPath has
    // cleared the table.
    if (slotTable->item(row, NameCol))
        slotTable->item(row, NameCol)->setText(itemLabel(id));
}

void DropManagerWidget::onClearSlot()
{
    const int row = selectedMobTableRow();
    if (row < 0 || row >= MobDropModel::kSlots)
        return;
    // Puts a default slot in place of the id and the effects together. This happens in memory; the
    // mob's file changes when the mob is saved.
    model.dropSlots[row] = MobDropSlot();
    refreshMobTable();
    slotTable->selectRow(row);
}

void DropManagerWidget::onCopyFromMob()
{
    QStringList names;
    // Offers the scanned mobs in full, whatever the filter currently shows in the list.
    for (const MobDropEntry& e : model.mobs)
        names << e.fileName;
    const QString choice = chooseSourceMob(names);
    if (choice.isEmpty())
        return;
    // A second model reads the source mob, so model.currentMobFile still names the target and a
    // later save goes there. A failed read returns before the target's slots are touched.
    MobDropModel source;
    source.setGameServerPath(model.gameServerPath);
    if (!source.loadMobInventory(choice)) {
        Dialogs::warning(this, QStringLiteral("Copiar"), source.lastError);
        return;
    }
    for (int s = 0; s < MobDropModel::kSlots; ++s)
        model.dropSlots[s] = source.dropSlots[s];
    refreshMobTable();
    emit statusMessage(QStringLiteral("Drop copiado de %1").arg(choice), false);
}

// Overwrites the tax of all slots in the model, edited ones included; gameconfig.txt changes only
// through onSaveTaxes. The slot table is redrawn as well because its tooltips show the tax.
void DropManagerWidget::applyTaxPreset(int tax)
{
    for (int s = 0; s < MobDropModel::kSlots; ++s)
        model.dropTaxes[s] = tax;
    refreshTaxTable();
    refreshMobTable();
}

void DropManagerWidget::onTaxPresetCommon()
{
    applyTaxPreset(500);
}

void DropManagerWidget::onTaxPresetRare()
{
    applyTaxPreset(2000);
}

void DropManagerWidget::onSaveMob()
{
    QString error;
    // Saves what the model holds, which the cellChanged handler, the picker, the clear button and
    // the copy keep up to date; the table itself is not read. A failure is reported both in a
    // dialog and on the status line.
    if (!model.saveMobInventory(&error)) {
        Dialogs::warning(this, QStringLiteral("Salvar mob"), error);
        emit statusMessage(error, true);
        return;
    }
    const QString file = model.currentMobFile.toHtmlEscaped();
    // The backup is mentioned only when the model reports a path for one.
    const QString saved = model.lastBackupPath().isEmpty()
                              ? QStringLiteral("Mob <b>%1</b> salvo.").arg(file)
                              : QStringLiteral("Mob <b>%1</b> salvo (backup .bak criado).").arg(file);
    Dialogs::information(this, QStringLiteral("Salvo"),
                         saved + QStringLiteral("\n\nNo jogo: <code>%1</code>").arg(ApplyPipeline::reloadHintFor(
                                     QStringLiteral("drop"))));
    emit statusMessage(QStringLiteral("Mob salvo: ") + model.currentMobFile, false);
}

void DropManagerWidget::onSaveTaxes()
{
    QString error;
    if (!model.saveDropTaxes(&error)) {
        Dialogs::warning(this, QStringLiteral("Salvar taxas"), error);
        emit statusMessage(error, true);
        return;
    }
    Dialogs::information(this, QStringLiteral("Salvo"),
                         QStringLiteral("gameconfig.txt atualizado.\n\nNo jogo: <code>/admin +reloadall</code>"));
    emit statusMessage(QStringLiteral("Taxas de drop salvas em gameconfig.txt"), false);
}

void DropManagerWidget::onSaveBlocked()
{
    QString error;
    // Like the other saves, this writes the model's list and not the table's cells, so additions,
    // removals and edits since the last reload go out together.
    if (!model.saveBlockedItems(&error)) {
        Dialogs::warning(this, QStringLiteral("Salvar bloqueados"), error);
        emit statusMessage(error, true);
        return;
    }
    Dialogs::information(this, QStringLiteral("Salvo"),
                         QStringLiteral("BlockDropItem.txt atualizado.\n\nNo jogo: <code>/admin +reload blockitem</code>"));
    emit statusMessage(QStringLiteral("Itens bloqueados salvos"), false);
}

void DropManagerWidget::onAddBlockedRow()
{
    // The new entry starts with id 0 and no nameBytes; the operator types the real id into the
    // table, and onBlockedTableChanged stores it.
    BlockedDropItem item;
    item.name = QStringLiteral("Novo item");
    model.blockedItems.append(item);
    refreshBlockedTable();
    // The entry was appended, so after the refresh its row is the last one. Selecting it shows the
    // operator where to type.
    blockedTable->selectRow(blockedTable->rowCount() - 1);
}

void DropManagerWidget::onRemoveBlockedRow()
{
    const int row = blockedTable->currentRow();
    if (row < 0 || row >= model.blockedItems.size())
        return;
    // The model goes first and the table is redrawn from it, so the rows below move up together
    // with their entries and the shared index holds.
    model.blockedItems.removeAt(row);
    refreshBlockedTable();
}
