#pragma once

#include <QString>

#include <array>

// One item of the item editor, as its ItemList.csv holds it and ItemList.bin
// receives it. A new entry is all zero with an empty name; nothing is
// validated (ids may repeat, be zero or negative).
struct ItemEntry
{
    static constexpr int kEffectCount = 12;

    // One effect pair; an index of 0 marks a pair without effect.
    struct Effect
    {
        int index = 0;
        int value = 0;
        bool operator==(const Effect& o) const { return index == o.index && value == o.value; }
    };

    int id = 0;
    QString name;
    int mesh = 0;
    int meshVariant = 0;
    int level = 0;
    int strength = 0;
    int intelligence = 0;
    int dexterity = 0;
    int constitution = 0;
    int unique = 0;
    int price = 0;
    int pos = 0;
    int visualEffect = 0;
    int rarity = 0;
    std::array<Effect, kEffectCount> effects {};

    bool operator==(const ItemEntry& o) const
    {
        return id == o.id && name == o.name && mesh == o.mesh && meshVariant == o.meshVariant && level == o.level
               && strength == o.strength && intelligence == o.intelligence && dexterity == o.dexterity
               && constitution == o.constitution && unique == o.unique && price == o.price && pos == o.pos
               && visualEffect == o.visualEffect && rarity == o.rarity && effects == o.effects;
    }
    bool operator!=(const ItemEntry& o) const { return !(*this == o); }
};
