#pragma once

#include "ApplyResult.h"
#include "StagedFile.h"

#include <QByteArray>
#include <QString>

// The one way GameServer data files are written: a backup of the old file
// first, then the new contents through the checked save helper, so a
// failure at any step leaves the old file in place and says why. It also
// names the GM command that makes the running server reload a kind of file.
class ApplyPipeline
{
public:
    // Local date and time as "yyyyMMdd-HHmmss".
    static QString timestampSuffix();

    // GM reload command for a kind of file ("evento", "missions", "scheduled",
    // "christmasmission", "npcquest", "drop", ...); "/admin +reload ..." for
    // an unknown kind. The kind is compared lower-cased.
    static QString reloadHintFor(const QString& kind);

    // Writes data as the whole new contents of path (creating its folder).
    // An existing file is first copied to path + ".bak." + timestamp; a name
    // already taken (two saves within one second) gets "-2", "-3", ...
    // A backup that cannot be made stops the write. A file that cannot be
    // opened for writing gives "Nao foi possivel gravar %1", one whose bytes
    // could not all be written "Falha ao salvar %1" (each with the reason on
    // the next line). A link is written through.
    static ApplyResult writeWithBackup(const QString& path, const QByteArray& data);
    // Same, choosing what happens when path is a symbolic link.
    static ApplyResult writeWithBackup(const QString& path, const QByteArray& data, StagedFile::LinkPolicy policy);

    // Same, for files that keep a single backup: path + ".bak", replaced by
    // each save (the mob files of npc/). A backup that cannot be made stops
    // the write.
    static ApplyResult writeWithSingleBackup(const QString& path, const QByteArray& data);

    // Copies an existing file to a new timestamped backup beside it. True
    // with the backup's path in backupPath; true with an empty backupPath
    // when there is no file to back up; false with a message naming the
    // backup path otherwise (nothing is left behind then).
    static bool makeTimestampedBackup(const QString& path, QString* backupPath, QString* error);

private:
    ApplyPipeline() = delete;
    static ApplyResult write(const QString& path, const QByteArray& data, bool singleBackup,
                             StagedFile::LinkPolicy policy);
};
