#pragma once

#include "NpcEventBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>

// "Data/NPCEvento.txt" and its templates (same format), one key per line:
//   # label                 opens a block (every '#' line does)
//   // ...                  comment
//   itemRequired_N=id       N 0..9, what the player hands over
//   amountRequired_N=n      amount of item N (1 when below 1 or not a number)
//   goldRequired=n
//   itemEarned_N[_M]=id [ef1 v1 [ef2 v2 [ef3 v3]]]   prize N of the roulette
//   itemRate_N=n            roulette bound of prize N
//   npcName=text            what the NPC says after the trade
// Lines are trimmed; a value loses everything from "//" on. Block i belongs
// to the event mob of level 500 + i. LF, CR LF and a lone CR end a line; each
// line is read as UTF-8, or as Latin-1 when it is not valid UTF-8.
//
// Saving keeps what the operator did not change: the comment lines above the
// first block, and every block still as it was read, go back with the bytes
// they were read with. Other blocks are written in the form above (UTF-8, or
// Latin-1 in a file that was read as Latin-1).
class NpcEventModel
{
public:
    static constexpr int kFirstLevel = 500;
    static constexpr int kMaxRequired = 10;
    // The server draws 0..299; prize positions above it are never read.
    static constexpr int kMaxRewardIndex = 299;

    // Replaces the blocks with the file's. False, with an empty model and
    // lastError set, when the file cannot be read.
    bool load(const QString& path);

    // Writes the blocks to path through the GameServer write step (a
    // timestamped backup of an existing file first; a backup that cannot be
    // made stops the save). Refuses, writing nothing, when the model's last
    // load failed, when it holds no block, or when a text could not be read
    // back as written (see writtenForm). backupPath receives the backup made.
    bool save(const QString& path, QString* backupPath, QString* error = nullptr) const;

    // The file text of the blocks. False, with the reason, when a label holds
    // a line break, a speech a line break or "//", or a prize sits beyond
    // position 299: the file could not hold them as they are.
    bool writtenForm(QByteArray* out, QString* error) const;

    // Appends a block with the label ("NPC %1", count + 1, when empty) and
    // the next level.
    void addBlock(const QString& label);
    // Removes a block; the blocks behind it move down one level.
    void removeBlock(int index);

    // Splits a key holding "itemEarned_N" or "itemEarned_N_M" (letter case
    // exact, anywhere in the key). False, numbers untouched, without a match
    // or when N does not fit 32 bits; M is 0 when absent or too large.
    bool parseRewardKey(const QString& key, int& index, int& subIndex) const;

    QList<NpcEventBlock> blocks;
    QString lastError;   // reason of the last load failure; empty after a good load
    QString sourcePath;  // absolute path of the file last loaded; empty after a failed load

private:
    // A block as the last load read it, with its lines' bytes (from its '#'
    // line up to the next block).
    struct ReadBlock
    {
        NpcEventBlock block;
        QByteArray bytes;
        bool labelRead = true; // false when the '#' line was empty
        int index = 0;
    };

    // The block read with exactly this content, if any.
    const ReadBlock* unchangedSource(const NpcEventBlock& block, int index) const;
    QByteArray encodeLine(const QString& line) const;

    QList<ReadBlock> readBlocks;
    QByteArray leadingComments; // comment lines above the first block, as read
    bool latin1Text = false;    // the file read had Latin-1 lines and no other non-ASCII text
    bool utf8Mark = false;      // the file read began with a UTF-8 byte-order mark
};
