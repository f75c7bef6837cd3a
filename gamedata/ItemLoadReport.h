#pragma once

// What a read of the editor's ItemList.csv had to leave out: a save writes
// back only what was read, so each of these is lost by the next save.
struct ItemLoadReport
{
    // Lines (not blank, not comments) with fewer than 10 fields: skipped.
    int skippedLines = 0;
    // Fields or parts that held text which is not a base-10 32-bit integer
    // (an EF_ name of the catalogue's dialect, for example): read as 0.
    int zeroedValues = 0;
    // Non-empty fields from the 34th on: no column reads them.
    int extraFields = 0;
    // A non-empty effect index in the last field of a line, without the
    // value after it: the pair is not read.
    int unpairedIndexes = 0;
    // Non-empty parts beyond the expected count in the "mesh.variant" and
    // "level.str.int.dex.con" fields.
    int extraParts = 0;

    bool hasLosses() const
    {
        return skippedLines > 0 || zeroedValues > 0 || extraFields > 0 || unpairedIndexes > 0 || extraParts > 0;
    }
};
