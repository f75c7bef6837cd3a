#pragma once

#include <QString>

// One file of the GameServer's npc/ folder, as the drop page lists it.
struct MobDropEntry
{
    QString fileName;        // the file's name inside npc/
    QString name;            // the mob's name from the file; the file name when that is empty
    int level = 0;           // the mob's level; 0 when the file is short or unreadable
    bool inNpcGener = false; // the file name is a Leader of NPCGener.txt
};
