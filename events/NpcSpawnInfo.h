#pragma once

#include <QString>

// One generator of NPCGener.txt whose leader is an event merchant (level 500..509).
struct NpcSpawnInfo
{
    // The largest map coordinate a spawn may be given.
    static constexpr int kMaxCoordinate = 4096;

    int level = 0;           // level of the leader mob
    int startX = 0;
    int startY = 0;
    QString leader;          // file name of the leader mob in npc/
    QString mobName;         // name stored in the mob file; the leader when that is empty
    int generatorIndex = -1; // number of the generator in NPCGener.txt, from 0
};
