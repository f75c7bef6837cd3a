/*
 * Edits the daily missions of Data/Missions.xml: a list on the left, and the fields, monsters and
 * free items of the selected mission around it. Loading fills a model, and selecting a row copies
 * that mission into the widgets. Each accepted edit goes through applyFormToSelected() back into
 * the model at once, while the file changes only in onSave(). The flag updating is raised whenever
 * code fills the widgets, so the change signals this sets off are not taken for edits by the user.
 * List rows and model.missions share their indexes, and formIndex names the mission the form was
 * filled from, or is -1. The path may be set and the file read before the widgets exist, so code
 * reachable that early checks for them.
 */
#include "MissionsEditorWidget.h"

#include "Pickers.h"

#include "ApplyPipeline.h"
#include "WrappedLabel.h"
#include "XmlFileSave.h"
#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "FormFields.h"
#include "ItemCatalog.h"
#include "MissionFormReader.h"
#include "QelTheme.h"
#include "StatusLine.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>
#include <initializer_list>

namespace {

// Column 0 of a table row: which entry of the form's mission the row was
// filled from (-1 for a row added since).
constexpr int kOriginRole = Qt::UserRole;
// Every cell: the text it was filled with, and the last text accepted.
constexpr int kFilledRole = Qt::UserRole + 1;
// The two texts part ways after the first accepted edit. A cell filled with "5" and changed to "7"
// has filled "5" and accepted "7"; typing "x" next brings back "7", and the cell still counts as
// edited because "7" differs from "5".
constexpr int kAcceptedRole = Qt::UserRole + 2;

// The columns of the free-item table.
enum FreeItemColumn { FreeId = 0, FreeName, FreeAmount, FreeEffect, FreeBonus, FreeValue, FreeColumns };

const char kGroupStyle[] =
    "QGroupBox { font-weight:600; color:#d0d0e8; border:1px solid rgba(255,255,255,0.08); border-radius:10px; "
    "margin-top:10px; padding:10px 8px 8px; }"
    "QGroupBox::title { subcontrol-origin:margin; left:12px; padding:0 6px; }";

const QString kCountStyle = StatusLine::styleSheet(StatusLine::Kind::Plain, QStringLiteral("font-size:12px;"));
const QString kErrorStyle = StatusLine::styleSheet(StatusLine::Kind::Error, QStringLiteral("font-size:12px;"));

// Returns the button it was given, so a call can wrap the new expression at the place of creation.
QPushButton* secondaryButton(QPushButton* b)
{
    b->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    return b;
}

QPushButton* primaryButton(QPushButton* b)
{
    b->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    return b;
}

// Any number outside 1 to 4 still gets a readable text. A mission with no class is passed in as 0
// by updateListRow() and shows as "Classe 0".
QString className(int n)
{
    switch (n) {
    case 1: return QStringLiteral("Mortal");
    case 2: return QStringLiteral("Arch");
    case 3: return QStringLiteral("Celestial");
    case 4: return QStringLiteral("Subcelestial");
    default: return QStringLiteral("Classe %1").arg(n);
    }
}

// Both roles start equal to the text, so a fresh cell counts as unedited and a refused entry has
// something to fall back to. They are set before the item joins a table, when it can't yet emit
// cellChanged.
QTableWidgetItem* filledCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(kFilledRole, text);
    item->setData(kAcceptedRole, text);
    return item;
}

// For the columns derived from a number beside them. They carry neither the filled nor the
// accepted role, and formNow() does not read them.
QTableWidgetItem* readOnlyCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// True when the cell's text is no longer what it was filled with.
bool cellEdited(const QTableWidget* table, int row, int col)
{
    // A missing cell counts as edited. So does a cell without a filled text, unless it is empty,
    // because an unset role reads as an empty string.
    const QTableWidgetItem* item = table->item(row, col);
    return !item || item->text() != item->data(kFilledRole).toString();
}

// The ok flag matters here: an unset role converts to 0, which without the check would tie a newly
// added row to entry 0 of the mission.
int rowOrigin(const QTableWidget* table, int row)
{
    const QTableWidgetItem* item = table->item(row, 0);
    bool ok = false;
    const int origin = item ? item->data(kOriginRole).toInt(&ok) : -1;
    return ok ? origin : -1;
}

// The editable cells of a table row as the form reader takes them, in the
// given column order.
MissionFormRow formRow(const QTableWidget* table, int row, std::initializer_list<int> columns)
{
    // The origin travels with the row, not with its position. If the first of three filled rows is
    // removed, the other two become rows 0 and 1 but keep origins 1 and 2, and so still point at
    // the entries they came from.
    MissionFormRow r;
    r.origin = rowOrigin(table, row);
    for (const int col : columns) {
        MissionFormCell cell;
        const QTableWidgetItem* item = table->item(row, col);
        cell.present = item != nullptr;
        cell.text = item ? item->text() : QString();
        cell.edited = cellEdited(table, row, col);
        r.cells.append(cell);
    }
    return r;
}

} // namespace

MissionsEditorWidget::MissionsEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    // The page is built at once, or, in the main window, when first shown:
    // from the file read by then.
    firstShow = new FirstShowBuilder(this, [this] {
        // The order matters: setupUi() creates the label and the tables that the next two calls
        // write to. The count line is replayed because a load may have reported its result before
        // there was a label to show it.
        setupUi();
        showCountLine(countLineStyle, countLineText);
        rebuildList();
    });
    firstShow->buildUnlessDeferred();
}

// countLabel is created here without a place in the layout; buildButtonRow() puts it beside the
// buttons, so it must exist before that call. The list pane comes before the form pane, which
// means the monster table is there before any field signal can lead to formNow(), which reads it.
void MissionsEditorWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    headerLabel = new WrappedLabel(QStringLiteral("Missoes diarias (<b>Data/Missions.xml</b>). Apos salvar no jogo: "
                                                  "<b>/admin +reload missions</b>."),
                                   this);
    headerLabel->setStyleSheet(QStringLiteral("color:#8a8aa8; font-size:12px;"));
    layout->addWidget(headerLabel);

    countLabel = new WrappedLabel(this);
    countLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    countLabel->setStyleSheet(kCountStyle);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    buildListPane(splitter);
    buildFormPane(splitter);
    layout->addLayout(buildButtonRow());
}

void MissionsEditorWidget::buildListPane(QSplitter* splitter)
{
    // Left: the missions, and under them the monsters of the selected one;
    // right: its fields and free items. So the free-item table has the
    // height of the page beside the list even in the smallest window.
    auto* listPane = new QWidget(splitter);
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    splitter->addWidget(listPane);

    missionList = new QTableWidget(0, 4, listPane);
    missionList->setAccessibleName(QStringLiteral("Missoes"));
    missionList->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Classe"), QStringLiteral("Level")});
    missionList->setSelectionBehavior(QAbstractItemView::SelectRows);
    missionList->setSelectionMode(QAbstractItemView::SingleSelection);
    missionList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    missionList->setShowGrid(false);
    missionList->setAlternatingRowColors(true);
    missionList->verticalHeader()->setVisible(false);
    missionList->horizontalHeader()->setStretchLastSection(true);
    missionList->setColumnWidth(0, 44);
    missionList->setColumnWidth(1, 140);
    missionList->setColumnWidth(2, 90);
    // The stretched last column never gets narrower than the width it had.
    missionList->setColumnWidth(3, 60);
    missionList->setMinimumWidth(280);
    // Header and four rows, whatever the monsters below need.
    missionList->setMinimumHeight(150);
    listLayout->addWidget(missionList, 1);

    listLayout->addWidget(buildMobGroup(listPane));

    // This also fires when code moves the selection, which is why onSelectionChanged() looks at
    // the updating flag.
    connect(missionList, &QTableWidget::itemSelectionChanged, this, &MissionsEditorWidget::onSelectionChanged);
}

QWidget* MissionsEditorWidget::buildMobGroup(QWidget* listPane)
{
    auto* mobGroup = new QGroupBox(QStringLiteral("Monstros a eliminar"), listPane);
    mobGroup->setStyleSheet(QLatin1String(kGroupStyle));
    auto* mobLayout = new QVBoxLayout(mobGroup);
    mobLayout->setContentsMargins(4, 4, 4, 4);
    mobTable = new QTableWidget(0, 2, mobGroup);
    mobTable->setAccessibleName(QStringLiteral("Monstros"));
    mobTable->setHorizontalHeaderLabels({QStringLiteral("Nome do monstro"), QStringLiteral("Qtd")});
    mobTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mobTable->setColumnWidth(1, 64);
    mobTable->setShowGrid(false);
    mobTable->verticalHeader()->setVisible(false);
    mobTable->setAlternatingRowColors(true);
    mobTable->setMinimumHeight(60);
    mobTable->setMaximumHeight(120);
    mobTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mobLayout->addWidget(mobTable);
    auto* mobButtons = new QHBoxLayout;
    auto* addMob = secondaryButton(new QPushButton(QStringLiteral("Adicionar monstro"), mobGroup));
    auto* removeMob = secondaryButton(new QPushButton(QStringLiteral("Remover"), mobGroup));
    mobButtons->addWidget(addMob);
    mobButtons->addWidget(removeMob);
    mobButtons->addStretch(1);
    mobLayout->addLayout(mobButtons);


    connect(addMob, &QPushButton::clicked, this, &MissionsEditorWidget::onAddMob);
    connect(removeMob, &QPushButton::clicked, this, &MissionsEditorWidget::onRemoveMob);
    // cellChanged is emitted for changes made by code as well as by typing. Any code that fills or
    // corrects this table has to hold the updating flag, or half-filled rows would be applied to
    // the mission.
    connect(mobTable, &QTableWidget::cellChanged, this, &MissionsEditorWidget::onMobCellChanged);
    return mobGroup;
}

void MissionsEditorWidget::buildFormPane(QSplitter* splitter)
{
    // The form scrolls when the page is shorter than its rows.
    auto* scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("MissionForm"));
    form->setStyleSheet(QStringLiteral("QWidget#MissionForm { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(form);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    // Room for the four columns of the list at the start: the sizes are
    // weights, scaled to the page's width.
    splitter->setSizes({345, 515});

    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(4, 0, 0, 0);
    formLayout->setSpacing(6);

    formLayout->addLayout(buildFieldGrid(form));
    formLayout->addWidget(buildFreeItemGroup(form), 1);
}

QGridLayout* MissionsEditorWidget::buildFieldGrid(QWidget* form)
{
    // The fields two by two, captions in the first and third column.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto caption = [form](const QString& text) { return new QLabel(text, form); };

    // The id and the levels are 32-bit in the file: the spin boxes take any
    // such number, so a stored value shows as it is.
    idSpin = FormFields::spinBoxFor<qint32>(form, QStringLiteral("ID"));
    idSpin->setMinimumWidth(70);
    fields->addWidget(caption(QStringLiteral("ID")), 0, 0);
    fields->addWidget(idSpin, 0, 1);

    classCombo = FormFields::comboBox(form, QStringLiteral("Classe"));
    // The class number is stored as item data, separate from the position in the box.
    // loadSelectedToForm() finds the entry by that number, so the labels can change without
    // touching the lookup.
    classCombo->addItem(QStringLiteral("1 — Mortal"), 1);
    classCombo->addItem(QStringLiteral("2 — Arch"), 2);
    classCombo->addItem(QStringLiteral("3 — Celestial"), 3);
    classCombo->addItem(QStringLiteral("4 — Subcelestial"), 4);
    // Narrow enough for the smallest window; the longest label still shows
    // whole once the form is a little wider.
    classCombo->setMinimumWidth(100);
    fields->addWidget(caption(QStringLiteral("Classe")), 0, 2);
    fields->addWidget(classCombo, 0, 3);

    nameEdit = new QLineEdit(form);
    nameEdit->setAccessibleName(QStringLiteral("Nome"));
    QelTheme::styleLineEdit(nameEdit, QelTheme::Plain);
    fields->addWidget(caption(QStringLiteral("Nome")), 1, 0);
    fields->addWidget(nameEdit, 1, 1, 1, 3);

    minLevelSpin = FormFields::spinBoxFor<qint32>(form, QStringLiteral("Level min"));
    minLevelSpin->setMinimumWidth(70);
    fields->addWidget(caption(QStringLiteral("Level min")), 2, 0);
    fields->addWidget(minLevelSpin, 2, 1);
    maxLevelSpin = FormFields::spinBoxFor<qint32>(form, QStringLiteral("Level max"));
    maxLevelSpin->setValue(399);
    maxLevelSpin->setMinimumWidth(70);
    fields->addWidget(caption(QStringLiteral("max")), 2, 2);
    fields->addWidget(maxLevelSpin, 2, 3);

    // Gold and experience are 64-bit: plain fields that take any such number.
    {
        // The pattern only limits what can be typed. Nineteen digits are enough for the largest
        // 64-bit value, 9223372036854775807, but also let 9999999999999999999 through, so
        // parseReward() has the last word. Zero digits are allowed on purpose of the pattern: an
        // empty field or a lone "-" is acceptable to the validator, so editingFinished is still
        // emitted and onRewardEditFinished() gets to run.
        auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,19}")), this);
        // Looping over the addresses of the two members lets the loop body create each widget and
        // assign it to its member. Gold lands in columns 0 and 1 of row 3, experience in columns 2
        // and 3.
        for (QLineEdit** edit : {&goldEdit, &expEdit}) {
            const bool gold = edit == &goldEdit;
            const QString prefix = gold ? QStringLiteral("Gold") : QStringLiteral("Exp");
            *edit = new QLineEdit(form);
            (*edit)->setAccessibleName(prefix);
            (*edit)->setValidator(validator);
            (*edit)->setMinimumWidth(70);
            (*edit)->setToolTip(QStringLiteral("Recompensa: %1").arg(prefix));
            QelTheme::styleLineEdit(*edit, QelTheme::Plain);
            fields->addWidget(caption(prefix), 3, gold ? 0 : 2);
            fields->addWidget(*edit, 3, gold ? 1 : 3);
        }
    }

    // Connected only after the boxes have their starting values, since addItem() and setValue()
    // above would otherwise call onFieldEdited() while the form is still being built. Later
    // changes by code do emit these signals and rely on the updating flag.
    for (QSpinBox* spin : {idSpin, minLevelSpin, maxLevelSpin})
        connect(spin, &QSpinBox::valueChanged, this, &MissionsEditorWidget::onFieldEdited);
    // textEdited comes from typing only, not from setText(), unlike the valueChanged signals of
    // the spin boxes.
    connect(nameEdit, &QLineEdit::textEdited, this, &MissionsEditorWidget::onFieldEdited);
    connect(goldEdit, &QLineEdit::textEdited, this, &MissionsEditorWidget::onFieldEdited);
    connect(expEdit, &QLineEdit::textEdited, this, &MissionsEditorWidget::onFieldEdited);
    connect(goldEdit, &QLineEdit::editingFinished, this, &MissionsEditorWidget::onRewardEditFinished);
    connect(expEdit, &QLineEdit::editingFinished, this, &MissionsEditorWidget::onRewardEditFinished);
    connect(classCombo, &QComboBox::currentIndexChanged, this, &MissionsEditorWidget::onFieldEdited);
    return fields;
}

QGroupBox* MissionsEditorWidget::buildFreeItemGroup(QWidget* form)
{
    auto* freeGroup = new QGroupBox(QStringLiteral("Itens free (recompensa)"), form);
    freeGroup->setStyleSheet(QLatin1String(kGroupStyle));
    auto* freeLayout = new QVBoxLayout(freeGroup);
    freeLayout->setContentsMargins(4, 4, 4, 4);
    auto* hint = new WrappedLabel(QStringLiteral("Use <b>Buscar item</b> e <b>Escolher bonus</b> — nao precisa decorar IDs. "
                                                 "O bonus e o efeito ADD (EF) aplicado no item ao receber."),
                                  freeGroup);
    hint->setStyleSheet(QStringLiteral("color:#7a7a98; font-size:11px;"));
    freeLayout->addWidget(hint);
    freeItemTable = new QTableWidget(0, FreeColumns, freeGroup);
    freeItemTable->setAccessibleName(QStringLiteral("Itens free"));
    freeItemTable->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("Qtd"),
                                              QStringLiteral("EF"), QStringLiteral("Bonus"), QStringLiteral("Valor")});
    const int widths[FreeColumns] = {52, 180, 48, 40, 160, 52};
    for (int c = 0; c < FreeColumns; ++c)
        freeItemTable->setColumnWidth(c, widths[c]);
    freeItemTable->horizontalHeader()->setStretchLastSection(true);
    freeItemTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    freeItemTable->setSelectionMode(QAbstractItemView::SingleSelection);
    freeItemTable->setShowGrid(false);
    freeItemTable->verticalHeader()->setVisible(false);
    freeItemTable->setAlternatingRowColors(true);
    // Header and two rows at least; the rest of the form's height beyond.
    freeItemTable->setMinimumHeight(90);
    // With the vertical policy Ignored the table's own size hint plays no part: it takes whatever
    // height the layout has left over, down to the minimum set above.
    freeItemTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    freeLayout->addWidget(freeItemTable, 1);
    // One row of buttons when the form is wide enough, else two short
    // rows, so the form stays narrow beside the list.
    auto* pickItem = primaryButton(new QPushButton(QStringLiteral("Buscar item…"), freeGroup));
    auto* pickEffect = secondaryButton(new QPushButton(QStringLiteral("Escolher bonus…"), freeGroup));
    auto* addFree = secondaryButton(new QPushButton(QStringLiteral("Adicionar"), freeGroup));
    auto* removeFree = secondaryButton(new QPushButton(QStringLiteral("Remover"), freeGroup));
    // The order of this list is the order on screen. arrangeFreeButtons() places the buttons by
    // their index, so in two rows the pickers come first and the add and remove buttons go below
    // them.
    freeButtons = {pickItem, pickEffect, addFree, removeFree};
    freeButtonGrid = new QGridLayout;
    freeButtonGrid->setHorizontalSpacing(6);
    freeButtonGrid->setVerticalSpacing(6);
    freeLayout->addLayout(freeButtonGrid);
    // Starts in the narrow arrangement; the event filter installed next switches to one row at the
    // first resize that shows enough width. The list and the grid must both be set before this
    // call.
    arrangeFreeButtons(false);
    form->installEventFilter(this);
    missionForm = form;

    connect(addFree, &QPushButton::clicked, this, &MissionsEditorWidget::onAddFreeItem);
    connect(removeFree, &QPushButton::clicked, this, &MissionsEditorWidget::onRemoveFreeItem);
    connect(pickItem, &QPushButton::clicked, this, &MissionsEditorWidget::onPickFreeItem);
    connect(pickEffect, &QPushButton::clicked, this, &MissionsEditorWidget::onPickFreeEffect);
    connect(freeItemTable, &QTableWidget::cellChanged, this, &MissionsEditorWidget::onFreeItemCellChanged);
    return freeGroup;
}

// Needs countLabel from setupUi(). The label ignores its own width and takes the stretch between
// the buttons, so a long error text does not force the page wider.
QHBoxLayout* MissionsEditorWidget::buildButtonRow()
{
    auto* buttons = new QHBoxLayout;
    auto* add = secondaryButton(new QPushButton(QStringLiteral("Nova missao"), this));
    auto* remove = secondaryButton(new QPushButton(QStringLiteral("Remover missao"), this));
    auto* save = primaryButton(new QPushButton(QStringLiteral("Salvar Missions.xml"), this));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addSpacing(12);
    // The count (or why nothing was read) beside the buttons, so the tables
    // keep the height.
    countLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(countLabel, 1);
    buttons->addWidget(save);


    connect(add, &QPushButton::clicked, this, &MissionsEditorWidget::onAdd);
    connect(remove, &QPushButton::clicked, this, &MissionsEditorWidget::onRemove);
    connect(save, &QPushButton::clicked, this, &MissionsEditorWidget::onSave);
    return buttons;
}

// Item names and bonus labels come from the catalog, so rows already on screen are relabelled.
// Before the page is built there is nothing to refresh: the rows filled later look the catalog up
// themselves. With a null catalog the labels fall back to plain numbers.
void MissionsEditorWidget::setCatalog(ItemCatalog* c)
{
    catalog = c;
    if (!firstShow->isBuilt())
        return;
    for (int row = 0; row < freeItemTable->rowCount(); ++row)
        refreshFreeItemRow(row);
}

void MissionsEditorWidget::setGameServerPath(const QString& dir)
{
    // A relative folder would be resolved against the process's working directory, so it is
    // treated like no folder at all. The path is cleared, which makes reload() do nothing, and
    // loadFailed is reset because no file was tried. Missions already loaded stay in the model and
    // in the list.
    if (dir.trimmed().isEmpty() || QDir::isRelativePath(dir)) {
        filePath.clear();
        loadFailed = false;
        showCountLine(kErrorStyle, QStringLiteral("Pasta do GameServer nao configurada."));
        return;
    }
    filePath = QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("Data/Missions.xml")));
    reload();
}

void MissionsEditorWidget::reload()
{
    if (filePath.isEmpty())
        return;
    const bool ok = model.load(filePath);
    // A missing file is not a failed load: it leaves loadFailed false, and the count line says the
    // file will be created on saving. Any other failure sets the flag, which onSave() hands to
    // XmlFileSave::refusal() together with the error text.
    loadFailed = !ok && !model.fileMissing;
    // The widgets still show a mission of the previous load here. With -1, applyFormToSelected()
    // can't write them over a mission of the new one before the form is filled again.
    formIndex = -1;
    if (!ok) {
        showCountLine(kErrorStyle, model.fileMissing
                                                      ? model.lastError + QStringLiteral(" (sera criado ao salvar)")
                                                      : model.lastError);
        emit statusMessage(model.lastError, true);
    }
    // Runs after a failed load too, so the list matches whatever the model now holds. If the page
    // isn't built yet, the first-show builder calls rebuildList() later.
    if (firstShow->isBuilt())
        rebuildList();
    if (ok)
        showCount();
}

void MissionsEditorWidget::showCount()
{
    const QString text = QStringLiteral("Missoes: %1").arg(model.missions.size());
    showCountLine(kCountStyle, text);
    emit statusMessage(text, false);
}

// The style and text are remembered even when there is no label yet, and the first-show builder
// passes them in again once the label exists. That way the outcome of an early load is not lost.
void MissionsEditorWidget::showCountLine(const QString& style, const QString& text)
{
    countLineStyle = style;
    countLineText = text;
    if (!countLabel)
        return;
    countLabel->setStyleSheet(style);
    countLabel->setText(text);
}

void MissionsEditorWidget::updateListRow(int row)
{
    // One index serves both the model and the table, so it is checked against both.
    if (row < 0 || row >= model.missions.size() || row >= missionList->rowCount())
        return;
    const QScopedValueRollback<bool> guard(updating, true);
    const MissionInfo& m = model.missions.at(row);
    // Only the first class of a mission is shown. Levels 1 and 100 give "1–100".
    const QString cells[] = {QString::number(m.id), m.name, className(m.classes.isEmpty() ? 0 : m.classes.first()),
                             QStringLiteral("%1–%2").arg(m.minLevel).arg(m.maxLevel)};
    for (int c = 0; c < 4; ++c) {
        if (QTableWidgetItem* item = missionList->item(row, c))
            item->setText(cells[c]);
        else
            missionList->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

// Rebuilds every row from the model and ends with the first mission selected and loaded, whatever
// was selected before. A caller that wants another row selected, such as onAdd(), must choose it
// afterwards.
void MissionsEditorWidget::rebuildList()
{
    {
        const QScopedValueRollback<bool> guard(updating, true);
        // Going down to zero rows first drops the old items and the old selection, so nothing from
        // the previous list survives into the new one.
        missionList->setRowCount(0);
        missionList->setRowCount(int(model.missions.size()));
    }
    for (int row = 0; row < model.missions.size(); ++row)
        updateListRow(row);
    formIndex = -1;
    if (missionList->rowCount() > 0) {
        {
            const QScopedValueRollback<bool> guard(updating, true);
            // Selected under the guard and then loaded by an explicit call, so the form is filled
            // exactly once whether or not the selection signal fires.
            missionList->setCurrentCell(0, 0);
        }
        loadSelectedToForm();
    } else {
        const QScopedValueRollback<bool> guard(updating, true);
        // With no missions left only the tables are emptied. The single fields keep their last
        // values, but formIndex is -1, so editing them changes nothing in the model.
        mobTable->setRowCount(0);
        freeItemTable->setRowCount(0);
    }
}

void MissionsEditorWidget::onSelectionChanged()
{
    if (!updating)
        loadSelectedToForm();
}

// Copies the selected mission into the widgets and records what applyFormToSelected() needs later:
// formIndex, the untouched copy formSource and the snapshot filled. The whole fill runs under the
// updating flag; without it the first setValue() would write a mix of old and new fields into the
// model.
void MissionsEditorWidget::loadSelectedToForm()
{
    const int row = missionList->currentRow();
    if (row < 0 || row >= model.missions.size())
        return;
    const QScopedValueRollback<bool> guard(updating, true);
    const MissionInfo& m = model.missions.at(row);
    formIndex = row;
    // A copy, not a reference, because the model's mission is overwritten with every edit while
    // this one has to stay as it was when the form was filled.
    formSource = m;

    idSpin->setValue(m.id);
    nameEdit->setText(m.name);
    // A mission without a class shows the first choice, and so does one whose class the box lacks:
    // for class 7 findData() returns -1 and index 0 is used. The displayed class can thus differ
    // from the stored one.
    const int wanted = m.classes.isEmpty() ? 1 : m.classes.first();
    const int comboIndex = classCombo->findData(wanted);
    classCombo->setCurrentIndex(comboIndex >= 0 ? comboIndex : 0);
    minLevelSpin->setValue(m.minLevel);
    maxLevelSpin->setValue(m.maxLevel);
    goldEdit->setText(QString::number(m.gold));
    expEdit->setText(QString::number(m.exp));

    // Read back from the widgets rather than from m, so a value the form can't show as stored,
    // such as class 7, does not look like an edit. The tables are refilled below, so only the
    // single fields of this snapshot belong to this mission; table cells keep their own starting
    // text in kFilledRole.
    filled = formNow();

    mobTable->setRowCount(0);
    for (int i = 0; i < m.mobs.size(); ++i) {
        const MissionMobReq& mob = m.mobs.at(i);
        mobTable->insertRow(i);
        QTableWidgetItem* name = filledCell(mob.name);
        // Only column 0 holds the origin, which is where rowOrigin() looks for it.
        name->setData(kOriginRole, i);
        mobTable->setItem(i, 0, name);
        mobTable->setItem(i, 1, filledCell(QString::number(mob.total)));
    }

    freeItemTable->setRowCount(0);
    for (int i = 0; i < m.freeItems.size(); ++i) {
        const MissionRewardItem& item = m.freeItems.at(i);
        freeItemTable->insertRow(i);
        QTableWidgetItem* id = filledCell(QString::number(item.itemId));
        id->setData(kOriginRole, i);
        freeItemTable->setItem(i, FreeId, id);
        freeItemTable->setItem(i, FreeName, readOnlyCell(QString()));
        freeItemTable->setItem(i, FreeAmount, filledCell(QString::number(item.amount)));
        // Only the first of the three effect pairs has columns. The row's origin leads back to the
        // entry in formSource, which still holds the other two.
        freeItemTable->setItem(i, FreeEffect, filledCell(QString::number(item.ef0)));
        freeItemTable->setItem(i, FreeBonus, readOnlyCell(QString()));
        freeItemTable->setItem(i, FreeValue, filledCell(QString::number(item.efv0)));
        // Called once all six cells exist, so it only fills in the item name and the bonus label.
        refreshFreeItemRow(i);
    }
}

// The one way from the form to the model, called after each accepted edit and once more before
// saving. It does nothing unless the form was filled from the row that is current now, which keeps
// one mission's fields from landing in another.
void MissionsEditorWidget::applyFormToSelected()
{
    const int row = missionList->currentRow();
    if (row < 0 || row >= model.missions.size() || row != formIndex)
        return;
    // The base is formSource, not the mission as last applied, because row origins are positions
    // in the lists as they were when the form was filled. With three monsters and the first one
    // removed, the last row still has origin 2, which fits the old list of three but not one of
    // two.
    MissionFormReader::apply(formSource, filled, formNow(), &model.missions[row]);
    updateListRow(row);
}

MissionForm MissionsEditorWidget::formNow() const
{
    MissionForm f;
    f.id = idSpin->value();
    f.name = nameEdit->text();
    // Both the position and the number are passed on. The position tells whether the choice
    // differs from the one in the snapshot; the number is the class it stands for, or 0 if nothing
    // is selected.
    f.classChoice = classCombo->currentIndex();
    f.classNumber = classCombo->currentData().toInt();
    f.minLevel = minLevelSpin->value();
    f.maxLevel = maxLevelSpin->value();
    f.gold = goldEdit->text();
    f.exp = expEdit->text();
    // The cells are packed in the order of the list given, not by table column. For a free item,
    // cell 2 is the effect although it sits in column 3 of the table, so a change to either list
    // changes what the form reader receives at each position.
    for (int r = 0; r < mobTable->rowCount(); ++r)
        f.mobs.append(formRow(mobTable, r, {0, 1}));
    for (int r = 0; r < freeItemTable->rowCount(); ++r)
        f.freeItems.append(formRow(freeItemTable, r, {FreeId, FreeAmount, FreeEffect, FreeValue}));
    return f;
}

// Runs for each keystroke and spin step, so the model follows the form without a separate confirm.
void MissionsEditorWidget::onFieldEdited()
{
    if (!updating)
        applyFormToSelected();
}

// A gold or experience field left with something that is no number shows
// the stored value again.
void MissionsEditorWidget::onRewardEditFinished()
{
    if (updating)
        return;
    const int row = missionList->currentRow();
    if (row < 0 || row >= model.missions.size() || row != formIndex)
        return;
    // Only the parse result counts here; the number itself is dropped, since the edit was already
    // applied while typing. Both fields are checked whichever one was left.
    qint64 v = 0;
    const QScopedValueRollback<bool> guard(updating, true);
    if (!MissionFormReader::parseReward(goldEdit->text(), &v))
        goldEdit->setText(QString::number(model.missions.at(row).gold));
    if (!MissionFormReader::parseReward(expEdit->text(), &v))
        expEdit->setText(QString::number(model.missions.at(row).exp));
}

// Text typed into a number cell that is not an integer is refused: the cell
// shows the last accepted value again.
bool MissionsEditorWidget::acceptNumberCell(QTableWidget* table, int row, int col)
{
    // The correction must run under the guard, as setText() and setData() on a table item emit
    // cellChanged again and would re-enter the handler that called this.
    QTableWidgetItem* item = table->item(row, col);
    if (!item)
        return true;
    const QScopedValueRollback<bool> guard(updating, true);
    bool ok = false;
    // Parsed in base 10 within the range of int, with surrounding blanks ignored: "0x1F" and
    // "3000000000" are both refused. After an accepted "5", typing "abc" shows "5" again.
    item->text().trimmed().toInt(&ok, 10);
    if (!ok) {
        item->setText(item->data(kAcceptedRole).toString());
        return false;
    }
    item->setData(kAcceptedRole, item->text());
    return true;
}

void MissionsEditorWidget::onMobCellChanged(int row, int col)
{
    if (updating)
        return;
    // The name in column 0 may be any text. A refused count returns before applying, and the model
    // keeps the last accepted value.
    if (col == 1 && !acceptNumberCell(mobTable, row, col))
        return;
    applyFormToSelected();
}

void MissionsEditorWidget::onFreeItemCellChanged(int row, int col)
{
    if (updating)
        return;
    if ((col == FreeId || col == FreeAmount || col == FreeEffect || col == FreeValue)
        && !acceptNumberCell(freeItemTable, row, col))
        return;
    // The item name depends on the id and the bonus label on the effect; a change of amount or
    // value leaves both as they are.
    if (col == FreeId || col == FreeEffect)
        refreshFreeItemRow(row);
    applyFormToSelected();
}

void MissionsEditorWidget::onAddMob()
{
    {
        // Without the guard, setting the name would already apply a row whose count cell does not
        // exist yet.
        const QScopedValueRollback<bool> guard(updating, true);
        const int row = mobTable->rowCount();
        mobTable->insertRow(row);
        // No origin is set on this cell, so rowOrigin() reports -1 and the row counts as added.
        mobTable->setItem(row, 0, filledCell(QStringLiteral("NomeDoMob")));
        mobTable->setItem(row, 1, filledCell(QStringLiteral("1")));
    }
    if (!updating)
        applyFormToSelected();
}

void MissionsEditorWidget::onRemoveMob()
{
    const int row = mobTable->currentRow();
    if (row < 0)
        return;
    {
        const QScopedValueRollback<bool> guard(updating, true);
        // Removing a row emits no cellChanged, so the change has to be applied explicitly below.
        // The remaining rows keep their origins.
        mobTable->removeRow(row);
    }
    if (!updating)
        applyFormToSelected();
}

// Works as onRemoveMob() does: the row goes under the guard, then the shorter table is applied.
// Nothing happens when no row is current.
void MissionsEditorWidget::onRemoveFreeItem()
{
    const int row = freeItemTable->currentRow();
    if (row < 0)
        return;
    {
        const QScopedValueRollback<bool> guard(updating, true);
        freeItemTable->removeRow(row);
    }
    if (!updating)
        applyFormToSelected();
}

void MissionsEditorWidget::onAddFreeItem()
{
    if (!catalog)
        return;
    int id = 0;
    // A cancelled picker or an id of 0 or less adds no row, so every row made here starts with a
    // positive item id.
    if (!Pickers::item(this, catalog, QString(), &id) || id <= 0)
        return;
    {
        const QScopedValueRollback<bool> guard(updating, true);
        const int row = freeItemTable->rowCount();
        freeItemTable->insertRow(row);
        freeItemTable->setItem(row, FreeId, filledCell(QString::number(id)));
        freeItemTable->setItem(row, FreeName, readOnlyCell(QString()));
        freeItemTable->setItem(row, FreeAmount, filledCell(QStringLiteral("1")));
        freeItemTable->setItem(row, FreeEffect, filledCell(QStringLiteral("0")));
        freeItemTable->setItem(row, FreeBonus, readOnlyCell(QString()));
        freeItemTable->setItem(row, FreeValue, filledCell(QStringLiteral("0")));
        refreshFreeItemRow(row);
        // The new row becomes the current one, so the bonus picker acts on it without another
        // click.
        freeItemTable->selectRow(row);
    }
    applyFormToSelected();
}

void MissionsEditorWidget::onPickFreeItem()
{
    const int row = freeItemTable->currentRow();
    // With no row to change, the button adds an item instead.
    if (row < 0) {
        onAddFreeItem();
        return;
    }
    const int current = FormFields::cellNumber(freeItemTable, row, FreeId);
    const int id = pickItemId(current);
    // pickItemId() returns the current id when the picker is cancelled or there is no catalog, so
    // an unchanged id means there is nothing to do.
    if (id <= 0 || id == current)
        return;
    {
        const QScopedValueRollback<bool> guard(updating, true);
        if (QTableWidgetItem* item = freeItemTable->item(row, FreeId)) {
            item->setText(QString::number(id));
            // Only the accepted text moves along; the filled text stays, so the cell counts as
            // edited. Had the accepted text been left behind, a later typing error would bring
            // back the id from before the pick.
            item->setData(kAcceptedRole, item->text());
        } else {
            freeItemTable->setItem(row, FreeId, filledCell(QString::number(id)));
        }
        refreshFreeItemRow(row);
    }
    applyFormToSelected();
}

void MissionsEditorWidget::onPickFreeEffect()
{
    const int row = freeItemTable->currentRow();
    if (row < 0) {
        Dialogs::information(this, QStringLiteral("Missoes"),
                             QStringLiteral("Selecione um item free na tabela antes de escolher o bonus."));
        return;
    }
    // Unlike the item picker, an unchanged result is not singled out: it writes the same text
    // again, which leaves the cell's edited state as it was.
    const int effect = pickEffectIndex(FormFields::cellNumber(freeItemTable, row, FreeEffect));
    {
        const QScopedValueRollback<bool> guard(updating, true);
        if (QTableWidgetItem* item = freeItemTable->item(row, FreeEffect)) {
            item->setText(QString::number(effect));
            item->setData(kAcceptedRole, item->text());
        } else {
            QTableWidgetItem* cell = filledCell(QString::number(effect));
            // Clears the filled text so that cellEdited() compares the number with an empty string
            // and reports an edit. Otherwise the chosen effect would look like a value that had
            // been there from the start.
            cell->setData(kFilledRole, QVariant());
            freeItemTable->setItem(row, FreeEffect, cell);
        }
        refreshFreeItemRow(row);
    }
    applyFormToSelected();
}

// Brings the derived cells of one row in line with its id and effect, and creates cells that are
// missing. It only touches the table; applying the form is left to the caller.
void MissionsEditorWidget::refreshFreeItemRow(int row)
{
    if (row < 0 || row >= freeItemTable->rowCount())
        return;
    // Callers often hold the flag already. The rollback restores the value it found, so returning
    // from here does not lower the flag for them.
    const QScopedValueRollback<bool> guard(updating, true);
    const int id = FormFields::cellNumber(freeItemTable, row, FreeId);
    const int effect = FormFields::cellNumber(freeItemTable, row, FreeEffect);
    auto setReadOnly = [&](int col, const QString& text) {
        if (QTableWidgetItem* item = freeItemTable->item(row, col)) {
            item->setText(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        } else {
            freeItemTable->setItem(row, col, readOnlyCell(text));
        }
    };
    setReadOnly(FreeName, itemName(id));
    setReadOnly(FreeBonus, effectLabel(effect));
    // Indexed by table column, so the two derived columns need empty placeholders. A missing
    // amount becomes 1 and a missing value 0.
    const QString defaults[FreeColumns] = {QString::number(id), QString(), QStringLiteral("1"), QString::number(effect),
                                           QString(), QStringLiteral("0")};
    for (int col : {FreeId, FreeAmount, FreeEffect, FreeValue}) {
        if (!freeItemTable->item(row, col))
            freeItemTable->setItem(row, col, filledCell(defaults[col]));
    }
}

// The current id, if positive, is handed to the picker as its starting text. The chosen number is
// used only when the picker reports success; otherwise the caller gets back what it passed in.
int MissionsEditorWidget::pickItemId(int current)
{
    if (!catalog)
        return current;
    int chosen = current;
    return Pickers::item(this, catalog, current > 0 ? QString::number(current) : QString(), &chosen) ? chosen
                                                                                                      : current;
}

int MissionsEditorWidget::pickEffectIndex(int current)
{
    if (!catalog)
        return current;
    int chosen = current;
    return Pickers::effect(this, &catalog->registry, current > 0 ? QString::number(current) : QString(), &chosen)
               ? chosen
               : current;
}

QString MissionsEditorWidget::itemName(int id) const
{
    if (id <= 0)
        return QStringLiteral("—");
    if (catalog)
        return catalog->itemLabel(id);
    return QStringLiteral("(item %1)").arg(id);
}

// Falls back step by step: no effect, then the bare number without a catalog, then name and label,
// then the label alone, and last the number marked as unknown. Index 5 without a catalog reads "EF
// 5".
QString MissionsEditorWidget::effectLabel(int index) const
{
    if (index <= 0)
        return QStringLiteral("(sem bonus)");
    if (!catalog)
        return QStringLiteral("EF %1").arg(index);
    const QString name = catalog->registry.nameForIndex(index);
    const QString label = catalog->registry.friendlyLabel(index);
    if (!name.isEmpty())
        return QStringLiteral("%1 — %2").arg(name, label);
    if (!label.isEmpty())
        return label;
    return QStringLiteral("EF %1 (desconhecido)").arg(index);
}

void MissionsEditorWidget::onAdd()
{
    // One more than the largest id in the list; should that overflow, the
    // smallest free id.
    qint64 largest = 0;
    QSet<int> ids;
    for (const MissionInfo& m : model.missions) {
        largest = qMax<qint64>(largest, m.id);
        ids.insert(m.id);
    }
    int id = 1;
    // Ids 3 and 7 give 8. With 1, 2 and 2147483647 there is no larger int, so the search counts up
    // from 1 and stops at 3.
    if (largest < INT_MAX) {
        id = int(largest + 1);
    } else {
        while (ids.contains(id))
            ++id;
    }
    MissionInfo m;
    m.id = id;
    m.name = QStringLiteral("Nova missao %1").arg(id);
    m.classes = {1};
    m.minLevel = 1;
    m.maxLevel = 100;
    model.missions.append(m);
    // This selects and loads the first mission, so the new one has to be selected and loaded
    // afterwards. Edits accepted in the form are already in the model and survive the refill.
    rebuildList();
    const int last = missionList->rowCount() - 1;
    {
        const QScopedValueRollback<bool> guard(updating, true);
        missionList->setCurrentCell(last, 0);
    }
    loadSelectedToForm();
}

void MissionsEditorWidget::onRemove()
{
    const int row = missionList->currentRow();
    if (row < 0 || row >= model.missions.size())
        return;
    // Missions after this one move down by one, so the list is rebuilt straight away. That resets
    // formIndex before the form could be applied under the old numbering. The file keeps the
    // mission until the next save.
    model.missions.removeAt(row);
    rebuildList();
}

// Reports a failed save both in a dialog and through statusMessage. An empty message is replaced
// by one naming the file, so the dialog is not blank.
void MissionsEditorWidget::fail(const QString& message)
{
    const QString text = message.isEmpty() ? QStringLiteral("Falha ao gravar %1").arg(filePath) : message;
    Dialogs::warning(this, QStringLiteral("Missoes"), text);
    emit statusMessage(text, true);
}

void MissionsEditorWidget::onSave()
{
    // Asked before anything is applied or written, with the path, the outcome of the last load and
    // its error text. A non-empty answer is the reason shown to the user.
    const QString refused = XmlFileSave::refusal(filePath, loadFailed, model.lastError);
    if (!refused.isEmpty()) {
        fail(refused);
        return;
    }
    // Brings the model up to date with the form once more before it is written, since model.save()
    // sees only the model.
    applyFormToSelected();

    // The writer gets its target path as an argument instead of using filePath, so the model
    // writes wherever it is told. The temporary name is the target's own with a suffix, which
    // keeps it in the same folder.
    ApplyResult result = XmlFileSave::throughTemporary(
        filePath, filePath + QStringLiteral(".tmp_qel"),
        [this](const QString& path, QString* error) { return model.save(path, error); });
    result.reloadHint = ApplyPipeline::reloadHintFor(QStringLiteral("missions"));
    if (!result.ok) {
        fail(result.message);
        return;
    }
    Dialogs::information(this, QStringLiteral("Missoes"), result.message + QStringLiteral("\n\nGM: ") + result.reloadHint);
    emit statusMessage(QStringLiteral("Missions.xml salvo."), false);
}

// The four free-item buttons in one row, or in two rows of two.
void MissionsEditorWidget::arrangeFreeButtons(bool oneRow)
{
    // Taking a button out of the grid does not delete it or change its parent. All leave first, so
    // none keeps its cell from the other arrangement.
    for (QPushButton* b : freeButtons)
        freeButtonGrid->removeWidget(b);
    // In two rows, button 3 goes to row 1, column 1; in one row it goes to row 0, column 3.
    for (int i = 0; i < freeButtons.size(); ++i)
        freeButtonGrid->addWidget(freeButtons.at(i), oneRow ? 0 : i / 2, oneRow ? i : i % 2);
    // The first empty column takes the spare width, keeping the buttons to the left: column 4
    // after a row of four, column 2 after rows of two. The other one must go back to 0, because
    // column 2 holds a button in the single row.
    freeButtonGrid->setColumnStretch(oneRow ? 2 : 4, 0);
    freeButtonGrid->setColumnStretch(oneRow ? 4 : 2, 1);
    freeButtonsInOneRow = oneRow;
}

bool MissionsEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == missionForm && event->type() == QEvent::Resize) {
        // Adds up the preferred widths, each with one spacing. Four buttons of 100 with a spacing
        // of 6 need 424, so with the extra 32 the single row appears from a form width of 456.
        int needed = 0;
        for (QPushButton* b : freeButtons)
            needed += b->sizeHint().width() + freeButtonGrid->horizontalSpacing();
        // The group's frame and margins around the row.
        const bool oneRow = missionForm->width() >= needed + 32;
        // Rearranges only when the answer changes, not on each step of a resize.
        if (oneRow != freeButtonsInOneRow)
            arrangeFreeButtons(oneRow);
    }
    // The event is only observed: the base class decides the result, so the form still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}
