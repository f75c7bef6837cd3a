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
    // Non-empty fields or parts that no column reads: fields from the 34th
    // on, an effect index without its value, parts beyond the expected count.
    int droppedValues = 0;

    bool hasLosses() const { return skippedLines > 0 || zeroedValues > 0 || droppedValues > 0; }
};
