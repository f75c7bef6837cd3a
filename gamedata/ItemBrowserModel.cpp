/*
 * Shows a catalogue as a flat table whose rows hold only indices into source->items. setCatalog
 * and setFilterText rebuild the rows inside a model reset, sort inside a layout change that
 * carries persistent indexes over to the same items. rebuildRows takes a full order of the
 * catalogue from orderFor and keeps the items that match the filter. The orders are cached by
 * column and direction and stay valid only while the catalogue is unchanged, so setCatalog must be
 * called again after a reload.
 */
#include "ItemBrowserModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

#include "ItemCatalog.h"

namespace {

const QString& dash()
{
    static const QString text = QStringLiteral("—");
    return text;
}

} // namespace

ItemBrowserModel::ItemBrowserModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ItemBrowserModel::setCatalog(const ItemCatalog* catalog)
{
    beginResetModel();
    source = catalog;
    // The cached orders index the earlier contents, so they go before rebuildRows asks for one,
    // even when the pointer is the same.
    orders.clear();
    rebuildRows();
    endResetModel();
}

void ItemBrowserModel::setFilterText(const QString& text)
{
    beginResetModel();
    filter = text.trimmed().toLower();
    rebuildRows();
    endResetModel();
}

// Call only between the begin and end signals of a reset or layout change, as the rows the views
// see change here.
void ItemBrowserModel::rebuildRows()
{
    rows.clear();
    if (!source || source->items.isEmpty())
        return;
    const QList<int>& order = orderFor(sortColumn, sortOrder);
    if (filter.isEmpty()) {
        rows = order;
        return;
    }
    // The search finds the matching items in catalogue order; keep them in
    // the sort order.
    const QList<GameItem>& items = source->items;
    const QList<const GameItem*> hits = source->searchItems(filter, int(items.size()));
    QList<char> hit(items.size(), 0);
    // The distance from the list's start is the catalogue index, so the hits must point into
    // source->items itself, not at copies.
    for (const GameItem* item : hits)
        hit[item - items.constData()] = 1;
    rows.reserve(hits.size());
    // With the order 4, 1, 3 and the hits 1 and 4 the rows become 4, 1.
    for (const int i : order) {
        if (hit.at(i))
            rows.append(i);
    }
}

// Sorts on the first request for a column and direction and returns the cached list afterwards.
// The reference points into the hash: use it before another call may insert. source must not be
// null.
const QList<int>& ItemBrowserModel::orderFor(int column, Qt::SortOrder order) const
{
    // Price, column 3, gives 6 ascending and 7 descending.
    const int key = column * 2 + (order == Qt::DescendingOrder ? 1 : 0);
    const auto found = orders.constFind(key);
    if (found != orders.constEnd())
        return found.value();

    const QList<GameItem>& items = source->items;
    QList<int> sorted(items.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    // Descending swaps the operands instead of reversing the result, so equal items keep catalogue
    // order in both directions.
    auto byNumber = [&](auto value) {
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return descending ? value(items.at(b)) < value(items.at(a)) : value(items.at(a)) < value(items.at(b));
        });
    };
    auto byText = [&](const QStringList& texts) {
        QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Digits compare as numbers: "Arco 2" comes before "Arco 10".
        collator.setNumericMode(true);
        // One sort key per text, stored at its catalogue index, spares the collation work in each
        // comparison.
        QList<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString& t : texts)
            keys.append(collator.sortKey(t));
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return descending ? keys.at(b).compare(keys.at(a)) < 0 : keys.at(a).compare(keys.at(b)) < 0;
        });
    };
    switch (column) {
    case NameColumn: {
        QStringList names;
        names.reserve(items.size());
        for (const GameItem& item : items)
            names << item.name;
        byText(names);
        break;
    }
    case LevelColumn:
        // Zero and negative levels both show as a dash, so they sort as equal.
        byNumber([](const GameItem& item) { return qMax(item.score[0], 0); });
        break;
    case PriceColumn:
        byNumber([](const GameItem& item) { return qMax(item.price, 0); });
        break;
    case PosColumn:
        byNumber([](const GameItem& item) { return item.pos; });
        break;
    case SummaryColumn: {
        QStringList summaries;
        summaries.reserve(items.size());
        for (const GameItem& item : items)
            summaries << item.bonusSummary(source->registry);
        byText(summaries);
        break;
    }
    default:
        byNumber([](const GameItem& item) { return item.id; });
        break;
    }
    return orders.insert(key, sorted).value();
}

void ItemBrowserModel::sort(int column, Qt::SortOrder order)
{
    // Also catches -1, which Qt uses for no sort column.
    if (column < 0 || column >= ColumnCount)
        column = IdColumn;
    if (column == sortColumn && order == sortOrder)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken while rows still has the old order, to note which item each persistent index stood
    // for.
    const QModelIndexList before = persistentIndexList();
    QList<int> itemsBefore;
    itemsBefore.reserve(before.size());
    for (const QModelIndex& index : before)
        itemsBefore << (index.row() < rows.size() ? rows.at(index.row()) : -1);

    sortColumn = column;
    sortOrder = order;
    rebuildRows();

    // Keep the selection on the same items.
    QHash<int, int> rowOfItem;
    // -1 marks an item still to be found; the cells of one row share one entry.
    for (const int item : itemsBefore) {
        if (item >= 0)
            rowOfItem.insert(item, -1);
    }
    if (!rowOfItem.isEmpty()) {
        for (int r = 0; r < rows.size(); ++r) {
            const auto it = rowOfItem.find(rows.at(r));
            if (it != rowOfItem.end())
                it.value() = r;
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (int k = 0; k < before.size(); ++k) {
        // An item that moved from row 0 to row 5 gets index(5, same column); one without a row
        // gets an invalid index.
        const int r = itemsBefore.at(k) >= 0 ? rowOfItem.value(itemsBefore.at(k), -1) : -1;
        after << (r >= 0 ? index(r, before.at(k).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Null for a row out of range. The pointer is into the catalogue and lasts no longer than its item
// list.
const GameItem* ItemBrowserModel::itemAt(int row) const
{
    if (!source || row < 0 || row >= rows.size())
        return nullptr;
    return &source->items.at(rows.at(row));
}

int ItemBrowserModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int ItemBrowserModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemBrowserModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const GameItem* item = itemAt(index.row());
    if (!item)
        return QVariant();
    switch (index.column()) {
    case IdColumn:
        return QString::number(item->id);
    case NameColumn:
        return item->name;
    case LevelColumn:
        return item->score[0] > 0 ? QString::number(item->score[0]) : dash();
    case PriceColumn:
        return item->price >= 1 ? QString::number(item->price) : dash();
    case PosColumn:
        return QString::number(item->pos);
    case SummaryColumn:
        return item->bonusSummary(source->registry);
    default:
        return QVariant();
    }
}

QVariant ItemBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn:
        return QStringLiteral("ID");
    case NameColumn:
        return QStringLiteral("Nome");
    case LevelColumn:
        return QStringLiteral("Nível");
    case PriceColumn:
        return QStringLiteral("Preço");
    case PosColumn:
        return QStringLiteral("Pos");
    case SummaryColumn:
        return QStringLiteral("ADDs (resumo)");
    default:
        return QVariant();
    }
}

Qt::ItemFlags ItemBrowserModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
