/*
 * Page that opens an ItemList.csv, edits its entries in a table and a form side by side, and
 * writes them out as CSV or as ItemList.bin. The list lives in the table model; the form holds a
 * copy of one entry, named by currentIndex, until applyForm writes its changes back. currentIndex
 * counts entries in the model, not table rows, which shift with the search filter, so the model
 * converts between the two. updatingTable is set while code changes the model, to keep the
 * selection handler from reloading the form. The widgets exist only after setupUI, so the public
 * actions call it first.
 */
#include "ItemEditorPage.h"

#include "FirstShowBuilder.h"
#include "HeaderColumnFit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

#include "ClientTableCipher.h"
#include "Dialogs.h"
#include "ItemEntryForm.h"
#include "ItemEntryTableModel.h"
#include "ItemFiles.h"
#include "QelTheme.h"
#include "LoadLossQuestion.h"
#include "LoadLosses.h"
#include "StatusLine.h"

namespace {

// Colours of the status line. kStyleModified also serves for a load that dropped or changed data.
enum Style { kStyleIdle, kStyleModified, kStyleDone, kStyleError };

// Idle leaves the switch and takes the grey return at the end, so a value without a case of its
// own would be grey too.
QString sheet(Style style)
{
    const QString padding = QStringLiteral("padding:4px;");
    switch (style) {
    case kStyleModified: return StatusLine::styleSheet(StatusLine::Kind::Modified, padding);
    case kStyleDone: return StatusLine::styleSheet(QStringLiteral("#2d6a2d"), padding);
    case kStyleError: return StatusLine::styleSheet(StatusLine::Kind::Error, padding);
    case kStyleIdle: break;
    }
    return StatusLine::styleSheet(QStringLiteral("#aaa"), padding);
}

// Each loss the read counted, in the words of the load's status line
// (past) or of the question before a save (future); only those there are.
QStringList lossList(const ItemLoadReport& report, bool future)
{
    // Each row is a count followed by four texts: singular and plural for the load message, then
    // singular and plural for the question before a save. A new kind of loss needs all four, in
    // this order.
    return LoadLosses::texts({
        {report.skippedLines, "linha com menos de 10 campos foi ignorada", "linhas com menos de 10 campos foram ignoradas",
         "linha com menos de 10 campos será perdida", "linhas com menos de 10 campos serão perdidas"},
        {report.zeroedValues, "valor que não é número inteiro foi lido como 0",
         "valores que não são números inteiros foram lidos como 0",
         "valor que não era número inteiro será gravado como 0",
         "valores que não eram números inteiros serão gravados como 0"},
        {report.unpairedIndexes, "índice de efeito sem valor foi descartado", "índices de efeito sem valor foram descartados",
         "índice de efeito sem valor será descartado", "índices de efeito sem valor serão descartados"},
        {report.extraFields, "campo fora das 33 colunas foi descartado", "campos fora das 33 colunas foram descartados",
         "campo fora das 33 colunas será descartado", "campos fora das 33 colunas serão descartados"},
        {report.extraParts, "parte a mais em mesh ou requisitos (separadas por ponto) foi descartada",
         "partes a mais em mesh ou requisitos (separadas por ponto) foram descartadas",
         "parte a mais em mesh ou requisitos (separadas por ponto) será descartada",
         "partes a mais em mesh ou requisitos (separadas por ponto) serão descartadas"},
    }, future);
}

// One text for both the status line and the warning box, so applyForm shows the same reason in
// each.
QString nameRefusal()
{
    return QStringLiteral("O nome não pode conter vírgula (,): o ItemList.csv separa as colunas por vírgula. "
                          "O nome anterior foi mantido.");
}

} // namespace

ItemEditorPage::ItemEditorPage(QWidget* parent)
    : QWidget(parent)
{
    // The widgets are built when the page is first shown or used: the main
    // window builds every page at start-up, most of them never opened.
    model = new ItemEntryTableModel(this);
    // The model exists from construction on, unlike the widgets, so its signals can be connected
    // here once.
    connect(model, &ItemEntryTableModel::entryEdited, this, &ItemEditorPage::onCellChanged);
    connect(model, &ItemEntryTableModel::editRefused, this, &ItemEditorPage::onEditRefused);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    firstShow = new FirstShowBuilder(this, [this] { buildUi(); });
}

// The table, form and labels are null until this has run. The private helpers use them unchecked
// and rely on the caller having come through here.
void ItemEditorPage::setupUI()
{
    firstShow->ensureBuilt();
}

// Fills the empty outer layout made by the constructor with one container widget. The local layout
// hides QWidget::layout(), which is why the end of this method spells out this->layout().
void ItemEditorPage::buildUi()
{
    auto* ui = new QWidget(this);
    layout()->addWidget(ui);
    auto* layout = new QVBoxLayout(ui);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(4);
    // Takes the slot as a member pointer, so each toolbar button is made, styled and connected in
    // one call.
    auto button = [&](const QString& text, const QString& sheet, void (ItemEditorPage::*slot)()) {
        auto* b = new QPushButton(text, ui);
        b->setStyleSheet(sheet);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // The accent style's smaller padding keeps the toolbar within the
    // window's minimum width.
    const QString plain = QelTheme::accentButtonStyle(QStringLiteral("#4a5a8a"));
    toolbar->addWidget(button(QStringLiteral("Abrir ItemList.csv"), plain, &ItemEditorPage::onLoad));
    toolbar->addWidget(button(QStringLiteral("Salvar CSV"), QelTheme::accentButtonStyle(QStringLiteral("#2f7d4a")),
                              &ItemEditorPage::onSave));
    toolbar->addWidget(button(QStringLiteral("Exportar ItemList.bin"), plain, &ItemEditorPage::onExportBin));
    toolbar->addStretch(1);
    toolbar->addWidget(button(QStringLiteral("+ Novo Item"), plain, &ItemEditorPage::onAddItem));
    toolbar->addWidget(button(QStringLiteral("- Remover"), QelTheme::accentButtonStyle(QStringLiteral("#c0392b")),
                              &ItemEditorPage::onDeleteItem));
    layout->addLayout(toolbar);

    // The search field heads the line of the open file's path, where it has
    // the room to show its text whole (between the toolbar's five buttons it
    // was cut at the window's smaller sizes).
    auto* searchRow = new QHBoxLayout;
    searchEdit = new QLineEdit(ui);
    QelTheme::styleLineEdit(searchEdit, QelTheme::Plain);
    searchEdit->setPlaceholderText(QStringLiteral("Buscar nome ou ID..."));
    // The 48 px on top of the text leave room for the field's padding. The maximum is never below
    // the minimum: a text of 150 px gives 198 to 260, one of 230 px gives 278 for both.
    searchEdit->setMinimumWidth(searchEdit->fontMetrics().horizontalAdvance(searchEdit->placeholderText()) + 48);
    searchEdit->setMaximumWidth(qMax(260, searchEdit->minimumWidth()));
    searchRow->addWidget(searchEdit, 1);
    pathLabel = new QLabel(ui);
    pathLabel->setObjectName(QStringLiteral("pathLabel"));
    // Plain text keeps a path holding characters such as < or & from being read as markup.
    pathLabel->setTextFormat(Qt::PlainText);
    pathLabel->setStyleSheet(QStringLiteral("color:#666;font-size:11px;"));
    searchRow->addWidget(pathLabel, 2);
    layout->addLayout(searchRow);

    auto* splitter = new QSplitter(Qt::Horizontal, ui);
    table = new QTableView(splitter);
    table->setObjectName(QStringLiteral("itemTable"));
    // setModel gives the view a new selection model, so it has to come before the connection to
    // selectionModel() at the end of this method.
    table->setModel(model);
    HeaderColumnFit::install(table, {50, 180, 50, 80, 55, 200});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    splitter->addWidget(table);

    auto* scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    form = new ItemEntryForm(scroll->viewport());
    scroll->setWidget(form);
    // Must follow setWidget, which turns the widget's autoFillBackground on.
    form->setAutoFillBackground(false); // the scroll area's own background shows through
    // The form never scrolls sideways: the splitter leaves it at least its
    // own width (with room for the vertical scroll bar) and the table the rest.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Applies the style and fonts now; otherwise the size hint below could be measured with the
    // unstyled form and come out wrong.
    form->ensurePolished();
    // Form, both frame edges, scroll bar and 4 px to spare: a form of 400 with a frame of 1 and a
    // bar of 16 gives 400 + 2 + 16 + 4 = 422.
    scroll->setMinimumWidth(form->minimumSizeHint().width() + 2 * scroll->frameWidth()
                            + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({500, 500}); // 1 : 1 from the start, not by size hints
    layout->addWidget(splitter, 1);

    statusLabel = new QLabel(ui);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setWordWrap(true);
    setStatus(QStringLiteral("Pronto — Abra um ItemList.csv para comecar"), sheet(kStyleIdle));
    layout->addWidget(statusLabel);

    connect(searchEdit, &QLineEdit::textChanged, this, &ItemEditorPage::onSearch);
    connect(form->applyButton(), &QPushButton::clicked, this, &ItemEditorPage::onApplyForm);
    // Current row, not selection: the form follows the one row that has the focus cell, and moves
    // within that row do not fire this signal.
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ItemEditorPage::onCurrentRowChanged);

    // Built while the page is being shown: show the new widgets now, laid out.
    if (isVisible()) {
        ui->show();
        this->layout()->activate();
    }
}

// An empty sheet keeps the colour of the message before it. applyForm uses this to change the text
// and stay in the modified colour.
void ItemEditorPage::setStatus(const QString& text, const QString& sheet)
{
    statusLabel->setText(text);
    if (!sheet.isEmpty())
        statusLabel->setStyleSheet(sheet);
}

// Replaces the status text as well, so a caller with a more specific message has to set it
// afterwards.
void ItemEditorPage::markModified()
{
    modified = true;
    setStatus(QStringLiteral("MODIFICADO — Clique Salvar CSV para gravar"), sheet(kStyleModified));
}

// Takes an entry index, not a row. When the filter hides the entry there is no row for it, and
// both selection and current cell are cleared.
void ItemEditorPage::selectEntry(int index)
{
    const int row = model->rowForEntryIndex(index);
    QItemSelectionModel* selection = table->selectionModel();
    if (row < 0) {
        selection->clear();
        return;
    }
    // Keeps the user's column while the row moves. Without a current cell the column is -1, which
    // becomes 0.
    const int column = qMax(table->currentIndex().column(), 0);
    selection->setCurrentIndex(model->index(row, column),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Runs after a change to the model. The guard keeps selectEntry from triggering a reload of the
// form, which would drop values typed but not yet applied.
void ItemEditorPage::refreshTable()
{
    // The model has already rebuilt its rows; put the view's current row
    // back on the entry the form shows.
    const QScopedValueRollback<bool> guard(updatingTable, true);
    selectEntry(currentIndex);
}

// Rows moved by code are ignored through updatingTable; only the user's own moves change the
// form's entry.
void ItemEditorPage::onCurrentRowChanged(const QModelIndex& current)
{
    if (updatingTable)
        return;
    const int index = model->entryIndexForRow(current.row());
    // Moving to another cell of the row shown keeps what the form holds.
    if (model->isValidIndex(index) && index != currentIndex)
        loadItemIntoForm(index);
}

void ItemEditorPage::onSelectionChanged()
{
    const int index = model->entryIndexForRow(table->currentIndex().row());
    if (model->isValidIndex(index))
        loadItemIntoForm(index);
}

// Makes the entry the one that applyForm writes to and overwrites what the form held. currentIndex
// and the form's content have to change together, or an apply would write into the wrong entry.
void ItemEditorPage::loadItemIntoForm(int index)
{
    if (!model->isValidIndex(index))
        return;
    currentIndex = index;
    const ItemEntry& e = model->entry(index);
    form->fill(e);
    // Both values go into one arg call, so a name that itself contains %1 or %2 is not substituted
    // again.
    form->applyButton()->setText(QStringLiteral("Aplicar Alteracoes — Item %1: %2").arg(QString::number(e.id), e.name));
}

void ItemEditorPage::onLoad()
{
    setupUI();
    // The dialog starts at the open file, or in the home directory when none is open.
    const QString start = currentPath.isEmpty() ? QDir::homePath() : currentPath;
    const QString path = Dialogs::getOpenFileName(this, QStringLiteral("ItemList.csv"), start, QStringLiteral("CSV(*.csv)"));
    if (path.isEmpty())
        return;
    loadCsv(path);
}

void ItemEditorPage::loadCsv(const QString& path)
{
    setupUI();
    // The file is read into locals, and the page's own state is touched only after the read
    // succeeded.
    QList<ItemEntry> entries;
    ItemLoadReport report;
    QString error;
    if (!ItemFiles::loadCsv(path, &entries, &report, &error)) {
        const QString text = QStringLiteral("Erro: ") + error;
        setStatus(text, sheet(kStyleError));
        emit statusMessage(text);
        return;
    }

    {
        const QScopedValueRollback<bool> guard(updatingTable, true);
        model->setEntries(entries);
        table->selectionModel()->clear();
    }
    // An index into the old list would point at an unrelated entry of the new one, so no entry is
    // current until the user picks a row.
    currentIndex = -1;
    currentPath = path;
    modified = false;
    // Kept past the load because confirmLossySave builds its question from it when the user saves.
    loadReport = report;
    pathLabel->setText(path);

    QString text = QStringLiteral("%1 itens carregados. Selecione um para editar.").arg(entries.size());
    if (!report.hasLosses()) {
        setStatus(text, sheet(kStyleIdle));
        return;
    }
    text += QStringLiteral(" Atenção: ") + lossList(report, false).join(QStringLiteral("; ")) + QLatin1Char('.');
    setStatus(text, sheet(kStyleModified));
}

bool ItemEditorPage::confirmLossySave()
{
    return LoadLossQuestion::confirm(this, lossList(loadReport, true));
}

// The order matters: the question comes before the form is applied, so declining it leaves the
// list unchanged, and a name refused by applyForm stops the save before anything is written. With
// no entry selected applyForm returns true and the list is saved as it is.
void ItemEditorPage::onSave()
{
    setupUI();
    if (currentPath.isEmpty()) {
        setStatus(QStringLiteral("Abra um ItemList.csv primeiro."));
        return;
    }
    if (!confirmLossySave())
        return;
    if (!applyForm())
        return;
    saveCsv(currentPath);
}

bool ItemEditorPage::saveCsv(const QString& path)
{
    setupUI();
    QString error;
    if (!ItemFiles::saveCsv(path, model->entries(), &error)) {
        const QString text = QStringLiteral("Erro ao salvar: ") + error;
        setStatus(text, sheet(kStyleError));
        emit statusMessage(text);
        return false;
    }
    modified = false;
    // Only overwriting the open file settles its losses. After a save to another path the open
    // file still holds the dropped data, so the next save to it has to ask again.
    if (path == currentPath)
        loadReport = ItemLoadReport();
    setStatus(QStringLiteral("%1 itens salvos").arg(model->entryCount()), sheet(kStyleDone));
    return true;
}

// Applies the form before asking for the path, so the export includes what was just typed.
// Cancelling the file dialog does not undo that: the changes stay in the list, which is marked
// modified.
void ItemEditorPage::onExportBin()
{
    setupUI();
    if (currentPath.isEmpty()) {
        setStatus(QStringLiteral("Abra um ItemList.csv antes de exportar."));
        return;
    }
    if (!applyForm())
        return;
    const QString path = Dialogs::getSaveFileName(this, QStringLiteral("ItemList.bin"),
                                                  ItemFiles::defaultExportPathFor(currentPath),
                                                  QStringLiteral("BIN (*.bin)"));
    if (path.isEmpty())
        return;
    exportBin(path);
}

// Leaves modified as it is: the export does not write the CSV, so unsaved edits stay unsaved.
bool ItemEditorPage::exportBin(const QString& path)
{
    setupUI();
    QString error;
    if (!ItemFiles::exportBin(path, model->entries(), &error)) {
        const QString text = QStringLiteral("Erro ao gravar ItemList.bin: ") + error;
        setStatus(text, sheet(kStyleError));
        emit statusMessage(text);
        return false;
    }
    QString text = QStringLiteral("ItemList.bin exportado (%1 itens, %2 bytes, XOR 0x%3)")
                       .arg(model->entryCount())
                       .arg(ItemFiles::kBinSize)
                       .arg(ClientTableCipher::keyHex());
    // The table has room for ids 0 to 6499 only: say what it left out.
    const int outside = ItemFiles::countOutsideTable(model->entries());
    if (outside > 0)
        text += QLatin1Char(' ')
                + LoadLosses::counted(outside, "item com id fora de 0 a 6499 ficou de fora do arquivo.",
                          "itens com id fora de 0 a 6499 ficaram de fora do arquivo.");
    setStatus(text, sheet(kStyleDone));
    return true;
}

void ItemEditorPage::onApplyForm()
{
    setupUI();
    applyForm();
}

// Works on the entry at currentIndex even when the filter hides it. Having no entry selected is
// not a refusal: it returns true, so that onSave and onExportBin carry on.
bool ItemEditorPage::applyForm()
{
    if (!model->isValidIndex(currentIndex)) {
        setStatus(QStringLiteral("Selecione um item na tabela primeiro."));
        return true;
    }
    // Checked before anything is copied, so a refusal leaves every field of the entry as it was. A
    // name not touched since the form was filled is not checked.
    if (form->nameChanged() && ItemFiles::nameBreaksColumns(form->nameText())) {
        setStatus(nameRefusal(), sheet(kStyleError));
        Dialogs::warning(this, QStringLiteral("Nome inválido"), nameRefusal());
        return false;
    }
    // A copy takes the form's changes and then goes back through setEntry, so the model is told of
    // the change and can update its rows.
    ItemEntry e = model->entry(currentIndex);
    form->applyChanges(&e);
    {
        const QScopedValueRollback<bool> guard(updatingTable, true);
        model->setEntry(currentIndex, e);
    }
    refreshTable();
    markModified();
    // Fills the form from the stored entry, so the values just applied become the ones later edits
    // are compared with, and the button shows a new name.
    loadItemIntoForm(currentIndex);
    setStatus(QStringLiteral("Item %1 atualizado. Nao esqueca de Salvar CSV!").arg(e.name));
    return true;
}

// An edit to another entry only marks the list modified. For the entry in the form just the edited
// column is refreshed: with a price typed but not applied, a level edited in the table appears in
// the form and the typed price stays.
void ItemEditorPage::onCellChanged(int index, int column)
{
    markModified();
    if (index != currentIndex)
        return;
    // The form shows the current item: let it follow the table, so the
    // apply of save and export does not undo the edit.
    const ItemEntry& e = model->entry(index);
    form->refreshFromTable(column, e);
    form->applyButton()->setText(QStringLiteral("Aplicar Alteracoes — Item %1: %2").arg(QString::number(e.id), e.name));
}

// Shows the model's reason in red and leaves the modified flag alone, as a refusal is no change.
void ItemEditorPage::onEditRefused(int, int, const QString& reason)
{
    setStatus(reason, sheet(kStyleError));
}

// The new id is one above the largest: ids 5 and 12 give 13. The search starts at 0, so an empty
// list or one with only negative ids gives 1.
void ItemEditorPage::onAddItem()
{
    setupUI();
    qint64 largest = 0;
    for (const ItemEntry& e : model->entries())
        largest = qMax<qint64>(largest, e.id);
    // largest is 64 bits wide and is tested before the increment, so the conversion to int below
    // cannot overflow.
    if (largest >= std::numeric_limits<int>::max()) {
        setStatus(QStringLiteral("Nenhum id livre acima de %1.").arg(largest), sheet(kStyleError));
        return;
    }
    ItemEntry e;
    e.id = int(largest + 1);
    e.name = QStringLiteral("Novo_Item_%1").arg(e.id);
    {
        const QScopedValueRollback<bool> guard(updatingTable, true);
        model->appendEntry(e);
    }
    // Puts the selection back on the entry in the form. The new item is not selected; the table
    // only scrolls to its end.
    refreshTable();
    table->scrollToBottom();
    markModified();
}

// Removes the entry of the table's current row and not the one in currentIndex, so nothing happens
// when no row is current, for example because the filter hides the entry in the form.
void ItemEditorPage::onDeleteItem()
{
    setupUI();
    const int index = model->entryIndexForRow(table->currentIndex().row());
    if (!model->isValidIndex(index))
        return;
    const QString name = model->entry(index).name;
    if (Dialogs::question(this, QStringLiteral("Confirmar"), QStringLiteral("Remover ") + name + QStringLiteral("?"),
                          QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    {
        const QScopedValueRollback<bool> guard(updatingTable, true);
        model->removeEntry(index);
        table->selectionModel()->clear();
    }
    // Entries after the removed one move down by one, so the old index could now name its
    // neighbour. With -1 an apply finds no entry until the user picks a row.
    currentIndex = -1;
    markModified();
}

// Filtering changes what the table shows, not what is being edited: when the current entry is
// filtered out the selection is cleared, but currentIndex and the form stay, and the row is
// selected again once the filter lets it through.
void ItemEditorPage::onSearch(const QString& text)
{
    setupUI();
    {
        const QScopedValueRollback<bool> guard(updatingTable, true);
        model->setFilterText(text);
    }
    refreshTable();
}
