#pragma once

#include <QString>

// One bonus ("ADD") of a catalogue item: effect index, value and the EF_ name
// as the item list wrote it.
struct ItemEffectSlot
{
    int index = 0;
    int value = 0;
    QString name;
};
