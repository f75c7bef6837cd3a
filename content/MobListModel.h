#pragma once

#include "MobDropEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <vector>

// The mob list of the drop page as an item model over the scanned entries:
// no item object per row, and a filter that narrows the rows it already has
// while the operator keeps typing. Each row shows
// "%1%2 — Lv %3 — %4" ("★ " for a leader of NPCGener.txt or two blanks, the
// file name, the level, the mob's name) and carries the file name in
// Qt::UserRole.
class MobListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MobListModel(QObject* parent = nullptr);
    ~MobListModel() override;

    // Lists these entries, in their order, through the current filter.
    void setEntries(const QList<MobDropEntry>& entries);
    // Keeps the entries whose lower-cased label holds the text, trimmed and
    // lower-cased; an empty text keeps them all.
    void setFilter(const QString& text);
    QString filter() const { return filterText; }
    // Makes the lower-cased labels the filter tests now (for example when
    // the filter field takes the focus), so the first keystroke does not
    // pay for them.
    void prepareFilter() const { buildKeys(); }

    // The file name of a listed row; empty outside the rows.
    QString fileNameAt(int row) const;
    static QString labelFor(const MobDropEntry& entry);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int entryAt(int row) const;
    void buildKeys() const;
    QStringView key(int entry) const;
    void applyFilter(const QString& next);

    QList<MobDropEntry> entries;
    // The lower-cased labels one after another, and where each one starts;
    // made on the first filtered pass (never at start-up).
    mutable QString keyText;
    mutable std::vector<qsizetype> keyStarts;
    // Entry index of each listed row while a filter is set.
    std::vector<int> rows;
    QString filterText;
};
