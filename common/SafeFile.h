#pragma once

#include "StagedFile.h"

#include <QByteArray>
#include <QString>

// Whole-file reads and writes with every step checked. Writes go through
// StagedFile (QSaveFile underneath), so a failure leaves the previous file
// untouched and is reported. Callers that must replace several files
// together stage each one with StagedFile and commit them afterwards.
class SafeFile
{
public:
    // Returns true when every byte was written and committed. On failure the
    // optional error receives a Portuguese text naming the path.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
    // Same, choosing what happens when path is a symbolic link (see
    // StagedFile::LinkPolicy); write() writes through the link.
    static bool write(const QString& path, const QByteArray& data, StagedFile::LinkPolicy policy,
                      QString* error = nullptr);

    // Same, but creates the parent folder first when it is missing.
    static bool writeCreatingDir(const QString& path, const QByteArray& data, QString* error = nullptr);

    // Reads the whole file (or its first maxBytes bytes when maxBytes >= 0)
    // into data. False, with "Nao foi possivel abrir %1" or "Falha ao ler %1"
    // in error, when the path is not a readable regular file or the read
    // fails; data is left empty then. A FIFO or device is refused, never
    // waited on.
    static bool read(const QString& path, QByteArray* data, QString* error = nullptr, qint64 maxBytes = -1);

    // Copies the regular file source to target (replaced when it exists)
    // through read() and write(): the one way backups are made. False, with
    // the reason in error, when either step fails; a FIFO is refused.
    static bool copy(const QString& source, const QString& target, QString* error = nullptr);

    // Reads up to size bytes from the start of the file name inside the
    // open folder folderFd into out, for scans of large folders (no path is
    // built or resolved). The number of bytes read; -2 when name is not a
    // regular file or a link to one (missing, a dangling link, a folder, a
    // FIFO or a device: never opened, never waited on); -1 when it cannot be
    // opened or read. knownRegular skips the stat when the folder listing
    // already said the entry is a regular file.
    static int readHeadAt(int folderFd, const char* name, char* out, int size, bool knownRegular = false);
};
