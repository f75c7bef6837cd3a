/*
 * Turns an item's position and effect slots into display text.
 */
#include "GameItem.h"

#include <QStringList>

#include "EffectRegistry.h"
#include "ItemEquipPos.h"

QString GameItem::equipPosLabel() const
{
    return itemEquipPosLabel(pos);
}

QString GameItem::bonusSummary(const EffectRegistry& registry) const
{
    QStringList parts;
    for (const ItemEffectSlot& slot : effects) {
        // Skipped only when both are zero or below: index 0 with value 5 still gets a part.
        if (slot.index <= 0 && slot.value <= 0)
            continue;
        parts << registry.describe(slot.index, slot.value);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}
