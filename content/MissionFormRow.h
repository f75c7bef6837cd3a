#pragma once

#include "MissionFormCell.h"

#include <QList>

// One row of a table of the missions editor: its editable cells, left to
// right, and which entry of the mission it was filled from (-1 for a row
// added since).
struct MissionFormRow
{
    int origin = -1;
    QList<MissionFormCell> cells;
};
