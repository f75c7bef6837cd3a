#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

class ItemCatalog;
struct GameItem;

// The item browser's table over a catalogue it does not own: columns "ID",
// "Nome", "Nível", "Preço", "Pos" and "ADDs (resumo)", the rows filtered by
// a search text and kept in the order of the sort column. The sort orders
// are computed once per catalogue, so a new search text only walks them.
class ItemBrowserModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn = 0, NameColumn, LevelColumn, PriceColumn, PosColumn, SummaryColumn, ColumnCount };

    explicit ItemBrowserModel(QObject* parent = nullptr);

    // Null allowed (no rows). The catalogue must outlive its use here; call
    // again after it was reloaded.
    void setCatalog(const ItemCatalog* catalog);
    const ItemCatalog* catalog() const { return source; }
    // Items whose decimal id or lower-case name contains the trimmed,
    // lower-case text; every item for a blank text.
    void setFilterText(const QString& text);

    int shownCount() const { return int(rows.size()); }
    const GameItem* itemAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Numbers sort by value, texts ignoring case; equal cells keep the
    // catalogue's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    const QList<int>& orderFor(int column, Qt::SortOrder order) const;
    void rebuildRows();

    const ItemCatalog* source = nullptr;
    QString filter;
    int sortColumn = IdColumn;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QList<int> rows; // catalogue index of each shown row
    mutable QHash<int, QList<int>> orders; // column * 2 + order -> every catalogue index, sorted
};
