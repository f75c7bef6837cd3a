#pragma once

#include "MissionFormRow.h"

#include <QList>
#include <QString>

// What the missions editor shows of one mission. classChoice is the class
// box's position and classNumber the class it stands for; gold and exp are
// the texts of their fields. A monster row's cells are the name and the
// amount; a free-item row's are ID, Qtd, EF and Valor.
struct MissionForm
{
    int id = 0;
    QString name;
    int classChoice = 0;
    int classNumber = 0;
    int minLevel = 0;
    int maxLevel = 0;
    QString gold;
    QString exp;
    QList<MissionFormRow> mobs;
    QList<MissionFormRow> freeItems;
};
