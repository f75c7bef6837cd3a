#pragma once

// One item the player hands over to an event merchant.
struct EventRequiredItem
{
    int itemId = 0;
    int amount = 1;

    bool operator==(const EventRequiredItem& o) const { return itemId == o.itemId && amount == o.amount; }
    bool operator!=(const EventRequiredItem& o) const { return !(*this == o); }
};
