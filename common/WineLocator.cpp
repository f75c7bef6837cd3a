/*
 * Tries a fixed list of Wine programs in order and returns the first that passes the check, or a
 * bare name when none does.
 */
#include "WineLocator.h"

#include <QFileInfo>
#include <QStandardPaths>

QStringList WineLocator::candidates()
{
    return {
        QStringLiteral("/usr/bin/wine"),  QStringLiteral("/usr/local/bin/wine"), QStringLiteral("/usr/bin/wine64"),
        QStringLiteral("/usr/local/bin/wine64"), QStringLiteral("wine"),
    };
}

QString WineLocator::accept(const QString& candidate)
{
    if (candidate.isEmpty())
        return QString();
    if (candidate.contains(QLatin1Char('/'))) {
        // isFile follows a symbolic link, so a link to an executable counts; a folder does not,
        // even with execute permission.
        const QFileInfo info(candidate);
        return info.isFile() && info.isExecutable() ? candidate : QString();
    }
    return QStandardPaths::findExecutable(candidate);
}

QString WineLocator::find()
{
    for (const QString& candidate : candidates()) {
        const QString found = accept(candidate);
        if (!found.isEmpty())
            return found;
    }
    return QStringLiteral("wine");
}
