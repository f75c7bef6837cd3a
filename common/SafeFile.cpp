/*
 * Reads and writes whole files, reporting failure through the return value and an optional error
 * text. Each write ends in a single StagedFile, staged and then committed, and copying is a read
 * followed by such a write. The folder-scan reader stands apart: it works on raw descriptors and
 * answers with a count or a negative code.
 */
#include "SafeFile.h"

#include "StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool SafeFile::write(const QString& path, const QByteArray& data, QString* error)
{
    return write(path, data, StagedFile::WriteThroughLink, error);
}

bool SafeFile::write(const QString& path, const QByteArray& data, StagedFile::LinkPolicy policy, QString* error)
{
    StagedFile file(path, policy);
    // A failed stage skips the commit.
    return file.stage(data, error) && file.commit(error);
}

bool SafeFile::writeCreatingDir(const QString& path, const QByteArray& data, QString* error)
{
    const QString dir = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        setError(error, QStringLiteral("Nao foi possivel criar a pasta %1").arg(dir));
        return false;
    }
    return write(path, data, error);
}

bool SafeFile::read(const QString& path, QByteArray* data, QString* error, qint64 maxBytes)
{
    // Cleared first, and filled only at the end from a local buffer, so no failure leaves partial
    // bytes with the caller.
    if (data)
        data->clear();
    const QFileInfo info(path);
    // Only regular files (or links to them): opening a FIFO would block.
    if (path.isEmpty() || !info.exists() || info.isDir() || !info.isFile()) {
        setError(error, QStringLiteral("Nao foi possivel abrir %1").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Nao foi possivel abrir %1: %2").arg(path, file.errorString()));
        return false;
    }
    QByteArray bytes;
    if (maxBytes >= 0) {
        // The limit is cut to the file's size: 16 asked of a 10-byte file allocates 10.
        bytes.resize(int(qMin<qint64>(maxBytes, qMax<qint64>(file.size(), 0))));
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 n = file.read(bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                setError(error, QStringLiteral("Falha ao ler %1: %2").arg(path, file.errorString()));
                return false;
            }
            if (n == 0)
                break;
            done += n;
        }
        // The file may have shrunk since it was measured; the unread tail is cut off.
        bytes.truncate(int(done));
    } else {
        bytes = file.readAll();
        // readAll() returns no failure code, so an incomplete read shows only here.
        if (file.error() != QFileDevice::NoError) {
            setError(error, QStringLiteral("Falha ao ler %1: %2").arg(path, file.errorString()));
            return false;
        }
    }
    if (data)
        *data = bytes;
    return true;
}

bool SafeFile::copy(const QString& source, const QString& target, QString* error)
{
    QByteArray bytes;
    if (!read(source, &bytes, error))
        return false;
    return write(target, bytes, error);
}

int SafeFile::readHeadAt(int folderFd, const char* name, char* out, int size, bool knownRegular)
{
    if (!knownRegular) {
        struct stat st;
        // Flags of 0 make fstatat follow links, so a link is judged by its target.
        if (::fstatat(folderFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            return -2;
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO when the stat was skipped or the entry
    // changed after it.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    int done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Bytes already read are not counted: an error midway gives -1.
            done = -1;
            break;
        }
        if (n == 0)
            break;
        done += int(n);
    }
    ::close(fd);
    return done;
}
