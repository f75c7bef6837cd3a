#pragma once

#include <QString>

// A monster a mission asks to kill: the quest's <mob index name total/>.
struct MissionMobReq
{
    int index = 0;
    QString name;   // the monster's name
    int total = 0;  // how many

    // Which element of its list in the loaded mission this entry was read
    // from; -1 for one added in the editor. Not part of the value.
    int sourceIndex = -1;

    bool operator==(const MissionMobReq& o) const { return index == o.index && name == o.name && total == o.total; }
    bool operator!=(const MissionMobReq& o) const { return !(*this == o); }
};
