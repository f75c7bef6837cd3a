#pragma once

// An item drop a mission asks for: the quest's <drop index id total/>.
struct MissionDropReq
{
    int index = 0;
    int id = 0;
    int total = 0;

    // Which element of its list in the loaded mission this entry was read
    // from; -1 for one added in the editor. Not part of the value.
    int sourceIndex = -1;

    bool operator==(const MissionDropReq& o) const { return index == o.index && id == o.id && total == o.total; }
    bool operator!=(const MissionDropReq& o) const { return !(*this == o); }
};
