#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include "ItemEntry.h"

// The item editor's list and its table: one row per entry that passes the
// search filter, columns "ID", "Nome", "Level", "Preco", "Unique" and
// "Efeitos". Entries are addressed by their list index; rows are what the
// view shows. Every change of the list applies the filter again, so no row
// stays hidden by an old search.
class ItemEntryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn = 0, NameColumn, LevelColumn, PriceColumn, UniqueColumn, EffectsColumn, ColumnCount };

    explicit ItemEntryTableModel(QObject* parent = nullptr);

    const QList<ItemEntry>& entries() const { return list; }
    int entryCount() const { return int(list.size()); }
    const ItemEntry& entry(int index) const { return list.at(index); }
    bool isValidIndex(int index) const { return index >= 0 && index < list.size(); }

    // Each of these rebuilds the rows (a model reset) with the filter applied.
    void setEntries(const QList<ItemEntry>& entries);
    void setEntry(int index, const ItemEntry& entry);
    int appendEntry(const ItemEntry& entry);
    void removeEntry(int index);

    // Rows whose name contains the text (any case) or whose id contains it;
    // every row for an empty text.
    void setFilterText(const QString& text);
    QString filterText() const { return filter; }
    bool passesFilter(const ItemEntry& entry) const;

    int entryIndexForRow(int row) const;
    // The row showing the entry, or -1 when it is filtered out.
    int rowForEntryIndex(int index) const;

    // "%1:%2" of every pair whose index is not 0, joined by blanks.
    static QString effectsText(const ItemEntry& entry);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A cell edit: "Nome" takes the text as typed unless it holds ",";
    // "ID", "Level", "Preco" and "Unique" take an integer and refuse any
    // other text; "Efeitos" is read-only. A refused edit keeps the stored
    // value and is reported through editRefused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // A cell edit stored a new value into the entry.
    void entryEdited(int index, int column);
    void editRefused(int index, int column, const QString& reason);

private:
    void rebuildRows();

    QList<ItemEntry> list;
    QList<int> rows; // entry index of each shown row
    QString filter;
};
