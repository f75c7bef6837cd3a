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
    return MissionFormReader::cellNumber(cellOf(row, k).text);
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

} // namespace

bool MissionFormReader::parseReward(const QString& text, qint64* value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

int MissionFormReader::cellNumber(const QString& text)
{
    return DecimalText::toInt(QStringView(text).trimmed());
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
    {
        const int rows = int(now.mobs.size());
        QSet<int> taken;
        for (const MissionFormRow& row : now.mobs) {
            if (row.origin >= 0 && row.origin < source.mobs.size()
                && (!editedAt(row, MobName) || !cellOf(row, MobName).text.trimmed().isEmpty()))
                taken.insert(source.mobs.at(row.origin).index);
        }
        m.mobs.clear();
        for (int r = 0; r < rows; ++r) {
            const MissionFormRow& row = now.mobs.at(r);
            const bool known = row.origin >= 0 && row.origin < source.mobs.size();
            MissionMobReq mob = known ? source.mobs.at(row.origin) : MissionMobReq();
            if (!known || editedAt(row, MobName)) {
                mob.name = cellOf(row, MobName).text.trimmed();
                if (mob.name.isEmpty())
                    continue;
            }
            if (!known || editedAt(row, MobTotal))
                mob.total = numberOf(row, MobTotal);
            if (!known)
                mob.index = freshIndex(r, taken);
            m.mobs.append(mob);
        }
    }

    // Free items: the same, with the second and third effect pairs kept.
    {
        const int rows = int(now.freeItems.size());
        QSet<int> taken;
        for (const MissionFormRow& row : now.freeItems) {
            if (row.origin >= 0 && row.origin < source.freeItems.size()
                && (!editedAt(row, FreeItemId) || numberOf(row, FreeItemId) >= 1))
                taken.insert(source.freeItems.at(row.origin).index);
        }
        m.freeItems.clear();
        for (int r = 0; r < rows; ++r) {
            const MissionFormRow& row = now.freeItems.at(r);
            const bool known = row.origin >= 0 && row.origin < source.freeItems.size();
            MissionRewardItem item = known ? source.freeItems.at(row.origin) : MissionRewardItem();
            if (!known || editedAt(row, FreeItemId)) {
                item.itemId = numberOf(row, FreeItemId);
                if (item.itemId < 1)
                    continue;
            }
            if (!known || editedAt(row, FreeItemAmount))
                item.amount = cellOf(row, FreeItemAmount).present ? numberOf(row, FreeItemAmount) : 1;
            if (!known || editedAt(row, FreeItemEffect))
                item.ef0 = numberOf(row, FreeItemEffect);
            if (!known || editedAt(row, FreeItemValue))
                item.efv0 = numberOf(row, FreeItemValue);
            if (!known)
                item.index = freshIndex(r, taken);
            m.freeItems.append(item);
        }
    }

    *mission = m;
}
