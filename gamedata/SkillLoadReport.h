#pragma once

#include <QByteArray>
#include <QList>

// What a read of skilldata.csv and skill_descriptions.txt could not carry
// into the skills: the table's save writes back only what was read, so the
// counted things are lost by the next save. Description lines of ids that no
// skill has are kept as read and written back by every save.
struct SkillLoadReport
{
    // Table lines (not blank, not comments) with fewer than 23 fields: skipped.
    int skippedLines = 0;
    // Number fields holding text that is not a base-10 32-bit integer: read as 0.
    int zeroedValues = 0;
    // Non-empty fields between the 23rd and the last (the name): not read.
    int extraFields = 0;
    // Columns 14 and 15 holding something else than the fixed text the save
    // writes in them.
    int replacedFixedColumns = 0;
    // Description lines that give no text: no "|" after a key, or an earlier
    // text of an id that a later line gives again.
    int lostDescriptions = 0;

    // Description lines of ids no skill has, as read (without the line end).
    QList<QByteArray> unmatchedDescriptions;

    bool hasLosses() const
    {
        return skippedLines > 0 || zeroedValues > 0 || extraFields > 0 || replacedFixedColumns > 0
               || lostDescriptions > 0;
    }
};
