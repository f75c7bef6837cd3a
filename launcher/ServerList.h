#pragma once

#include "ServerEntry.h"

#include <QList>
#include <QString>

// serverlist.txt of the game client: two comment lines, then one line per
// server, "group channel ip [name]", UTF-8 with line feeds.
class ServerList
{
public:
    static bool save(const QString& path, const QList<ServerEntry>& entries, QString* error);
    static QByteArray encode(const QList<ServerEntry>& entries);

private:
    ServerList() = delete;
};
