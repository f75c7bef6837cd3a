#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The bytes of the two files an item catalogue is read from, as read from
// disk at one moment, with whether each read worked.
struct ItemCatalogFiles
{
    // What stat says of a file: where it is, its size and its times.
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        off_t size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;

        bool operator==(const Stamp& other) const;
        bool operator!=(const Stamp& other) const { return !(*this == other); }
    };

    QString csvPath;
    QString headerPath;
    QByteArray csv;
    QByteArray header;
    bool csvRead = false;
    bool headerRead = false;
    // The stats of both files while they were read, kept only when both
    // reads worked, neither file changed during its read and each had been
    // left alone for a while before it (see settleDelayMs): a later write
    // to such a file always shows in its stat (its change time then moves
    // on), so the same stat later means the same bytes.
    bool stamped = false;
    Stamp csvStamp;
    Stamp headerStamp;

    // Reads both files (the list only when the header could be read).
    static ItemCatalogFiles read(const QString& csvPath, const QString& headerPath);
    bool sameAs(const ItemCatalogFiles& other) const;
    // True when these stamped files of these paths stat now as they did
    // while read, so that reading them again would give the same bytes.
    bool unchangedOnDisk(const QString& csvPath, const QString& headerPath) const;

    // How long a file's times must lie behind the start of its read before
    // its stat is kept: well beyond the coarsest step in which a local file
    // system records times (two seconds), so that a write just after the
    // read cannot carry the times the file had. Tests shorten it.
    static qint64 settleDelayMs();
    static void setSettleDelayMs(qint64 ms);
};
