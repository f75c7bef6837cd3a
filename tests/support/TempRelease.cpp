/*
 * Builds a release tree inside a temporary directory: the constructor makes the server folders,
 * and the add calls return the full path, or a null string when writing fails.
 */
#include "TempRelease.h"

#include "TestFiles.h"

#include <QDir>

TempRelease::TempRelease()
{
    QDir().mkpath(dataServer() + QStringLiteral("/account"));
    QDir().mkpath(gameServer());
}

QString TempRelease::addScript(const QString& relative, const QByteArray& body)
{
    const QString p = path(relative);
    return TestFiles::writeScript(p, body) ? p : QString();
}

QString TempRelease::addFile(const QString& relative, const QByteArray& data)
{
    const QString p = path(relative);
    return TestFiles::write(p, data) ? p : QString();
}
