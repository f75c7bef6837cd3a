#pragma once

#include <QString>

// One NPC event file of the GameServer's Data folder: the live NPCEvento.txt
// or a template NPCEvento_<name>.txt beside it.
struct NpcEventEntry
{
    QString fileName;         // name without folder, as listed
    QString path;             // absolute path in the scanned folder
    QString displayName;      // name shown to the operator
    QString description;      // line taken from the file's comments; may be empty
    bool isActiveFile = false; // the file name is NPCEvento.txt (letter case ignored)
    bool matchesActive = false; // same bytes (MD5) as the live NPCEvento.txt
    int blockCount = 0;       // counted block headers
    int minLevel = 500;       // first merchant level served
    int maxLevel = 500;       // last merchant level served, at most 509
};
