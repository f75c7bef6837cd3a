#pragma once

#include "NpcEventEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The NPC trade-event files of the GameServer's Data folder: the live
// NPCEvento.txt, the only one the server reads, and the templates beside it,
// named NPCEvento_<name>.txt ('_' shown as a blank). Backups (names holding
// ".bak.") are never listed.
//
// Activation puts a template's bytes over the live file; deactivation puts
// the two-line stub there. Both keep a timestamped backup of the live file
// first and replace it in one atomic step, so a failure leaves the previous
// live file in place. A live file that is a symbolic link is replaced by a
// regular file; the file it pointed to is never written.
class NpcEventCatalog
{
public:
    static constexpr int kFirstLevel = 500;
    static constexpr int kLastLevel = 509;

    // Name shown for a file: empty for the live file; the name part of a
    // template with '_' as blanks; else the name without its extension.
    static QString displayNameFromFileName(const QString& fileName);
    // Block headers: '#' lines whose rest is not empty and does not begin
    // with '='. 0 when the file cannot be read.
    static int countBlocks(const QString& path);
    // Description line from the file's comments; empty when none.
    static QString readDescription(const QString& path);
    // MD5 of the whole file; empty when it cannot be read.
    static QByteArray fileDigest(const QString& path);

    // Lists folder: the live file first (also when missing), then the
    // templates sorted by name.
    void scan(const QString& folder);

    // Puts the template's bytes over the live file, after a backup of it.
    // backupPath receives the backup once it exists (also when a later step
    // fails); error the reason of a failure.
    static bool activateEvent(const QString& templatePath, const QString& livePath, QString* backupPath,
                              QString* error);
    // Replaces the live file with the deactivation stub (backup first when
    // it exists; created when it does not).
    static bool deactivateEvent(const QString& livePath, QString* backupPath, QString* error);

    // The two lines that deactivate the event.
    static QByteArray deactivationStub();

    QList<NpcEventEntry> entries;
    QString activePath; // absolute path of NPCEvento.txt in the last scanned folder
    QString lastError;  // set when the last scanned folder does not exist
};
