#pragma once

#include <QList>
#include <QString>

#include "ItemEffectSlot.h"

class EffectRegistry;

// One item of the catalogue as ItemList.csv describes it.
struct GameItem
{
    int id = 0;
    QString name;
    int price = 0;
    int unique = 0;
    int pos = 0;
    int mesh = 0;
    int meshSub = 0;
    int score[5] = {0, 0, 0, 0, 0}; // level, STR, INT, DEX, CON
    QList<ItemEffectSlot> effects;  // at most 12, in file order

    // Label of the item's equipment position.
    QString equipPosLabel() const;
    // The item's bonuses in one line, "EF_X [i]: v · EF_Y [j]: w".
    QString bonusSummary(const EffectRegistry& registry) const;
};
