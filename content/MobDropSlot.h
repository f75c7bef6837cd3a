#pragma once

#include "AccountItemSlot.h"

// One drop slot of a mob file in memory: the item id, then three pairs of
// effect code and effect value. On disk it is the record's 8-byte item slot
// (AccountItemSlot; the codec is AccountModel's).
struct MobDropSlot
{
    int itemId = 0;
    int ef1 = 0;
    int v1 = 0;
    int ef2 = 0;
    int v2 = 0;
    int ef3 = 0;
    int v3 = 0;

    static MobDropSlot fromItemSlot(const AccountItemSlot& s) { return {s.itemId, s.ef1, s.v1, s.ef2, s.v2, s.ef3, s.v3}; }

    AccountItemSlot toItemSlot() const
    {
        AccountItemSlot s;
        s.itemId = itemId;
        s.ef1 = ef1;
        s.v1 = v1;
        s.ef2 = ef2;
        s.v2 = v2;
        s.ef3 = ef3;
        s.v3 = v3;
        return s;
    }

    bool operator==(const MobDropSlot& o) const
    {
        return itemId == o.itemId && ef1 == o.ef1 && v1 == o.v1 && ef2 == o.ef2 && v2 == o.v2 && ef3 == o.ef3
               && v3 == o.v3;
    }
    bool operator!=(const MobDropSlot& o) const { return !(*this == o); }
};
