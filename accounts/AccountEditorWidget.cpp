/*
 * Edits one game account at a time: login data, bank, characters, item tables and skills. Data
 * runs from the AccountModel through fillFromModel() into the widgets, and back through
 * formFromUi() into a copy of the model, which is saved and then loaded again. The form in
 * `filled` is the baseline a save compares with, so it is taken again whenever the widgets are
 * filled or cleared. The flag `updating` marks writes made by the code, so that
 * onItemCellChanged() answers to typing alone. The frame and the tabs are built separately and
 * possibly late, so setters store their values and code that can run earlier tests the widget
 * pointers for null.
 */
#include "AccountEditorWidget.h"

#include "FirstShowBuilder.h"

#include "AccountFormReader.h"
#include "AccountSkillsTab.h"
#include "Dialogs.h"
#include "EffectCodesWidget.h"
#include "ItemCatalog.h"
#include "Pickers.h"
#include "QelTheme.h"
#include "SkillCatalog.h"
#include "SkillTreeLayout.h"
#include "FormFields.h"
#include "HeaderColumnFit.h"
#include "StatusLine.h"

#include <QFormLayout>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// buildTabs() makes this many character tabs, and the index into characterWidgets is the character
// number used for model.characters.
constexpr int kCharacterSlots = 4;

// Item table columns.
enum Column { SlotCol = 0, IdCol, NameCol, Ef1Col, V1Col, Ef2Col, V2Col, Ef3Col, V3Col, ColumnCount };
// The seven editable cells, in the order of AccountFormReader::itemColumnNames.
const int kEditableColumns[7] = {IdCol, Ef1Col, V1Col, Ef2Col, V2Col, Ef3Col, V3Col};

// A maxLength of 0 leaves the line edit's own default limit in place; the Exp field is made this
// way.
QLineEdit* makeEdit(QWidget* parent, int maxLength, const QString& accessibleName)
{
    auto* edit = new QLineEdit(parent);
    QelTheme::styleLineEdit(edit, QelTheme::Plain);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setAccessibleName(accessibleName);
    return edit;
}

} // namespace

AccountEditorWidget::AccountEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    // The list, its buttons and the status line are built at once, or, in
    // the main window, when the editor is first shown; the tabs of the
    // account when first shown or first needed. Until the list is built the
    // root, the accounts read and the status wait in the members.
    frameOnFirstShow = new FirstShowBuilder(this, [this] { buildFrame(); });
    // The tabs are placed in rightPane and rightLayout, which buildFrame() creates, so the frame
    // has to exist before buildTabs() runs.
    tabsOnFirstShow = new FirstShowBuilder(this, [this] {
        frameOnFirstShow->ensureBuilt();
        buildTabs();
    });
    frameOnFirstShow->buildUnlessDeferred();
}

// Creates everything except the account tabs, then shows what the setters stored while there were
// no widgets: the root, the account names and the last status.
void AccountEditorWidget::buildFrame()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* intro = new QLabel(
        QStringLiteral("Editor de contas (Account.bin + Chars/0-3.bin). Pare o DataServer antes de salvar."), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #9898b0; padding-bottom: 6px;"));
    layout->addWidget(intro);

    const QString secondary = QelTheme::secondaryButtonStyle(QelTheme::Dark);
    auto* buttons = new QHBoxLayout;
    auto* refreshButton = FormFields::button(QStringLiteral("Atualizar lista"), secondary, this);
    auto* reloadButton = FormFields::button(QStringLiteral("Recarregar conta"), secondary, this);
    auto* saveButton = FormFields::button(QStringLiteral("Salvar conta"), QelTheme::accentButtonStyle(QStringLiteral("#50b86c")), this);
    auto* pickButton = FormFields::button(QStringLiteral("Buscar item"), secondary, this);
    auto* clearButton = FormFields::button(QStringLiteral("Limpar item"), secondary, this);
    for (QPushButton* b : {refreshButton, reloadButton, saveButton, pickButton, clearButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    rootLabel = new QLabel(this);
    rootLabel->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px;"));
    layout->addWidget(rootLabel);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    filterEdit = new QLineEdit(left);
    filterEdit->setPlaceholderText(QStringLiteral("Buscar conta"));
    QelTheme::styleLineEdit(filterEdit, QelTheme::Search);
    filterEdit->setAccessibleName(QStringLiteral("Buscar conta"));
    leftLayout->addWidget(filterEdit);
    accountList = new QListWidget(left);
    accountList->setObjectName(QStringLiteral("accountList"));
    accountList->setMinimumWidth(180);
    // Every row is one name on one line: laid out by its first row, so a
    // list of thousands of accounts filters at typing speed.
    accountList->setUniformItemSizes(true);
    leftLayout->addWidget(accountList, 1);
    splitter->addWidget(left);

    auto* right = new QWidget(splitter);
    rightPane = right;
    rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 0, 0, 0);
    statusLabel = new QLabel(QStringLiteral("Selecione uma conta."), right);
    statusLabel->setObjectName(QStringLiteral("editorStatus"));
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(StatusLine::styleSheet(StatusLine::Kind::Success));
    rightLayout->addWidget(statusLabel);
    splitter->addWidget(right);
    // Stretch 0 against 1 gives extra window width to the account pane, while the list keeps its
    // size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});
    layout->addWidget(splitter, 1);

    connect(refreshButton, &QPushButton::clicked, this, &AccountEditorWidget::refreshAccountList);
    connect(reloadButton, &QPushButton::clicked, this, &AccountEditorWidget::onReloadAccount);
    connect(saveButton, &QPushButton::clicked, this, &AccountEditorWidget::onSaveAccount);
    connect(pickButton, &QPushButton::clicked, this, &AccountEditorWidget::onPickItem);
    connect(clearButton, &QPushButton::clicked, this, &AccountEditorWidget::onClearItem);
    connect(filterEdit, &QLineEdit::textChanged, this, &AccountEditorWidget::onAccountFilterChanged);
    connect(accountList, &QListWidget::currentRowChanged, this, &AccountEditorWidget::onAccountSelected);

    // Until now setAccountRoot(), applyAccountFilter() and setStatus() found null pointers and
    // kept their data in members. These steps catch up with them; the status is shown directly
    // rather than through setStatus(), which would emit logMessage a second time.
    if (rootGiven)
        rootLabel->setText(QStringLiteral("Pasta: %1").arg(accountRoot));
    applyAccountFilter();
    if (statusGiven)
        StatusLine::show(statusLabel, statusText, statusIsError ? StatusLine::Kind::Error : StatusLine::Kind::Success);
}

// fillFromModel() calls this before it touches a field, since an account can be loaded while the
// tabs do not exist yet.
void AccountEditorWidget::ensureTabs()
{
    tabsOnFirstShow->ensureBuilt();
}

// Builds the tabs empty; their values come from a later fillFromModel(). mainTabs is set first,
// and other methods take a non-null mainTabs to mean that the account widgets exist.
void AccountEditorWidget::buildTabs()
{
    mainTabs = new QTabWidget(rightPane);
    mainTabs->setObjectName(QStringLiteral("mainTabs"));
    mainTabs->addTab(buildAccountTab(), QStringLiteral("Conta"));
    bankTable = makeItemTable(AccountModel::kBankSlots, QStringLiteral("bankTable"));
    mainTabs->addTab(bankTable, QStringLiteral("Banco"));
    characterTabs = new QTabWidget(mainTabs);
    characterTabs->setObjectName(QStringLiteral("characterTabs"));
    // buildCharacterTab() appends to characterWidgets, so the calls must run in ascending order
    // for list index and character number to agree.
    for (int c = 0; c < kCharacterSlots; ++c)
        characterTabs->addTab(buildCharacterTab(c), QStringLiteral("Char %1").arg(c));
    mainTabs->addTab(characterTabs, QStringLiteral("Personagens"));
    effectCodes = new EffectCodesWidget(mainTabs);
    effectCodes->setRegistry(itemCatalog ? &itemCatalog->registry : nullptr);
    mainTabs->addTab(effectCodes, QStringLiteral("Códigos EF"));
    // Index 0 puts the tabs above the status label, which buildFrame() has already added to this
    // layout.
    rightLayout->insertWidget(0, mainTabs, 1);
    // Catalogs that arrived earlier found no character tabs to relabel, so the labels and class
    // hints are brought up to date here.
    if (catalogsGiven)
        refreshSkillsUi();
    // Takes the baseline of the still empty widgets, so `filled` has the same shape as later
    // forms.
    filled = formFromUi();
}

QWidget* AccountEditorWidget::buildAccountTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    userLabel = new QLabel(QStringLiteral("-"), page);
    userLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    form->addRow(QStringLiteral("Usuário"), userLabel);
    passwordEdit = makeEdit(page, AccountFormReader::kPasswordMaxLength, QStringLiteral("Senha"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha"), passwordEdit);
    cashSpin = FormFields::spinBox(page, AccountFormReader::kCashMin, AccountFormReader::kCashMax, QStringLiteral("Cash"));
    form->addRow(QStringLiteral("Cash"), cashSpin);
    bankGoldSpin = FormFields::spinBox(page, AccountFormReader::kCashMin, AccountFormReader::kCashMax, QStringLiteral("Gold banco"));
    form->addRow(QStringLiteral("Gold banco"), bankGoldSpin);
    return page;
}

// Collects the widget pointers of one character in a local struct and appends it at the end, once
// they are all set.
QWidget* AccountEditorWidget::buildCharacterTab(int slot)
{
    CharacterWidgets w;
    w.tabs = new QTabWidget(this);
    w.tabs->setObjectName(QStringLiteral("characterSubTabs%1").arg(slot));

    // "Dados" scrolls: the window's smaller size does not hold all its rows.
    auto* scroll = new QScrollArea(w.tabs);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* form = new QFormLayout(page);
    const QString prefix = QStringLiteral("Char %1 ").arg(slot);
    const int positiveMax = AccountFormReader::kPositiveMax;
    const int attributeMax = AccountFormReader::kAttributeMax;
    w.name = makeEdit(page, AccountFormReader::kNameMaxLength, prefix + QStringLiteral("Nome"));
    form->addRow(QStringLiteral("Nome"), w.name);
    w.level = FormFields::spinBox(page, 0, positiveMax, prefix + QStringLiteral("Level"));
    form->addRow(QStringLiteral("Level"), w.level);
    w.gold = FormFields::spinBox(page, 0, positiveMax, prefix + QStringLiteral("Gold"));
    form->addRow(QStringLiteral("Gold"), w.gold);
    w.exp = makeEdit(page, 0, prefix + QStringLiteral("Exp"));
    form->addRow(QStringLiteral("Exp"), w.exp);
    // Pairs each label with the address of the pointer it fills, so one loop creates the spin box,
    // stores it in w and adds its row. The four attributes have a maximum of their own because
    // they are 16-bit on disk.
    const struct
    {
        const char* label;
        QSpinBox** spin;
        int max;
    } numbers[] = {
        {"STR", &w.strength, attributeMax}, {"INT", &w.intelligence, attributeMax},
        {"DEX", &w.dexterity, attributeMax}, {"CON", &w.constitution, attributeMax},
        {"ATK", &w.attack, positiveMax},     {"DEF", &w.defense, positiveMax},
        {"HP atual", &w.hp, positiveMax},    {"HP max", &w.maxHp, positiveMax},
    };
    for (const auto& n : numbers) {
        const QString label = QLatin1String(n.label);
        *n.spin = FormFields::spinBox(page, 0, n.max, prefix + label);
        form->addRow(label, *n.spin);
    }
    // QScrollArea::setWidget() turns autoFillBackground on for its widget, so it must come before
    // the line that turns it off.
    scroll->setWidget(page);
    page->setAutoFillBackground(false); // the scroll area's own background shows through
    w.tabs->addTab(scroll, QStringLiteral("Dados"));

    w.equip = makeItemTable(AccountModel::kEquipSlots, QStringLiteral("equipTable%1").arg(slot));
    w.tabs->addTab(w.equip, QStringLiteral("Equip"));
    w.inventory = makeItemTable(AccountModel::kInventorySlots, QStringLiteral("inventoryTable%1").arg(slot));
    w.tabs->addTab(w.inventory, QStringLiteral("Inventario"));
    w.skills = new AccountSkillsTab(slot, w.tabs);
    w.tabs->addTab(w.skills, QStringLiteral("Skills"));

    characterWidgets.append(w);
    return w.tabs;
}

// The header texts follow the order of the Column enum, which the rest of the code uses as column
// numbers. Rows start without cells; refreshItemTable() creates them on the first fill, so readers
// must accept a null item.
QTableWidget* AccountEditorWidget::makeItemTable(int rows, const QString& objectName)
{
    QTableWidget* table = FormFields::table(
        this,
        {QStringLiteral("Slot"), QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("EF1 (cód)"),
         QStringLiteral("V1"), QStringLiteral("EF2 (cód)"), QStringLiteral("V2"), QStringLiteral("EF3 (cód)"),
         QStringLiteral("V3")},
        rows);
    table->setObjectName(objectName);
    table->setAlternatingRowColors(true);
    // "Slot" gets at least the room its header needs, the effect columns as
    // much as their headers, so more of them show.
    HeaderColumnFit::install(table, {42, 56, 160, 0, 0, 0, 0, 0});
    // Every item table shares this slot, which finds out through sender() which one changed.
    connect(table, &QTableWidget::cellChanged, this, &AccountEditorWidget::onItemCellChanged);
    return table;
}

// ------------------------------------------------------------------ root and list

void AccountEditorWidget::setAccountRoot(const QString& root)
{
    accountRoot = root;
    // A throwaway model takes the new root first, so that the comparison uses the form in which
    // AccountModel keeps a root rather than the raw text. If both are equal, the open account and
    // its unsaved edits stay.
    AccountModel probe;
    probe.setAccountRoot(root);
    if (!model.name.isEmpty() && probe.accountRoot != model.accountRoot) {
        // The account shown belongs to the old root: it goes before the
        // new root is taken, so no save can write it below the new one.
        const QString was = model.name;
        // The model is emptied before the view because clearAccountView() refreshes the class
        // hints, and those read the model.
        model = AccountModel();
        clearAccountView();
        setStatus(QStringLiteral("Conta %1 fechada: a pasta de contas mudou.").arg(was), false);
    }
    model.setAccountRoot(root);
    rootGiven = true;
    if (rootLabel)
        rootLabel->setText(QStringLiteral("Pasta: %1").arg(root));
    // Reading the list also sets the status to the number of accounts. It replaces a closing
    // message in the label, but logMessage has already carried that text.
    refreshAccountList();
}

void AccountEditorWidget::setItemCatalog(const ItemCatalog* catalog)
{
    // The pointer is kept, not a copy, so the catalog must outlive its use here. Null is accepted:
    // item names then fall back to the bare id and picking an item is refused.
    itemCatalog = catalog;
    catalogsGiven = true;
    if (effectCodes)
        effectCodes->setRegistry(catalog ? &catalog->registry : nullptr);
    refreshSkillsUi();
}

void AccountEditorWidget::setSkillCatalog(const SkillCatalog* catalog)
{
    skillCatalog = catalog;
    catalogsGiven = true;
    refreshSkillsUi();
}

void AccountEditorWidget::setDataServerRunningCheck(std::function<bool()> check)
{
    // Asked during a save, after the values have been accepted; an empty function skips the
    // running-server warning.
    dataServerRunning = std::move(check);
}

void AccountEditorWidget::refreshAccountList()
{
    // The empty filter text reads the full list, which typing then narrows in memory. The status
    // counts the rows shown: with 40 accounts read and 3 matching the search box, it says "3
    // contas".
    allAccounts = model.listAccounts(QString());
    applyAccountFilter();
    // Before the list is built nothing filters it: every account shows.
    setStatus(QStringLiteral("%1 contas").arg(accountList ? accountList->count() : allAccounts.size()), false);
}

void AccountEditorWidget::applyAccountFilter()
{
    if (!accountList)
        return; // filled when built
    accountList->clear();
    accountList->addItems(AccountModel::filterAccountNames(allAccounts, filterEdit->text()));
}

void AccountEditorWidget::onAccountFilterChanged(const QString&)
{
    // Filters the list read last; the folders are not read again.
    applyAccountFilter();
}

void AccountEditorWidget::setStatus(const QString& text, bool isError)
{
    // Stored before the label is tested, so that buildFrame() can show a status set earlier. The
    // signal goes out whether or not the label exists.
    statusGiven = true;
    statusText = text;
    statusIsError = isError;
    if (statusLabel)
        StatusLine::show(statusLabel, text, isError ? StatusLine::Kind::Error : StatusLine::Kind::Success);
    emit logMessage(text);
}

// ------------------------------------------------------------------ load and fill

void AccountEditorWidget::onAccountSelected()
{
    const QListWidgetItem* item = accountList->currentItem();
    // Emptying the list for a new filter can bring the selection change here with no current item.
    // The loaded account then stays open.
    if (!item)
        return;
    loadAccount(item->text());
}

// Overwrites the widgets with the account as loaded again, so edits not yet saved are dropped. The
// selected row takes precedence over the name of the loaded account.
void AccountEditorWidget::onReloadAccount()
{
    if (const QListWidgetItem* item = accountList->currentItem())
        loadAccount(item->text());
    else if (!model.name.isEmpty())
        loadAccount(model.name); // the list was filtered or read again
}

void AccountEditorWidget::loadAccount(const QString& name)
{
    // On failure the widgets and `filled` are left as they were, and the model's own error text
    // becomes the status.
    if (!model.load(name)) {
        setStatus(model.lastError, true);
        return;
    }
    fillFromModel();
    setStatus(QStringLiteral("Carregado: %1").arg(name), false);
}

// Copies the loaded model into the widgets and then reads them back as the new baseline. Call it
// after a successful load, because the tables and class hints read the model directly.
void AccountEditorWidget::fillFromModel()
{
    ensureTabs();
    {
        // Setting cell texts emits cellChanged; with `updating` true, onItemCellChanged() ignores
        // it. The guard restores the old value however the block is left.
        const QScopedValueRollback<bool> guard(updating, true);
        const AccountForm form = AccountFormReader::formFromModel(model);
        passwordEdit->setText(form.password);
        userLabel->setText(model.name.isEmpty() ? QStringLiteral("-") : model.name);
        cashSpin->setValue(form.cash);
        bankGoldSpin->setValue(form.bankGold);
        refreshItemTable(bankTable, model.bank);

        // The smaller count protects both lists. The code also relies on formFromModel() giving at
        // least this many characters, since form.characters is read with the same index.
        const int count = std::min(int(characterWidgets.size()), int(model.characters.size()));
        for (int c = 0; c < count; ++c) {
            const AccountCharacter& ch = model.characters.at(c);
            const AccountFormCharacter& f = form.characters.at(c);
            CharacterWidgets& w = characterWidgets[c];
            w.name->setText(f.name);
            // QSpinBox clamps to its range: a level of -5 would show as 0. Since `filled` is read
            // back from the widgets, it also holds 0, so an untouched field equals its baseline
            // and does not count as edited.
            w.level->setValue(f.level);
            w.gold->setValue(f.gold);
            w.exp->setText(f.exp);
            w.strength->setValue(f.strength);
            w.intelligence->setValue(f.intelligence);
            w.dexterity->setValue(f.dexterity);
            w.constitution->setValue(f.constitution);
            w.attack->setValue(f.attack);
            w.defense->setValue(f.defense);
            w.hp->setValue(f.hp);
            w.maxHp->setValue(f.maxHp);
            refreshItemTable(w.equip, ch.equip);
            refreshItemTable(w.inventory, ch.inventory);
            w.skills->load(f);
            updateSkillClassHint(c);
            // A name that is empty or all spaces would give a blank tab, so such a character 2 is
            // titled "Char 2".
            const QString title = ch.name.trimmed();
            characterTabs->setTabText(c, title.isEmpty() ? QStringLiteral("Char %1").arg(c) : title);
        }
    }
    // What a save compares with: the widgets as filled, with their ranges.
    filled = formFromUi();
}

// Blanks the view after the model has been emptied; the class hints updated below depend on that
// order.
void AccountEditorWidget::clearAccountView()
{
    if (!mainTabs)
        return; // nothing shown yet
    {
        const QScopedValueRollback<bool> guard(updating, true);
        passwordEdit->clear();
        userLabel->setText(QStringLiteral("-"));
        cashSpin->setValue(0);
        bankGoldSpin->setValue(0);
        // Removes the cells but keeps the rows. Until the next fill, picking or clearing an item
        // finds no cells and changes nothing, and tableTexts() reads empty strings.
        bankTable->clearContents();
        for (int c = 0; c < characterWidgets.size(); ++c) {
            CharacterWidgets& w = characterWidgets[c];
            w.name->clear();
            w.exp->clear();
            for (QSpinBox* spin : {w.level, w.gold, w.strength, w.intelligence, w.dexterity, w.constitution, w.attack,
                                   w.defense, w.hp, w.maxHp})
                spin->setValue(0);
            w.equip->clearContents();
            w.inventory->clearContents();
            w.skills->clear();
            updateSkillClassHint(c);
            characterTabs->setTabText(c, QStringLiteral("Char %1").arg(c));
        }
    }
    // Without this the baseline would still describe the account that was closed.
    filled = formFromUi();
}

// Writes one item list into a table, one row per slot, with the row number as slot number.
// Existing cells are reused and missing ones created.
void AccountEditorWidget::refreshItemTable(QTableWidget* table, const QList<AccountItemSlot>& slotList)
{
    if (!table)
        return;
    // Inside fillFromModel() this nested guard restores true, not false, so the outer fill stays
    // silent after the first table is done.
    const QScopedValueRollback<bool> guard(updating, true);
    table->setRowCount(int(slotList.size()));
    for (int r = 0; r < slotList.size(); ++r) {
        const AccountItemSlot& s = slotList.at(r);
        const QStringList texts = AccountFormReader::slotTexts(s);
        auto cell = [&](int column, const QString& text, bool editable) {
            QTableWidgetItem* item = table->item(r, column);
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(r, column, item);
            }
            item->setText(text);
            Qt::ItemFlags flags = item->flags();
            // The flags are set on every fill, which leaves slot number and item name read-only
            // while the seven value cells can be typed in.
            item->setFlags(editable ? (flags | Qt::ItemIsEditable) : (flags & ~Qt::ItemIsEditable));
        };
        cell(SlotCol, QString::number(r), false);
        QString name = QStringLiteral("-");
        // Id 0 is an empty slot and shows "-". Without a catalog, id 1234 shows as "1234".
        if (s.itemId > 0)
            name = itemCatalog ? itemCatalog->itemLabel(s.itemId) : QString::number(s.itemId);
        cell(NameCol, name, false);
        // slotTexts() must give seven texts in the order of kEditableColumns. Position 0 is the id
        // in column 1, and position 1 is the first effect code in column 3, because column 2 holds
        // the derived name.
        for (int k = 0; k < 7; ++k)
            cell(kEditableColumns[k], texts.at(k), true);
        // Runs after the cells are written, since it takes the codes from their text.
        applyEffectCellTooltips(table, r);
    }
}

// Describes the effect code of each EF cell in its tooltip. Changing an item's tooltip also emits
// cellChanged, so callers hold `updating` while this runs.
void AccountEditorWidget::applyEffectCellTooltips(QTableWidget* table, int row)
{
    if (!table || !itemCatalog)
        return;
    for (int column : {Ef1Col, Ef2Col, Ef3Col}) {
        QTableWidgetItem* item = table->item(row, column);
        if (!item)
            continue;
        bool ok = false;
        const int code = FormFields::cellNumber(item, &ok);
        // Text that is no number, zero or a negative code clears the tooltip, so no description of
        // an earlier code remains.
        item->setToolTip(ok && code > 0 ? itemCatalog->registry.describeDetailed(code, 0) : QString());
    }
}

// ------------------------------------------------------------------ cell edits, picker

void AccountEditorWidget::onItemCellChanged(int row, int column)
{
    // Writes made by the code stop here. Without an item catalog there is no name or description
    // to derive from the typed value.
    if (updating || row < 0 || !itemCatalog)
        return;
    // Row and column do not tell the bank from a character's tables; the sender does.
    auto* table = qobject_cast<QTableWidget*>(sender());
    if (!table)
        return;
    if (column == IdCol) {
        bool ok = false;
        const int id = FormFields::cellNumber(table->item(row, IdCol), &ok);
        if (QTableWidgetItem* name = table->item(row, NameCol)) {
            const QScopedValueRollback<bool> guard(updating, true);
            name->setText(ok && id > 0 ? itemCatalog->itemLabel(id) : QStringLiteral("-"));
        }
    } else if (column == Ef1Col || column == Ef2Col || column == Ef3Col) {
        // The value columns need no such step, because the description is built from the code
        // alone, with 0 as value.
        const QScopedValueRollback<bool> guard(updating, true);
        applyEffectCellTooltips(table, row);
    }
}

// Finds the item table in view: the bank, or the equipment or inventory of the character tab in
// front. On other tabs the result is null, and the item buttons then do nothing.
QTableWidget* AccountEditorWidget::currentItemTable() const
{
    if (!mainTabs)
        return nullptr;
    QWidget* current = mainTabs->currentWidget();
    if (current == bankTable)
        return bankTable;
    if (current != characterTabs)
        return nullptr;
    const int c = characterTabs->currentIndex();
    if (c < 0 || c >= characterWidgets.size())
        return nullptr;
    const CharacterWidgets& w = characterWidgets.at(c);
    QWidget* sub = w.tabs->currentWidget();
    if (sub == w.equip)
        return w.equip;
    if (sub == w.inventory)
        return w.inventory;
    return nullptr;
}

void AccountEditorWidget::onPickItem()
{
    if (!itemCatalog) {
        setStatus(QStringLiteral("Catálogo de itens não carregado: \"Buscar item\" indisponível."), true);
        return;
    }
    QTableWidget* table = currentItemTable();
    if (!table)
        return;
    const int row = table->currentRow();
    // currentRow() is -1 when no cell of the table is current, so there is no slot to fill.
    if (row < 0)
        return;
    int chosen = 0;
    // A picker that was not accepted, or an id of 0 or less, leaves the slot as it is.
    if (!Pickers::item(this, itemCatalog, QString(), &chosen) || chosen <= 0)
        return;
    QTableWidgetItem* idItem = table->item(row, IdCol);
    if (!idItem)
        return; // no account loaded yet: the row has no cells
    // The guard silences onItemCellChanged(), so the name has to be written here as well. The
    // slot's effect codes and values are kept.
    const QScopedValueRollback<bool> guard(updating, true);
    idItem->setText(QString::number(chosen));
    if (QTableWidgetItem* name = table->item(row, NameCol))
        name->setText(itemCatalog->itemLabel(chosen));
}

// Empties the slot in the table; the account on disk changes when it is saved.
void AccountEditorWidget::onClearItem()
{
    QTableWidget* table = currentItemTable();
    if (!table)
        return;
    const int row = table->currentRow();
    if (row < 0)
        return;
    const QScopedValueRollback<bool> guard(updating, true);
    // Starts at IdCol to keep the slot number. The id, codes and values become "0", the same text
    // an id of zero stands for, and the name becomes "-".
    for (int column = IdCol; column < ColumnCount; ++column) {
        if (QTableWidgetItem* item = table->item(row, column))
            item->setText(column == NameCol ? QStringLiteral("-") : QStringLiteral("0"));
    }
    // The guard also keeps onItemCellChanged() from doing this; with the codes now 0, the old
    // descriptions are cleared.
    applyEffectCellTooltips(table, row);
}

// ------------------------------------------------------------------ read back and save

QList<QStringList> AccountEditorWidget::tableTexts(const QTableWidget* table)
{
    // Returns one row per slot with the seven editable texts in the order of kEditableColumns. The
    // texts are passed on unchecked, and a cell that does not exist counts as empty.
    QList<QStringList> rows;
    if (!table)
        return rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int column : kEditableColumns) {
            const QTableWidgetItem* item = table->item(r, column);
            row.append(item ? item->text() : QString());
        }
        rows.append(row);
    }
    return rows;
}

// Reads the widgets without changing anything. It serves both for the baseline and for the current
// state at save time, so a field added to the editor must be read here for its edits to be
// noticed.
AccountForm AccountEditorWidget::formFromUi() const
{
    AccountForm form;
    if (!mainTabs)
        return form;
    form.password = passwordEdit->text();
    form.cash = cashSpin->value();
    form.bankGold = bankGoldSpin->value();
    form.bank = tableTexts(bankTable);
    for (const CharacterWidgets& w : characterWidgets) {
        AccountFormCharacter c;
        c.name = w.name->text();
        c.level = w.level->value();
        c.gold = w.gold->value();
        c.exp = w.exp->text();
        c.strength = w.strength->value();
        c.intelligence = w.intelligence->value();
        c.dexterity = w.dexterity->value();
        c.constitution = w.constitution->value();
        c.attack = w.attack->value();
        c.defense = w.defense->value();
        c.hp = w.hp->value();
        c.maxHp = w.maxHp->value();
        c.equip = tableTexts(w.equip);
        c.inventory = tableTexts(w.inventory);
        // The skills tab adds its own fields to the same character record before it is appended.
        w.skills->store(&c);
        form.characters.append(c);
    }
    return form;
}

// Checks, asks, writes and loads again, in that order. A refusal or a "no" to saving returns
// before the model is touched, and the edits stay in the widgets.
void AccountEditorWidget::onSaveAccount()
{
    if (model.name.isEmpty()) {
        Dialogs::information(this, QStringLiteral("Salvar"), QStringLiteral("Selecione uma conta."));
        return;
    }

    // Every changed value is checked before anything is asked or written.
    AccountModel next = model;
    QString refused;
    // Compares the baseline with the current widgets and puts the result into the copy `next`, so
    // a refused value cannot leave the loaded model half changed.
    if (!AccountFormReader::apply(filled, formFromUi(), &next, &refused)) {
        Dialogs::warning(this, QStringLiteral("Valor inválido"), refused);
        setStatus(QStringLiteral("Nada foi gravado. %1").arg(refused), true);
        return;
    }

    if (dataServerRunning && dataServerRunning()) {
        const QString text = QStringLiteral(
            "O DataServer está rodando. Se a conta estiver logada ou em memória, o servidor pode sobrescrever "
            "suas alterações ao salvar ou ao deslogar.\n\nPare o DataServer antes de editar contas.\n\n"
            "Deseja salvar mesmo assim?");
        // "No" is the default here, so pressing Enter does not overwrite an account while the
        // server runs.
        if (Dialogs::warning(this, QStringLiteral("DataServer em execução"), text, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (Dialogs::question(this, QStringLiteral("Salvar conta"),
                          QStringLiteral("Gravar alterações da conta %1 em disco?").arg(model.name),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // Answering "no" skips the backup but still saves.
    const bool backup = Dialogs::question(this, QStringLiteral("Backup"),
                                          QStringLiteral("Criar cópia de segurança (pasta backup_*) antes de gravar?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                        == QMessageBox::Yes;

    model = next;
    QString error;
    // After a failed write the widgets and `filled` are left alone, so another attempt finds the
    // same differences again.
    if (!model.save(&error, backup)) {
        Dialogs::warning(this, QStringLiteral("Erro ao salvar"), error);
        setStatus(error, true);
        return;
    }
    const QString saved = model.name;
    // Loading again makes the editor show what was stored. If this fails, the save itself has
    // still taken place, which the status says.
    if (!model.load(saved)) {
        setStatus(QStringLiteral("Salvo, mas falha ao recarregar: %1").arg(model.lastError), true);
        return;
    }
    // Also renews `filled`; otherwise the next save would compare with the values from before this
    // one.
    fillFromModel();
    const QString done = QStringLiteral("Conta %1 salva com sucesso.").arg(saved);
    Dialogs::information(this, QStringLiteral("Salvo"), done);
    setStatus(done, false);
}

// ------------------------------------------------------------------ skills tab

QString AccountEditorWidget::sephiraSkillLabel(int skillId, const SkillCatalog* catalog)
{
    // Without a catalog the name is made from the id, such as "Skill 97".
    const QString name = catalog ? catalog->skillName(skillId) : QStringLiteral("Skill %1").arg(skillId);
    if (skillId == 96)
        return QStringLiteral("%1 — %2 [Celestial]").arg(skillId).arg(name);
    QString extra;
    // The book number is the skill id plus 570: skill 97 gives "Livro 667" and skill 101 gives
    // "Livro 671".
    if (skillId >= 97 && skillId <= 101)
        extra = QStringLiteral("Livro %1").arg(skillId + 570);
    else if (skillId == 102)
        extra = QStringLiteral("Celestial / Sub");
    // Name and tag are filled in by one call, so a "%3" inside a name would not be taken for the
    // placeholder.
    return QStringLiteral("%1 — %2 [%3]").arg(skillId).arg(name, extra);
}

void AccountEditorWidget::refreshSkillsUi()
{
    // Before the tabs are built this list is empty and nothing happens; buildTabs() calls the
    // method again if a catalog was given.
    for (int slot = 0; slot < characterWidgets.size(); ++slot) {
        characterWidgets.at(slot).skills->relabel(itemCatalog, skillCatalog);
        updateSkillClassHint(slot);
    }
}

// Derives the character's class from the model, not from the equipment table, so an item typed
// there counts after it has been saved and loaded.
void AccountEditorWidget::updateSkillClassHint(int slot)
{
    if (slot < 0 || slot >= characterWidgets.size())
        return;
    AccountSkillsTab* tab = characterWidgets.at(slot).skills;
    if (model.name.isEmpty() || slot >= model.characters.size()) {
        tab->setHint(QStringLiteral("Classe: sem dados do personagem."));
        return;
    }
    const AccountCharacter& ch = model.characters.at(slot);
    // The item in the first equipment slot is the face that identifies the class; an empty list
    // counts as id 0.
    const int face = ch.equip.isEmpty() ? 0 : ch.equip.first().itemId;
    const int classId = SkillTreeLayout::classFromFaceId(face);
    // A negative class means the face was not recognised. The hint then shows its id, and the
    // class tab in front is not changed.
    if (classId < 0) {
        tab->setHint(QStringLiteral("Classe não detectada (rosto ID %1). Selecione a aba da classe manualmente.").arg(face));
        return;
    }
    tab->setHint(QStringLiteral("Classe detectada: %1 (rosto ID %2). Use a aba desta classe — skills de outras classes "
                                "compartilham o mesmo bit no save.")
                     .arg(SkillTreeLayout::classLabel(classId))
                     .arg(face));
    tab->selectClassTab(classId);
}
