/*
 * Puts a search field, the item table and a detail pane on one page. A new catalogue or search
 * text goes through rebuildTable, which filters the model, updates the count and brings the pane
 * into line with the selection. A selection change runs onSelectionChanged, which reads the id
 * from the current row, looks the item up in the catalogue and fills or clears the pane. Copying
 * and double-clicking use the same id. The widget and the model must refer to the same catalogue,
 * so setCatalog sets both together.
 */
#include "ItemBrowserWidget.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "HeaderColumnFit.h"
#include "ItemBrowserModel.h"
#include "ItemCatalog.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

namespace {

// The terms two to a line, so the help leaves the height to the table.
const char kHelpText[] =
    "<p style='color:#9898b0; margin:0 0 8px 0;'>Fonte: <code>ItemList.csv</code> + códigos ADD em "
    "<code>ItemEffect.h</code>. Busque por <b>ID</b> ou <b>nome</b>.</p>"
    "<table cellpadding='3' style='color:#b8b8d0; font-size:11px;'>"
    "<tr><td><b>ID</b></td><td>Código único do item (drop, NPC, pacotes)</td>"
    "<td><b>Mesh</b></td><td>Modelo 3D (<i>servidor.cliente</i>)</td></tr>"
    "<tr><td><b>Score</b></td><td>Nível.STR.INT.DEX.CON — requisitos ou stats base</td>"
    "<td><b>Unique</b></td><td>1 = item único (restrições de trade/stack)</td></tr>"
    "<tr><td><b>Preço</b></td><td>Valor base em gold (NPC/loja)</td>"
    "<td><b>Pos</b></td><td>Slot de equipamento no personagem</td></tr>"
    "<tr><td><b>ADD / EF</b></td><td colspan='3'>Efeitos do item — constante <code>EF_*</code> e código numérico</td></tr>"
    "</table>";

// The places are filled by one arg call in showItemDetails, so a new row needs a new place here
// and an argument in the matching position there.
const char kDetailTemplate[] =
    "<table cellspacing='6'>"
    "<tr><td style='color:#8888aa'><b>ID</b></td><td><b>%1</b></td></tr>"
    "<tr><td style='color:#8888aa'><b>Nome</b></td><td>%2</td></tr>"
    "<tr><td style='color:#8888aa'><b>Mesh</b></td><td>%3.%4 — índice do modelo 3D</td></tr>"
    "<tr><td style='color:#8888aa'><b>Score</b></td><td><code>%5</code> — Nível.STR.INT.DEX.CON</td></tr>"
    "<tr><td style='color:#8888aa'><b>Unique</b></td><td>%6 — %7</td></tr>"
    "<tr><td style='color:#8888aa'><b>Preço</b></td><td>%8 gold</td></tr>"
    "<tr><td style='color:#8888aa'><b>Pos</b></td><td>%9</td></tr>"
    "</table>";

// Enabled only: the cell can be neither selected nor edited. Once handed to setItem it belongs to
// the table.
QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

ItemBrowserWidget::ItemBrowserWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Its table makes each height for a width cost a full layout.
    auto* help = new WrappedLabel(this);
    help->setTextFormat(Qt::RichText);
    QelTheme::setRichText(help, QString::fromUtf8(kHelpText));
    layout->addWidget(help);

    auto* searchRow = new QHBoxLayout;
    searchEdit = new QLineEdit(this);
    QelTheme::styleLineEdit(searchEdit, QelTheme::Search);
    searchEdit->setPlaceholderText(QStringLiteral("Buscar por ID ou nome (ex.: 824, arco, lacto…)…"));
    searchRow->addWidget(searchEdit, 1);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px;"));
    // A fixed size: a new count then repaints the label alone instead of
    // laying out (and repainting) the whole browser on every keystroke.
    countLabel->ensurePolished();
    // Measured after the polish, as only then do the font metrics follow the style sheet's 11px.
    // The sample leaves room for six digits on either side.
    countLabel->setFixedSize(countLabel->fontMetrics().horizontalAdvance(QStringLiteral("000000 de 000000 itens")) + 8,
                             countLabel->sizeHint().height());
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    searchRow->addWidget(countLabel);
    layout->addLayout(searchRow);

    auto* splitter = new QSplitter(Qt::Horizontal, this);

    model = new ItemBrowserModel(this);
    view = new QTableView(splitter);
    view->setObjectName(QStringLiteral("itemTable"));
    // setModel creates the selection model that is connected below, so it has to come first; a
    // later setModel would replace it and leave that connection on the old one.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    // Rows as high as their text needs, so the table shows as many as it can.
    view->verticalHeader()->setMinimumSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    // At least as wide as each header needs, so no title is cut.
    HeaderColumnFit::install(view, {56, 200, 48, 72, 44});
    // The sixth column, the effect summary, has no width above and takes what is left.
    view->horizontalHeader()->setStretchLastSection(true);
    // The splitter may narrow the table down to its id and name columns (the
    // others then scroll inside it), not further.
    view->setMinimumWidth(2 * view->frameWidth() + view->columnWidth(0) + view->columnWidth(1) + 60);
    // Sorted by id, ascending, until the operator clicks another header.
    view->horizontalHeader()->setSortIndicator(ItemBrowserModel::IdColumn, Qt::AscendingOrder);
    // Sorts at once by the indicator set above. The model already has that order, so its sort
    // returns early.
    view->setSortingEnabled(true);
    splitter->addWidget(view);

    // The detail pane scrolls on its own when the window is too low for it;
    // the page itself never does.
    auto* detailScroll = new QScrollArea(splitter);
    detailScroll->setObjectName(QStringLiteral("detailScroll"));
    detailScroll->setFrameShape(QFrame::NoFrame);
    detailScroll->setWidgetResizable(true);
    detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* detail = new QWidget(detailScroll->viewport());
    // As wide as the pane, whatever its group titles ask for.
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    detailScroll->setWidget(detail);
    // setWidget switches the background fill on, so it is switched off only after that call.
    detail->setAutoFillBackground(false);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(8, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    titleLabel = new QLabel(detail);
    titleLabel->setObjectName(QStringLiteral("SectionTitle"));
    titleLabel->setWordWrap(true);
    // Plain text shows an item name with tags in it exactly as written.
    titleLabel->setTextFormat(Qt::PlainText);
    titleRow->addWidget(titleLabel, 1);
    copyButton = new QPushButton(QStringLiteral("Copiar ID"), detail);
    copyButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    titleRow->addWidget(copyButton);
    detailLayout->addLayout(titleRow);

    auto* fieldsBox = new QGroupBox(QStringLiteral("Campos do ItemList.csv"), detail);
    auto* fieldsLayout = new QVBoxLayout(fieldsBox);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsBrowser = new QTextBrowser(fieldsBox);
    fieldsBrowser->setObjectName(QStringLiteral("fieldsBrowser"));
    fieldsBrowser->setOpenExternalLinks(false);
    // Between 110 and 200 pixels high, so spare height goes to the effects below, the only part
    // added with a stretch.
    fieldsBrowser->setMaximumHeight(200);
    fieldsBrowser->setMinimumHeight(110);
    fieldsBrowser->setStyleSheet(QStringLiteral("QTextBrowser { background: #1a1a2e; border: 1px solid #2a2a45; "
                                                "border-radius: 8px; padding: 8px; color: #d0d0e8; }"));
    fieldsLayout->addWidget(fieldsBrowser);
    detailLayout->addWidget(fieldsBox);

    auto* effectsBox = new QGroupBox(QStringLiteral("ADDs / Efeitos (EF) — código e significado"), detail);
    auto* effectsLayout = new QVBoxLayout(effectsBox);
    effectsLayout->setContentsMargins(0, 0, 0, 0);
    effectsTable = new QTableWidget(0, 5, effectsBox);
    effectsTable->setObjectName(QStringLiteral("effectsTable"));
    effectsTable->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Código"),
                                             QStringLiteral("Constante ADD"), QStringLiteral("Significado"),
                                             QStringLiteral("Valor")});
    // "Significado" takes what the pane has left; the codes, constants and
    // "Valor" keep the room their texts need.
    HeaderColumnFit::install(effectsTable, {28, 52, 130, 160});
    QHeaderView* effectsHeader = effectsTable->horizontalHeader();
    // Stretching the last section would override the resize mode set for column 4 below.
    effectsHeader->setStretchLastSection(false);
    effectsHeader->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    effectsHeader->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    effectsHeader->setSectionResizeMode(3, QHeaderView::Stretch);
    effectsHeader->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    effectsTable->verticalHeader()->setDefaultSectionSize(effectsTable->fontMetrics().height() + 8);
    effectsTable->setSelectionMode(QAbstractItemView::NoSelection);
    effectsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    effectsTable->setAlternatingRowColors(true);
    effectsTable->verticalHeader()->setVisible(false);
    effectsTable->setMinimumHeight(110);
    effectsLayout->addWidget(effectsTable);
    detailLayout->addWidget(effectsBox, 1);
    splitter->addWidget(detailScroll);

    // Half and half: at 3 : 2 the detail pane was too narrow for its effects
    // table's meaning and value.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({500, 500}); // from the start, not by size hints
    layout->addWidget(splitter, 1);

    connect(searchEdit, &QLineEdit::textChanged, this, &ItemBrowserWidget::onSearchChanged);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ItemBrowserWidget::onSelectionChanged);
    connect(view, &QTableView::doubleClicked, this, &ItemBrowserWidget::onDoubleClicked);
    connect(copyButton, &QPushButton::clicked, this, &ItemBrowserWidget::onCopyId);

    clearDetails();
}

// Null is allowed and empties the table. The pointer is kept and read again on later selections,
// so the catalogue must live until another one, or null, is set here; call again after a reload.
// The typed search text stays in force.
void ItemBrowserWidget::setCatalog(const ItemCatalog* c)
{
    catalog = c;
    model->setCatalog(c);
    rebuildTable();
}

int ItemBrowserWidget::totalCount() const
{
    return catalog ? int(catalog->items.size()) : 0;
}

int ItemBrowserWidget::shownCount() const
{
    return model->shownCount();
}

void ItemBrowserWidget::rebuildTable()
{
    // Filtering resets the model, which drops the selection without a signal.
    model->setFilterText(searchEdit->text());
    if (!catalog) {
        countLabel->setText(QStringLiteral("Catálogo não carregado"));
        clearDetails();
        return;
    }
    countLabel->setText(QStringLiteral("%1 de %2 itens").arg(model->shownCount()).arg(totalCount()));
    emit statusChanged(QStringLiteral("Lista: %1 itens exibidos").arg(model->shownCount()));
    // After the reset there is no current row. A lone hit is selected, and the signal of that
    // selection fills the pane; with none or several hits nothing signals, so the direct call
    // clears it.
    if (model->shownCount() == 1)
        view->selectRow(0);
    else
        onSelectionChanged();
}

void ItemBrowserWidget::onSearchChanged(const QString&)
{
    rebuildTable();
}

// Takes the id from the display text of the current row's id cell. That text must stay a bare
// number: with a prefix or a thousands separator toInt would fail and the row would count as
// unselected. 0 stands for no row, so an item with id 0 cannot be told from none.
int ItemBrowserWidget::selectedItemId() const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return 0;
    bool ok = false;
    const int id = model->index(current.row(), ItemBrowserModel::IdColumn).data().toString().toInt(&ok);
    return ok ? id : 0;
}

void ItemBrowserWidget::onSelectionChanged()
{
    if (!catalog) {
        clearDetails();
        return;
    }
    // Looked up by id, not by row, so the table's sort order does not matter here. An id that is
    // not found clears the pane.
    const GameItem* item = view->currentIndex().isValid() ? catalog->findById(selectedItemId()) : nullptr;
    if (item)
        showItemDetails(item);
    else
        clearDetails();
}

void ItemBrowserWidget::clearDetails()
{
    if (!detailsShown && effectsTable->rowCount() == 0 && fieldsBrowser->document()->isEmpty())
        return; // already clear: nothing to repaint
    detailsShown = false;
    titleLabel->setText(QStringLiteral("Selecione um item na lista"));
    copyButton->setEnabled(false);
    fieldsBrowser->clear();
    effectsTable->setRowCount(0);
}

// Rewrites the whole pane from one item, the effect slots in file order. The pointer is used
// during the call and not kept.
void ItemBrowserWidget::showItemDetails(const GameItem* item)
{
    if (!item || !catalog)
        return;
    detailsShown = true;
    titleLabel->setText(QStringLiteral("[%1] %2").arg(QString::number(item->id), item->name));
    copyButton->setEnabled(true);

    // For instance "50.10.0.0.5"; chained calls do here, as a number never contains a place mark.
    const QString score = QStringLiteral("%1.%2.%3.%4.%5")
                              .arg(item->score[0])
                              .arg(item->score[1])
                              .arg(item->score[2])
                              .arg(item->score[3])
                              .arg(item->score[4]);
    // All nine texts go in at once: in chained calls a name holding "%3" would receive the mesh
    // number too. Name and position label are escaped because setHtml reads tags; the other
    // arguments are numbers or fixed words.
    fieldsBrowser->setHtml(QString::fromUtf8(kDetailTemplate)
                               .arg(QString::number(item->id), item->name.toHtmlEscaped(),
                                    QString::number(item->mesh), QString::number(item->meshSub), score,
                                    QString::number(item->unique),
                                    item->unique != 0 ? QStringLiteral("item único") : QStringLiteral("comum"),
                                    QString::number(item->price), item->equipPosLabel().toHtmlEscaped()));

    // Drops the rows of the item shown before, including a placeholder row and its span.
    effectsTable->setRowCount(0);
    const EffectRegistry& registry = catalog->registry;
    for (const ItemEffectSlot& slot : item->effects) {
        // The same test as in GameItem::bonusSummary, so the pane and the table's summary column
        // list the same slots; change both together.
        if (slot.index <= 0 && slot.value <= 0)
            continue;
        // The row is the count before the insertion, so "#" numbers the shown slots: if the second
        // of three is skipped, the third gets 2.
        const int row = effectsTable->rowCount();
        effectsTable->insertRow(row);
        effectsTable->setItem(row, 0, fixedItem(QString::number(row + 1)));
        effectsTable->setItem(row, 1, fixedItem(QString::number(slot.index)));
        // The name stored with the slot wins; the registry's name for the index fills in for an
        // empty one.
        effectsTable->setItem(row, 2,
                              fixedItem(slot.name.isEmpty() ? registry.nameForIndex(slot.index) : slot.name));
        effectsTable->setItem(row, 3, fixedItem(registry.friendlyLabel(slot.index)));
        effectsTable->setItem(row, 4, fixedItem(QString::number(slot.value)));
    }
    if (effectsTable->rowCount() == 0) {
        // A placeholder row: its text starts in column 2 and spans columns 2 to 4, while the
        // number and code cells stay empty.
        effectsTable->insertRow(0);
        effectsTable->setItem(0, 2, fixedItem(QStringLiteral("— sem ADDs no CSV —")));
        effectsTable->setSpan(0, 2, 1, 3);
    }
}

void ItemBrowserWidget::onCopyId()
{
    // Read anew at each click, so it follows the current row; without one the clipboard is left
    // alone.
    const int id = selectedItemId();
    if (id <= 0)
        return;
    QGuiApplication::clipboard()->setText(QString::number(id));
    emit statusChanged(QStringLiteral("ID %1 copiado").arg(id));
}

void ItemBrowserWidget::onDoubleClicked()
{
    // The current row, not the clicked index.
    const int id = selectedItemId();
    // The signal only reports the id; acting on it is up to whoever connected.
    if (id > 0)
        emit itemActivated(id);
}
