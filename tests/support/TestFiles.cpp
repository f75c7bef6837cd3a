/*
 * Writes, reads and generates the bytes that tests work on; scripts go through the plain write
 * first and then gain their execute bits.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool TestFiles::write(const QString& path, const QByteArray& data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray TestFiles::read(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool TestFiles::writeScript(const QString& path, const QByteArray& body)
{
    if (!write(path, "#!/bin/bash\n" + body))
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                           | QFileDevice::ExeOther);
}

QByteArray TestFiles::pseudoRandom(int n, quint32 seed)
{
    QByteArray out(n, '\0');
    // Xorshift stays at zero once its state is zero, so seed 0 runs as seed 1.
    quint32 x = seed ? seed : 1;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return out;
}
