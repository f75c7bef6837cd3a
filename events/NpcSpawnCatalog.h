#pragma once

#include "NpcSpawnInfo.h"

#include <QList>
#include <QString>

#include <optional>

// Where the event merchants stand: the generators of the GameServer's
// NPCGener.txt whose leader mob (a file of npc/) has a level of 500..509.
//
// NPCGener.txt, as read here: LF, CR LF and a lone CR end a line, and a
// byte-order mark before the first one is skipped; lines are trimmed, empty
// ones skipped; a line starting with '#' opens the next generator (numbered
// 0, 1, ... by counting those lines); "//" starts a comment line; "Key: value"
// lines belong to the open generator. Only Leader, StartX and StartY are read
// (exact letter case, the last one of a generator counts).
class NpcSpawnCatalog
{
public:
    static constexpr int kFirstLevel = 500;
    static constexpr int kLastLevel = 509;

    // Rebuilds spawns from folder/NPCGener.txt and the leaders' mob files.
    // A Leader is looked up only when it is a plain file name naming a
    // regular file of npc/; of each leader only the first 96 bytes are read.
    void scan(const QString& folder);
    // Starts that scan on a worker thread; the next scan of the same folder
    // takes its result.
    static void scanAhead(const QString& folder);
    // Drops a scan started ahead that no scan took.
    static void dropScanAhead();

    QList<NpcSpawnInfo> spawnsForLevel(int level) const;
    QList<NpcSpawnInfo> spawnsForBlock(int block) const;
    // "x,y (leader)" of each spawn of the block joined by " · ", or
    // "sem spawn (Level %1)".
    QString formatBlockLocation(int block) const;

    // Level of a mob file (from its first 96 bytes), with its name; -1 when
    // the file is not a readable regular file of at least 96 bytes.
    static int readMobLevel(const QString& path, QString* name);

    // Moves one generator: rewrites its StartX and StartY lines in
    // NPCGener.txt of the last scanned folder (every line the scan would read
    // a coordinate from, and no other), keeping every other line's bytes
    // (line ends become LF), through the GameServer write step (backup
    // first), then scans again. False with the reason, file untouched, on any
    // failure.
    bool updateSpawnPosition(int generator, int x, int y, QString* error);
    // Same, rewriting only the coordinates given: a StartX or StartY line
    // left out keeps the bytes it has (both lines must still be there).
    bool updateSpawnPosition(int generator, std::optional<int> x, std::optional<int> y, QString* error);

    QList<NpcSpawnInfo> spawns;
    QString gameServerPath; // folder of the last scan; empty before the first
    QString lastError;      // set when the last scan could not read NPCGener.txt

private:
    void scanNow(const QString& folder);
};
