#pragma once

#include <QString>

// One line of serverlist.txt: group, channel, address and an optional name.
struct ServerEntry
{
    int group = 0;
    int channel = 1;
    QString ip;
    QString name;
};
