#pragma once

// A reward item with up to three effect pairs: <item index amount itemId
// ef0 efv0 ef1 efv1 ef2 efv2/>. efN is an EF effect index, efvN its value.
struct MissionRewardItem
{
    int index = 0;
    int amount = 1;
    int itemId = 0;
    int ef0 = 0;
    int efv0 = 0;
    int ef1 = 0;
    int efv1 = 0;
    int ef2 = 0;
    int efv2 = 0;

    // Which element of its list in the loaded mission this entry was read
    // from; -1 for one added in the editor. Not part of the value.
    int sourceIndex = -1;

    bool operator==(const MissionRewardItem& o) const
    {
        return index == o.index && amount == o.amount && itemId == o.itemId && ef0 == o.ef0 && efv0 == o.efv0
               && ef1 == o.ef1 && efv1 == o.efv1 && ef2 == o.ef2 && efv2 == o.efv2;
    }
    bool operator!=(const MissionRewardItem& o) const { return !(*this == o); }
};
