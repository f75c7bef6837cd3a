#pragma once

// One 8-byte item slot of the game's records: bank slots of Account.bin,
// equipment and inventory of a character, drop slots of a mob file.
// On disk: uint16 item id, then three pairs of effect code and effect value,
// one byte each (see AccountModel::readItem / writeItem for the codec).
struct AccountItemSlot
{
    int itemId = 0;
    int ef1 = 0;
    int v1 = 0;
    int ef2 = 0;
    int v2 = 0;
    int ef3 = 0;
    int v3 = 0;

    // Item id 0 marks an empty slot.
    bool isEmpty() const { return itemId == 0; }

    bool operator==(const AccountItemSlot& o) const
    {
        return itemId == o.itemId && ef1 == o.ef1 && v1 == o.v1 && ef2 == o.ef2 && v2 == o.v2 && ef3 == o.ef3
               && v3 == o.v3;
    }
    bool operator!=(const AccountItemSlot& o) const { return !(*this == o); }
};
