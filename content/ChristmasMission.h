#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One mission of Data/ChristmasMission.txt.
struct ChristmasMission
{
    int id = 0;
    QString title;
    QList<QPair<QString, int>> mobs; // name and total, indexed by the N of MobName_N / MobTotal_N
    QList<QString> rewards;          // in file order
};
