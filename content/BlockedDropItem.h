#pragma once

#include <QByteArray>
#include <QString>

// One line of BlockDropItem.txt: an item that never drops, with a free note.
struct BlockedDropItem
{
    int itemId = 0;
    QString name;
    // The note's bytes as read from the file (empty for a new entry). While
    // name still reads as these bytes they are written back unchanged, so a
    // note in another encoding survives a save.
    QByteArray nameBytes;
};
