#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "ConfigFile.h"
#include "ServerBinary.h"

// Snapshot of a release folder: its programs and its IP-bearing configuration
// files. All fields empty means "no project".
struct ProjectInfo
{
    QString name;      // last component of the base folder
    QString basePath;  // the base folder as it was passed to the scan
    QList<ServerBinary> servers;  // "DB", "GS" and "API", in path order
    QList<ServerBinary> clients;  // "CLIENT", in path order
    QList<ServerBinary> tools;    // "TOOL", in path order
    QList<ConfigFile> configs;    // files with at least one address, in path order
    QMap<QString, QString> ipSources;  // address -> first config file holding it
};
