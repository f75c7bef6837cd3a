/*
 * Keeps all entries in list and shows the ones that pass the filter through rows, which holds the
 * list index behind each visible row. Changes of whole entries and of the filter text run inside a
 * model reset that rebuilds rows, so a row number held across one may point to another entry. A
 * cell edit goes through setData instead: it turns the row into a list index, checks the text,
 * stores the value in place and announces it with dataChanged and then entryEdited.
 */
#include "ItemEntryTableModel.h"

#include <QStringList>

#include <algorithm>

#include "ItemFiles.h"

ItemEntryTableModel::ItemEntryTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Call it only between beginResetModel and endResetModel, since the row count changes at once. The
// walk from front to back leaves rows ascending, which the binary search in rowForEntryIndex
// relies on: if entries 1 and 3 of four pass, rows is {1, 3}.
void ItemEntryTableModel::rebuildRows()
{
    rows.clear();
    rows.reserve(list.size());
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        if (passesFilter(list.at(i)))
            rows.append(i);
    }
}

bool ItemEntryTableModel::passesFilter(const ItemEntry& e) const
{
    if (filter.isEmpty())
        return true;
    // The id is matched as decimal digits anywhere in it, so "82" finds both 824 and 1820. The
    // filter is not trimmed: a blank in it has to be in the name.
    return e.name.contains(filter, Qt::CaseInsensitive) || QString::number(e.id).contains(filter);
}

void ItemEntryTableModel::setEntries(const QList<ItemEntry>& entries)
{
    beginResetModel();
    list = entries;
    rebuildRows();
    endResetModel();
}

void ItemEntryTableModel::setEntry(int index, const ItemEntry& entry)
{
    if (!isValidIndex(index))
        return;
    beginResetModel();
    list[index] = entry;
    rebuildRows();
    endResetModel();
}

int ItemEntryTableModel::appendEntry(const ItemEntry& entry)
{
    beginResetModel();
    list.append(entry);
    rebuildRows();
    endResetModel();
    // This is a list index, not a row: the filter may hide the new entry, and rowForEntryIndex
    // then gives -1.
    return int(list.size()) - 1;
}

void ItemEntryTableModel::removeEntry(int index)
{
    if (!isValidIndex(index))
        return;
    beginResetModel();
    // Entries behind the removed one move down by one, so list indexes kept elsewhere above it
    // must be adjusted.
    list.removeAt(index);
    rebuildRows();
    endResetModel();
}

void ItemEntryTableModel::setFilterText(const QString& text)
{
    beginResetModel();
    filter = text;
    rebuildRows();
    endResetModel();
}

int ItemEntryTableModel::entryIndexForRow(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row) : -1;
}

int ItemEntryTableModel::rowForEntryIndex(int index) const
{
    if (!isValidIndex(index))
        return -1;
    // rows is ascending: a binary search finds the entry's row.
    const auto it = std::lower_bound(rows.constBegin(), rows.constEnd(), index);
    // The search stops at the first value not below index, so equality must still be checked. With
    // rows {1, 3}, index 3 gives row 1, while index 2 also stops there and gives -1.
    return it != rows.constEnd() && *it == index ? int(it - rows.constBegin()) : -1;
}

QString ItemEntryTableModel::effectsText(const ItemEntry& e)
{
    QStringList parts;
    // A pair with value 0 is still listed; only index 0 drops it. Pairs (2, 10), (0, 5), (7, 0)
    // give "2:10 7:0".
    for (const ItemEntry::Effect& effect : e.effects) {
        if (effect.index != 0)
            parts << QStringLiteral("%1:%2").arg(effect.index).arg(effect.value);
    }
    return parts.join(QLatin1Char(' '));
}

int ItemEntryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int ItemEntryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemEntryTableModel::data(const QModelIndex& index, int role) const
{
    // An invalid model index has row -1, which comes back as -1 and ends here.
    const int i = entryIndexForRow(index.row());
    if (i < 0 || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    const ItemEntry& e = list.at(i);
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == NameColumn || index.column() == EffectsColumn)
            return QVariant();
        return int(Qt::AlignCenter);
    }
    // Both roles give the same strings, so the default delegate opens a line edit and setData gets
    // text to parse.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case IdColumn:
        return QString::number(e.id);
    case NameColumn:
        return e.name;
    case LevelColumn:
        return QString::number(e.level);
    case PriceColumn:
        return QString::number(e.price);
    case UniqueColumn:
        return QString::number(e.unique);
    case EffectsColumn:
        return effectsText(e);
    default:
        return QVariant();
    }
}

QVariant ItemEntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[ColumnCount] = {"ID", "Nome", "Level", "Preco", "Unique", "Efeitos"};
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(titles[section]);
}

Qt::ItemFlags ItemEntryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == EffectsColumn ? base : base | Qt::ItemIsEditable;
}

bool ItemEntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    const int i = entryIndexForRow(index.row());
    const int column = index.column();
    if (i < 0 || column < 0 || column >= ColumnCount)
        return false;
    // setData can be called without asking flags first, so the read-only column is refused here
    // too.
    if (column == EffectsColumn) {
        emit editRefused(i, column, QStringLiteral("Os efeitos se editam no formulário ao lado."));
        return false;
    }

    ItemEntry& e = list[i];
    const QString text = value.toString();
    if (column == NameColumn) {
        if (ItemFiles::nameBreaksColumns(text)) {
            emit editRefused(i, column,
                             QStringLiteral("O nome não pode conter vírgula (,): o ItemList.csv separa as colunas "
                                            "por vírgula. O nome anterior foi mantido."));
            return false;
        }
        // Confirming an unchanged cell succeeds without signals, so it is not reported as an edit.
        if (text == e.name)
            return true;
        e.name = text;
    } else {
        bool ok = false;
        // Blanks around the number are fine, but "1.5", "0x10" and "3000000000" (beyond 32 bits)
        // are refused.
        const int number = text.trimmed().toInt(&ok, 10);
        if (!ok) {
            emit editRefused(i, column,
                             QStringLiteral("\"%1\" não é um número inteiro: o valor anterior foi mantido.").arg(text));
            return false;
        }
        int* field = column == IdColumn ? &e.id : column == LevelColumn ? &e.level : column == PriceColumn ? &e.price
                                                                                                          : &e.unique;
        if (*field == number)
            return true;
        *field = number;
    }
    // The prefix is needed because the parameter hides the index method. rows is not rebuilt here,
    // so the edited row stays in place until the next reset even if it no longer matches the
    // filter.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit entryEdited(i, column);
    return true;
}
