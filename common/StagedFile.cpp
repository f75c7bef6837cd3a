#include "StagedFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

StagedFile::StagedFile(const QString& path, LinkPolicy policy)
    : targetPath(path)
    , linkPolicy(policy)
    , file(path)
{
}

StagedFile::~StagedFile()
{
    cancel();
}

bool StagedFile::stage(const QByteArray& data, QString* error)
{
    cancel();
    failure = NoFailure;
    if (targetPath.isEmpty()) {
        failure = OpenFailed;
        setError(error, QStringLiteral("Caminho vazio: nada foi gravado."));
        return false;
    }
    if (linkPolicy == ReplaceLink && QFileInfo(targetPath).isSymLink())
        return stageBesideLink(data, error);
    auto fail = [&](Step step, const QString& why) {
        cancel();
        failure = step;
        setError(error, QStringLiteral("Falha ao gravar %1: %2").arg(targetPath, why));
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(OpenFailed, file.errorString());
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return fail(WriteFailed, file.errorString());
        done += n;
    }
    // QSaveFile::commit does not report a failed flush of its own buffer:
    // flush now, so a full disk never passes for a complete file.
    if (!file.flush())
        return fail(WriteFailed, file.errorString());
    staged = true;
    return true;
}

// The new bytes go to a hidden file in the link's own folder; commit renames
// it over the link path, which replaces the link and not what it points to.
bool StagedFile::stageBesideLink(const QByteArray& data, QString* error)
{
    const QFileInfo link(targetPath);
    auto fail = [&](Step step, const QString& why) {
        cancel();
        failure = step;
        setError(error, QStringLiteral("Falha ao gravar %1: %2").arg(targetPath, why));
        return false;
    };
    linkStage = std::make_unique<QTemporaryFile>(link.absolutePath() + QStringLiteral("/.") + link.fileName()
                                                 + QStringLiteral(".XXXXXX"));
    if (!linkStage->open())
        return fail(OpenFailed, linkStage->errorString());
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = linkStage->write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return fail(WriteFailed, linkStage->errorString());
        done += n;
    }
    if (!linkStage->flush())
        return fail(WriteFailed, linkStage->errorString());
    // The new file gets the permissions of the one it stands in for.
    QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                     | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (link.exists())
        perms = link.permissions();
    linkStage->setPermissions(perms);
    staged = true;
    return true;
}

bool StagedFile::commitOverLink(QString* error)
{
    auto fail = [&](const QString& why) {
        cancel();
        failure = CommitFailed;
        setError(error, QStringLiteral("Falha ao gravar %1: %2").arg(targetPath, why));
        return false;
    };
#ifdef Q_OS_UNIX
    if (::fsync(linkStage->handle()) != 0 && errno != EINVAL)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    const QString stagedName = linkStage->fileName();
    linkStage->close();
    if (std::rename(QFile::encodeName(stagedName).constData(), QFile::encodeName(targetPath).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    linkStage->setAutoRemove(false);
    linkStage.reset();
    return true;
}

bool StagedFile::commit(QString* error)
{
    if (!staged) {
        failure = CommitFailed;
        setError(error, QStringLiteral("Falha ao gravar %1: nada preparado para gravar").arg(targetPath));
        return false;
    }
    staged = false;
    if (linkStage)
        return commitOverLink(error);
    if (!file.commit()) {
        failure = CommitFailed;
        setError(error, QStringLiteral("Falha ao gravar %1: %2").arg(targetPath, file.errorString()));
        return false;
    }
    return true;
}

void StagedFile::cancel()
{
    if (file.isOpen()) {
        // A commit after cancelWriting removes the temporary file and
        // leaves the original untouched.
        file.cancelWriting();
        file.commit();
    }
    // Removes the hidden copy beside a link.
    linkStage.reset();
    staged = false;
}
