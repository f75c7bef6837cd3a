/*
 * Builds the text of serverlist.txt from the entries in memory and passes the bytes to SafeFile,
 * whose result is returned to the caller.
 */
#include "ServerList.h"

#include "SafeFile.h"

QByteArray ServerList::encode(const QList<ServerEntry>& entries)
{
    QString text = QStringLiteral("# serverlist.txt - gerado pelo QEL Launcher\n"
                                  "# formato: grupo canal ip [nome]\n");
    for (const ServerEntry& e : entries) {
        text += QString::number(e.group) + QLatin1Char(' ') + QString::number(e.channel) + QLatin1Char(' ') + e.ip;
        // An entry without a name ends right after the ip, with no trailing space.
        if (!e.name.isEmpty())
            text += QLatin1Char(' ') + e.name;
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool ServerList::save(const QString& path, const QList<ServerEntry>& entries, QString* error)
{
    return SafeFile::write(path, encode(entries), error);
}
