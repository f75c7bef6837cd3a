#pragma once

// One prize of a merchant's roulette. Its position in the block's reward list
// is the number N of its keys (itemEarned_N, itemRate_N); an entry with item 0
// only holds a place.
struct EventItemReward
{
    int itemId = 0;
    int ef1 = 0;
    int v1 = 0;
    int ef2 = 0;
    int v2 = 0;
    int ef3 = 0;
    int v3 = 0;
    int rate = 0;      // roulette bound of the prize; 0 = none
    int subIndex = 0;  // M of a key itemEarned_N_M; 0 when the key had none

    bool operator==(const EventItemReward& o) const
    {
        return itemId == o.itemId && ef1 == o.ef1 && v1 == o.v1 && ef2 == o.ef2 && v2 == o.v2 && ef3 == o.ef3
               && v3 == o.v3 && rate == o.rate && subIndex == o.subIndex;
    }
    bool operator!=(const EventItemReward& o) const { return !(*this == o); }
};
