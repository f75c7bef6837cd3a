#pragma once

#include "NpcEventFormRow.h"

#include <QList>
#include <QString>

// What the NPC event editor shows of one block: the gold, the merchant's
// speech and the rows of the two tables. A required row's cells are ID and
// Qtd; a reward row's are ID, EF1, V1, EF2, V2, EF3, V3 and Rate.
struct NpcEventForm
{
    int gold = 0;
    QString speech;
    QList<NpcEventFormRow> required;
    QList<NpcEventFormRow> rewards;
};
