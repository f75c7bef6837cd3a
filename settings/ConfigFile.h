#pragma once

#include <QString>
#include <QStringList>

// One configuration file that holds at least one IP address.
struct ConfigFile
{
    QString path;     // base folder joined with the file's path below it
    QStringList ips;  // distinct addresses, in order of first appearance
};
