#pragma once

#include <QByteArray>
#include <QString>

// Small file fixtures for tests.
class TestFiles
{
public:
    // Writes bytes, creating parent folders. Returns false on any failure.
    static bool write(const QString& path, const QByteArray& data);
    static QByteArray read(const QString& path);
    // Writes "#!/bin/bash\n" + body and makes the file executable.
    static bool writeScript(const QString& path, const QByteArray& body);
    // Bytes 0..n-1 from a fixed seed, so a failing run can be repeated.
    static QByteArray pseudoRandom(int n, quint32 seed = 12345);
};
