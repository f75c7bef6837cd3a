#pragma once

#include "NpcEventForm.h"

#include <QString>

#include <climits>

struct NpcEventBlock;

// Between a block of the NPC event model and the editor's widgets, without
// the widgets.
//
// apply writes the screen into the block, taking back only what the operator
// changed: the gold and the speech when they differ from what the widgets
// were filled with, and a row that still shows the entry it was filled from
// keeps that entry as read (with the key's second number, which the screen
// does not show). An edited or new row is taken from its cells, each a
// decimal 32-bit integer (0 when it is not one): a required row whose ID is
// below 1 is dropped and its amount is 1 unless above 0; a reward row enters
// when its ID or its Rate is above 0.
class NpcEventFormReader
{
public:
    static constexpr int kGoldMax = INT_MAX; // the gold field's range: 0..kGoldMax

    enum RequiredCell { RequiredId = 0, RequiredAmount, RequiredCells };
    enum RewardCell { RewardId = 0, RewardEf1, RewardV1, RewardEf2, RewardV2, RewardEf3, RewardV3, RewardRate, RewardCells };

    // filled is the block as the screen was filled from it and filledGold
    // what the gold field showed then. False, with the reason in error, when
    // a changed gold is outside 0..kGoldMax; the block is then unchanged.
    static bool apply(const NpcEventBlock& filled, int filledGold, const NpcEventForm& now, NpcEventBlock* block,
                      QString* error = nullptr);
};
