/*
 * Searches the item catalogue by name or id and lets the user pick one result. Each filter change
 * refills the list and resets selectedId, activating a row stores its id, and onAccept closes the
 * dialog only once an id above 0 is known. The catalogue is used through a plain pointer at each
 * search, so it must outlive the dialog.
 */
#include "ItemSearchDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ItemCatalog.h"
#include "PickerButtons.h"
#include "Pickers.h"
#include "QelTheme.h"

namespace {

constexpr int kMaxHits = 500;

} // namespace

ItemSearchDialog::ItemSearchDialog(const ItemCatalog* catalog, QWidget* parent)
    : QDialog(parent)
    , catalog(catalog)
{
    setWindowTitle(QStringLiteral("Buscar item"));
    resize(520, 420);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Nome ou ID:"), this));
    filterEdit = new QLineEdit(this);
    QelTheme::styleLineEdit(filterEdit, QelTheme::Search);
    filterEdit->setPlaceholderText(QStringLiteral("Ex.: lacto, arco, 824…"));
    row->addWidget(filterEdit, 1);
    layout->addLayout(row);

    resultList = new QListWidget(this);
    resultList->setObjectName(QStringLiteral("resultList"));
    layout->addWidget(resultList, 1);

    auto* buttons = PickerButtons::create(this);
    layout->addWidget(buttons);

    // The list stays empty until the text changes or setInitialFilter is called.
    connect(filterEdit, &QLineEdit::textChanged, this, &ItemSearchDialog::onFilterChanged);
    // Activation only remembers the row; a double click or the Ok button goes through onAccept.
    connect(resultList, &QListWidget::itemActivated, this, &ItemSearchDialog::onItemActivated);
    connect(resultList, &QListWidget::itemDoubleClicked, this, &ItemSearchDialog::onAccept);
    connect(buttons, &QDialogButtonBox::accepted, this, &ItemSearchDialog::onAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ItemSearchDialog::setInitialFilter(const QString& text)
{
    // A new dialog's field is empty, so an empty initial text takes this path.
    if (filterEdit->text() == text)
        onFilterChanged(text); // textChanged would not fire
    else
        filterEdit->setText(text);
}

void ItemSearchDialog::onFilterChanged(const QString& text)
{
    resultList->clear();
    // Without this reset, onAccept could return an id chosen under an earlier filter.
    selectedId = 0;
    if (!catalog)
        return;
    const QList<const GameItem*> hits = catalog->searchItems(text, kMaxHits);
    for (const GameItem* item : hits) {
        auto* row = new QListWidgetItem(catalog->itemLabel(item->id));
        // The id travels with the row, so chosenId need not parse it out of the label.
        row->setData(Qt::UserRole, item->id);
        resultList->addItem(row);
    }
    // A single hit becomes the current row without a click.
    if (resultList->count() == 1)
        resultList->setCurrentRow(0);
}

int ItemSearchDialog::chosenId() const
{
    const QListWidgetItem* item = Pickers::chosenRow(resultList);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void ItemSearchDialog::onItemActivated()
{
    if (const int id = chosenId(); id > 0)
        selectedId = id;
}

void ItemSearchDialog::onAccept()
{
    if (const int id = chosenId(); id > 0)
        selectedId = id;
    // selectedId may still hold an earlier activation when no row is chosen now; with neither, the
    // dialog stays open.
    if (selectedId > 0)
        accept();
}

void ItemSearchDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter activates a row of the list (which the list reports itself) and
    // closes nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Leaving the key to QDialog would press a default button if there is one.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ItemSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The button box makes its Ok button the default when it is shown.
    PickerButtons::clearDefaults(this);
}
