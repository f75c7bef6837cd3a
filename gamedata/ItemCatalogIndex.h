#pragma once

#include <QHash>
#include <QList>
#include <QString>

struct GameItem;

// Lookups over a catalogue's items, built once per load instead of on every
// call: the first item of each id, and one text holding every item's decimal
// id and lower-case name, so a search is a few substring scans of one string.
class ItemCatalogIndex
{
public:
    void rebuild(const QList<GameItem>& items);
    void clear();
    // Whether the index was built over a list of this many items.
    int itemCount() const { return count; }

    // List index of the first item with the id, or -1.
    int firstIndexOf(int id) const;
    // List indices, in list order, of the items whose decimal id or
    // lower-case name contains needle (already trimmed and lower-cased, not
    // empty); at most limit of them, or all when limit is negative.
    QList<int> find(const QString& needle, int limit) const;

private:
    bool matches(int item, QStringView needle) const;

    int count = 0;
    QHash<int, int> firstById;
    // Per item: its decimal id, a separator, its lower-case name, a separator.
    QString haystack;
    // Start of each item's part in haystack, and of its name; one past the
    // last item at the end of starts.
    QList<qsizetype> starts;
    QList<qsizetype> nameStarts;
    // Some name holds the separator itself, so the single scan could join
    // two items; searches then test item by item.
    bool separatorInNames = false;
};
