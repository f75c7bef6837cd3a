#include "MissionFormReader.h"

#include "DecimalText.h"
#include "MissionInfo.h"

#include <QSet>

#include <climits>

namespace {

MissionFormCell cellOf(const MissionFormRow& row, int k)
{
    return row.cells.value(k);
}

int numberOf(const MissionFormRow& row, int k)
{
    return DecimalText::cell(cellOf(row, k).text);
}

bool editedAt(const MissionFormRow& row, int k)
{
    return k >= row.cells.size() || row.cells.at(k).edited;
}

// Index for a row added in the editor: its position, unless a kept entry
// already has that index; then one more than the largest in use.
int freshIndex(int position, QSet<int>& taken)
{
    int index = position;
    if (taken.contains(index)) {
        index = 0;
        for (int t : taken)
            index = qMax(index, t);
        index = index == INT_MAX ? position : index + 1;
    }
    taken.insert(index);
    return index;
}

// The rows of a table written back over the entries read: a row read from
// the file starts from its entry, and fill sets what a new row needs or the
// operator edited, or returns false to drop the row. A row added in the
// editor takes a fresh index; the kept rows read from the file keep theirs.
template <typename Entry, typename Fill>
QList<Entry> rowsWritten(const QList<MissionFormRow>& rows, const QList<Entry>& read, Fill fill)
{
    struct Kept
    {
        Entry entry;
        int position = 0;
        bool known = false;
    };
    QList<Kept> kept;
    QSet<int> taken;
    for (int r = 0; r < rows.size(); ++r) {
        const MissionFormRow& row = rows.at(r);
        const bool known = row.origin >= 0 && row.origin < read.size();
        Kept k{known ? read.at(row.origin) : Entry(), r, known};
        if (!fill(row, known, &k.entry))
            continue;
        if (known)
            taken.insert(k.entry.index);
        kept.append(k);
    }
    QList<Entry> out;
    for (Kept& k : kept) {
        if (!k.known)
            k.entry.index = freshIndex(k.position, taken);
        out.append(k.entry);
    }
    return out;
}

} // namespace

bool MissionFormReader::parseReward(const QString& text, qint64* value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

void MissionFormReader::apply(const MissionInfo& source, const MissionForm& filled, const MissionForm& now,
                              MissionInfo* mission)
{
    MissionInfo m = source;
    if (now.id != filled.id)
        m.id = now.id;
    if (now.name != filled.name)
        m.name = now.name;
    if (now.classChoice != filled.classChoice)
        m.classes = {now.classNumber};
    if (now.minLevel != filled.minLevel)
        m.minLevel = now.minLevel;
    if (now.maxLevel != filled.maxLevel)
        m.maxLevel = now.maxLevel;
    qint64 v = 0;
    if (now.gold != filled.gold)
        m.gold = parseReward(now.gold, &v) ? v : mission->gold;
    if (now.exp != filled.exp)
        m.exp = parseReward(now.exp, &v) ? v : mission->exp;

    // Monsters.
    m.mobs = rowsWritten(now.mobs, source.mobs, [](const MissionFormRow& row, bool known, MissionMobReq* mob) {
        if (!known || editedAt(row, MobName)) {
            mob->name = cellOf(row, MobName).text.trimmed();
            if (mob->name.isEmpty())
                return false;
        }
        if (!known || editedAt(row, MobTotal))
            mob->total = numberOf(row, MobTotal);
        return true;
    });

    // Free items: the same, with the second and third effect pairs kept.
    m.freeItems =
        rowsWritten(now.freeItems, source.freeItems, [](const MissionFormRow& row, bool known, MissionRewardItem* item) {
            if (!known || editedAt(row, FreeItemId)) {
                item->itemId = numberOf(row, FreeItemId);
                if (item->itemId < 1)
                    return false;
            }
            if (!known || editedAt(row, FreeItemAmount))
                item->amount = cellOf(row, FreeItemAmount).present ? numberOf(row, FreeItemAmount) : 1;
            if (!known || editedAt(row, FreeItemEffect))
                item->ef0 = numberOf(row, FreeItemEffect);
            if (!known || editedAt(row, FreeItemValue))
                item->efv0 = numberOf(row, FreeItemValue);
            return true;
        });

    *mission = m;
}
