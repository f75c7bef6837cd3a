#include "ItemCatalogFiles.h"

#include "SafeFile.h"

#include <QFile>

#include <atomic>

#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

namespace {

std::atomic<qint64> settleDelay {3000};

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool stampOf(const QString& path, ItemCatalogFiles::Stamp* out)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out->device = st.st_dev;
    out->inode = st.st_ino;
    out->mode = st.st_mode;
    out->size = st.st_size;
    out->modifiedNs = nanoseconds(st.st_mtim);
    out->changedNs = nanoseconds(st.st_ctim);
    return true;
}

// Local file systems, whose times come from this machine's clock (a network
// file system's come from the server's, which may lag behind ours).
bool onLocalFileSystem(const QString& path)
{
    struct statfs fs;
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0x01021994UL: // tmpfs
    case 0x794C7630UL: // overlayfs
    case 0xF2F52010UL: // f2fs
    case 0x2FC12FC1UL: // zfs
    case 0x4D44UL:     // vfat
        return true;
    default:
        return false;
    }
}

// Reads one file, with its stat from just before and just after the read
// when the file stayed the same throughout and had been left alone for the
// settling delay before; *stamped tells which.
bool readStamped(const QString& path, QByteArray* bytes, ItemCatalogFiles::Stamp* stamp, bool* stamped)
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 settledBefore = nanoseconds(now) - settleDelay.load() * 1000000LL;
    ItemCatalogFiles::Stamp before;
    const bool statBefore = stampOf(path, &before);
    const bool read = SafeFile::read(path, bytes);
    ItemCatalogFiles::Stamp after;
    *stamped = read && statBefore && stampOf(path, &after) && after == before
               && before.modifiedNs <= settledBefore && before.changedNs <= settledBefore && onLocalFileSystem(path);
    *stamp = before;
    return read;
}

} // namespace

bool ItemCatalogFiles::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && mode == other.mode && size == other.size
        && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

ItemCatalogFiles ItemCatalogFiles::read(const QString& csvPath, const QString& headerPath)
{
    ItemCatalogFiles files;
    files.csvPath = csvPath;
    files.headerPath = headerPath;
    bool headerStamped = false;
    bool csvStamped = false;
    files.headerRead = readStamped(headerPath, &files.header, &files.headerStamp, &headerStamped);
    if (files.headerRead)
        files.csvRead = readStamped(csvPath, &files.csv, &files.csvStamp, &csvStamped);
    files.stamped = headerStamped && csvStamped;
    return files;
}

bool ItemCatalogFiles::sameAs(const ItemCatalogFiles& other) const
{
    return csvPath == other.csvPath && headerPath == other.headerPath && csvRead == other.csvRead
        && headerRead == other.headerRead && header == other.header && csv == other.csv;
}

bool ItemCatalogFiles::unchangedOnDisk(const QString& csvPathNow, const QString& headerPathNow) const
{
    if (!stamped || csvPathNow != csvPath || headerPathNow != headerPath)
        return false;
    Stamp header;
    Stamp list;
    return stampOf(headerPath, &header) && header == headerStamp && stampOf(csvPath, &list) && list == csvStamp;
}

qint64 ItemCatalogFiles::settleDelayMs()
{
    return settleDelay.load();
}

void ItemCatalogFiles::setSettleDelayMs(qint64 ms)
{
    settleDelay.store(ms);
}
