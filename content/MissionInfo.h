#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "MissionDropReq.h"
#include "MissionMobReq.h"
#include "MissionRewardItem.h"

// One daily mission of Data/Missions.xml. The defaults are what a mission
// element that says nothing reads as.
struct MissionInfo
{
    int id = 0;
    QString name;
    int type = 0;
    QList<int> classes;     // 1 Mortal, 2 Arch, 3 Celestial, 4 Subcelestial; any number is kept
    int minLevel = 0;
    int maxLevel = 399;     // 399 without a <reqs>; 0 when <reqs> has no <maxLevel>
    QList<MissionMobReq> mobs;
    QList<MissionDropReq> drops;
    qint64 gold = 0;
    qint64 exp = 0;
    QList<MissionRewardItem> freeItems;
    QList<MissionRewardItem> passItems;

    // Which <mission> of the loaded file this record was read from (its
    // position among the root's mission elements); -1 for a mission made
    // in the editor. The writer updates that element in place.
    int sourceIndex = -1;
};
