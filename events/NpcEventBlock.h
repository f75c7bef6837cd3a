#pragma once

#include "EventItemReward.h"
#include "EventRequiredItem.h"

#include <QList>
#include <QString>

// One merchant NPC of an NPC trade event: block i of the file belongs to the
// event mob of level 500 + i.
struct NpcEventBlock
{
    QString label;                          // text of the block's '#' line
    int level = 500;                        // 500 + position in the file
    QList<EventRequiredItem> requiredItems; // what the player hands over
    int goldRequired = 0;                   // 0 = none
    QList<EventItemReward> rewards;         // the prize roulette, by position
    QString npcName;                        // what the NPC says after the trade

    bool operator==(const NpcEventBlock& o) const
    {
        return label == o.label && level == o.level && requiredItems == o.requiredItems
               && goldRequired == o.goldRequired && rewards == o.rewards && npcName == o.npcName;
    }
    bool operator!=(const NpcEventBlock& o) const { return !(*this == o); }
};
