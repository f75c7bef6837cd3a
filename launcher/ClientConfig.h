#pragma once

#include <QList>
#include <QtGlobal>

// The launcher's view of the client's Config.bin: the words it edits and the
// 14 words as last read, so the words it does not know go back unchanged.
struct ClientConfig
{
    qint16 word0 = 0;
    qint16 resolutionIndex = 2;
    qint16 windowMode = 0;
    QList<qint16> rawWords;
};
