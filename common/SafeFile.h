#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through QSaveFile: every write and the commit are
// checked, so a failure leaves the previous file untouched and is reported.
class SafeFile
{
public:
    // Returns true when every byte was written and committed. On failure the
    // optional error receives a Portuguese text naming the path.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);

    // Same, but creates the parent folder first when it is missing.
    static bool writeCreatingDir(const QString& path, const QByteArray& data, QString* error = nullptr);
};
