#pragma once

#include <QString>

// One cell of a table of the missions editor: its text, whether the row has
// the cell at all, and whether the text is no longer what the cell was
// filled with (a missing cell counts as edited).
struct MissionFormCell
{
    QString text;
    bool present = false;
    bool edited = true;
};
