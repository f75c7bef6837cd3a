#pragma once

#include <QStringList>

// One row of a table of the NPC event editor as the screen shows it: the
// texts of its editable cells, left to right (a missing cell is an empty
// text), and the index of the block's entry it was filled from (-1 for a
// row added on screen).
struct NpcEventFormRow
{
    QStringList cells;
    int source = -1;
};
