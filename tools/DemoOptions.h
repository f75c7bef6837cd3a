#pragma once

#include <QString>

// What the demo release generator writes, and how much of it.
struct DemoOptions
{
    QString root;       // the release folder (holds DataServer/ and GameServer/)
    int items = 60;     // rows of ItemList.csv
    int mobs = 30;      // mob files under GameServer/npc
    int accounts = 6;   // accounts under DataServer/account
    int generators = 0; // extra generators of GameServer/NPCGener.txt
};
