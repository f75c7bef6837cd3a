#pragma once

#include "MissionForm.h"

#include <QString>

struct MissionInfo;

// Between a mission of the missions model and the editor's widgets, without
// the widgets.
//
// apply starts from the mission as the form was filled from it and takes
// from the form only what the operator changed: a field that differs from
// what it was filled with, an edited cell. Rows from the file keep their
// index and whatever was not edited (a free item's second and third effect
// pairs); a monster row whose edited name is blank and a free-item row whose
// edited ID is below 1 are left out; a new row gets its position as index,
// unless a kept entry has it, then one more than the largest in use.
class MissionFormReader
{
public:
    enum MobCell { MobName = 0, MobTotal, MobCells };
    enum FreeItemCell { FreeItemId = 0, FreeItemAmount, FreeItemEffect, FreeItemValue, FreeItemCells };

    // source is the mission the form was filled from and filled what its
    // widgets showed then; *mission is the mission as it is now, and
    // receives the result. A gold or exp field that holds no number (while
    // being typed) keeps the value *mission has.
    static void apply(const MissionInfo& source, const MissionForm& filled, const MissionForm& now,
                      MissionInfo* mission);

    // A reward text as a decimal 64-bit integer (blanks around it allowed).
    static bool parseReward(const QString& text, qint64* value);
};
