#include "ItemCatalogIndex.h"

#include <algorithm>

#include "GameItem.h"

namespace {

// A noncharacter: no text a user types holds it, and names rarely do.
constexpr char16_t kSeparator = u'\uFFFF';

} // namespace

void ItemCatalogIndex::clear()
{
    count = 0;
    firstById.clear();
    haystack.clear();
    starts.clear();
    nameStarts.clear();
    separatorInNames = false;
}

void ItemCatalogIndex::rebuild(const QList<GameItem>& items)
{
    clear();
    count = int(items.size());
    firstById.reserve(count);
    starts.reserve(count + 1);
    nameStarts.reserve(count);
    haystack.reserve(count * 28);
    for (int i = 0; i < count; ++i) {
        const GameItem& item = items.at(i);
        starts.append(haystack.size());
        haystack += QString::number(item.id);
        haystack += QChar(kSeparator);
        nameStarts.append(haystack.size());
        const QString lower = item.name.toLower();
        if (lower.contains(QChar(kSeparator)))
            separatorInNames = true;
        haystack += lower;
        haystack += QChar(kSeparator);
    }
    starts.append(haystack.size());
    // Keep the first index of each id: walk backwards so earlier ones win.
    for (int i = count - 1; i >= 0; --i)
        firstById.insert(items.at(i).id, i);
}

int ItemCatalogIndex::firstIndexOf(int id) const
{
    return firstById.value(id, -1);
}

bool ItemCatalogIndex::matches(int item, QStringView needle) const
{
    const QStringView all(haystack);
    const QStringView idText = all.sliced(starts.at(item), nameStarts.at(item) - 1 - starts.at(item));
    const QStringView name = all.sliced(nameStarts.at(item), starts.at(item + 1) - 1 - nameStarts.at(item));
    return idText.contains(needle) || name.contains(needle);
}

QList<int> ItemCatalogIndex::find(const QString& needle, int limit) const
{
    QList<int> hits;
    if (needle.isEmpty() || limit == 0 || count == 0)
        return hits;

    if (separatorInNames || needle.contains(QChar(kSeparator))) {
        for (int i = 0; i < count && (limit < 0 || hits.size() < limit); ++i) {
            if (matches(i, needle))
                hits.append(i);
        }
        return hits;
    }

    // Neither the needle nor any name holds the separator, so every match
    // lies inside one item's id or name.
    const QStringView all(haystack);
    qsizetype from = 0;
    int item = 0;
    while (limit < 0 || hits.size() < limit) {
        const qsizetype at = all.indexOf(needle, from);
        if (at < 0)
            break;
        // The item whose part holds the match: starts is ascending.
        const auto next = std::upper_bound(starts.constBegin() + item, starts.constEnd(), at);
        item = int(next - starts.constBegin()) - 1;
        hits.append(item);
        ++item;
        if (item >= count)
            break;
        from = starts.at(item);
    }
    return hits;
}
