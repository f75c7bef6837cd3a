/*
 * Rebuilds a block's gold, speech and two tables from the editor's rows, comparing them with what
 * the screen was filled from. The gold check comes first and is the one way to fail. The lists are
 * then cleared and refilled in screen order, so a row removed on screen leaves the block, and
 * filled must not be the same object as block.
 */
#include "NpcEventFormReader.h"

#include "DecimalText.h"
#include "NpcEventBlock.h"

namespace {

int cell(const NpcEventFormRow& row, int k)
{
    return DecimalText::cell(row.cells.value(k));
}

} // namespace

bool NpcEventFormReader::apply(const NpcEventBlock& filled, int filledGold, const NpcEventForm& now,
                               NpcEventBlock* block, QString* error)
{
    if (now.gold != filledGold && (now.gold < 0 || now.gold > kGoldMax)) {
        if (error)
            *error = QStringLiteral("Gold %1 fora do intervalo 0 a %2.").arg(now.gold).arg(kGoldMax);
        return false;
    }
    // A file value the field did not show survives: with goldRequired -5, filledGold 0 and the
    // field still at 0, -5 is kept.
    block->goldRequired = now.gold != filledGold ? now.gold : filled.goldRequired;
    block->npcName = now.speech != filled.npcName ? now.speech.trimmed() : filled.npcName;

    block->requiredItems.clear();
    for (const NpcEventFormRow& row : now.required) {
        const int id = cell(row, RequiredId);
        const int typed = cell(row, RequiredAmount);
        const int amount = typed > 0 ? typed : 1;
        if (row.source >= 0 && row.source < filled.requiredItems.size()) {
            const EventRequiredItem& orig = filled.requiredItems.at(row.source);
            // An amount below 1 counts as 1 on both sides, so an entry holding 0 still matches and
            // keeps its 0.
            if (id == orig.itemId && amount == (orig.amount < 1 ? 1 : orig.amount)) {
                block->requiredItems.append(orig);
                continue;
            }
        }
        if (id < 1)
            continue;
        block->requiredItems.append(EventRequiredItem{id, amount});
    }

    block->rewards.clear();
    for (const NpcEventFormRow& row : now.rewards) {
        EventItemReward r;
        r.itemId = cell(row, RewardId);
        r.ef1 = cell(row, RewardEf1);
        r.v1 = cell(row, RewardV1);
        r.ef2 = cell(row, RewardEf2);
        r.v2 = cell(row, RewardV2);
        r.ef3 = cell(row, RewardEf3);
        r.v3 = cell(row, RewardV3);
        r.rate = cell(row, RewardRate);
        if (row.source >= 0 && row.source < filled.rewards.size()) {
            const EventItemReward& orig = filled.rewards.at(row.source);
            // The key's second number is not on screen: it stays as read.
            r.subIndex = orig.subIndex;
            // An untouched empty row matches too and stays, so the rewards after it keep their N
            // in itemEarned_N.
            if (r == orig) {
                block->rewards.append(orig);
                continue;
            }
        }
        if (r.itemId > 0 || r.rate > 0)
            block->rewards.append(r);
    }
    return true;
}
