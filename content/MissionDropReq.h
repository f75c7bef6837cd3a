#pragma once

// An item drop a mission asks for: the quest's <drop index id total/>.
struct MissionDropReq
{
    int index = 0;
    int id = 0;
    int total = 0;

    bool operator==(const MissionDropReq& o) const { return index == o.index && id == o.id && total == o.total; }
    bool operator!=(const MissionDropReq& o) const { return !(*this == o); }
};
