#pragma once

#include "ChristmasMission.h"

#include <QList>
#include <QString>

// Reader and writer of Data/ChristmasMission.txt (Latin-1, one item a line):
//   # Missao 1        every line starting with '#' opens a mission
//   Id=7              key=value, keys in any case, blanks around '=' ignored
//   Title=...
//   MobName_0=...     mob N of the mission (the list grows up to N)
//   MobTotal_0=20
//   Reward_0=...      rewards in line order; their N is not used
class ChristmasMissionModel
{
public:
    // Largest N of MobName_N / MobTotal_N that is read; lines with a larger
    // N are ignored, so an absurd number cannot grow a list to its size.
    static constexpr int maxMobIndex = 99;

    // Replaces missions with the file's. A missing file is an empty list
    // (true, lastError says so); false when the file cannot be read. Lines
    // ignored for their mob index are named in lastError.
    bool load(const QString& path);

    // Writes missions in the written form through the GameServer write step
    // (a timestamped backup of the old file first). A title, mob name or
    // reward with a character Latin-1 cannot hold stops the save.
    bool save(const QString& path, QString* error = nullptr) const;

    // The written form of missions.
    QString toText() const;

    QList<ChristmasMission> missions;
    QString lastError;
};
