/*
 * Saves a data file in a fixed order: make the folder, copy the existing file to a backup, then
 * stage and commit the new bytes. A backup, stage or commit that fails ends the save with a
 * message. The public save calls differ only in the backup's name and the link policy they hand to
 * write(). The class holds no state; each save reports through the ApplyResult it returns.
 */
#include "ApplyPipeline.h"

#include "SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

QString ApplyPipeline::timestampSuffix()
{
    // Fixed-width fields from year down to second make the names sort by time, and there is no
    // colon, which Windows file names do not allow.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString ApplyPipeline::reloadHintFor(const QString& kind)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("evento") || k == QLatin1String("npcevento") || k == QLatin1String("event"))
        return QStringLiteral("/admin +reload evento   (alias: +reload npcevento)");
    if (k == QLatin1String("missions") || k == QLatin1String("mission"))
        return QStringLiteral("/admin +reload missions");
    if (k == QLatin1String("scheduled") || k == QLatin1String("schedule"))
        return QStringLiteral("/admin +reload scheduled");
    if (k == QLatin1String("christmas") || k == QLatin1String("christmasmission"))
        return QStringLiteral("/admin +reload christmasmission");
    if (k == QLatin1String("npcquest") || k == QLatin1String("quest"))
        return QStringLiteral("/admin +reload npcquest");
    if (k == QLatin1String("drop") || k == QLatin1String("npc"))
        return QStringLiteral("/admin +reloadnpc");
    return QStringLiteral("/admin +reload ...");
}

bool ApplyPipeline::makeTimestampedBackup(const QString& path, QString* backupPath, QString* error)
{
    // Cleared first, so a caller that reuses its string cannot take an old path for a new backup.
    if (backupPath)
        backupPath->clear();
    if (!QFileInfo(path).isFile())
        return true;
    const QString base = path + QStringLiteral(".bak.") + timestampSuffix();
    QString target = base;
    // Stops at the first free name: with base and base-2 both taken, n reaches 3 and the copy goes
    // to base-3.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // Handed out before the copy is tried: a filled path means a backup was attempted, not that it
    // was made.
    if (backupPath)
        *backupPath = target;
    QString why;
    if (!SafeFile::copy(path, target, &why)) {
        if (error)
            *error = QStringLiteral("Falha ao criar backup: %1\n%2").arg(target, why);
        return false;
    }
    return true;
}

ApplyResult ApplyPipeline::write(const QString& path, const QByteArray& data, bool singleBackup,
                                 StagedFile::LinkPolicy policy)
{
    // ok starts false, so each early return below reports a failure.
    ApplyResult result;
    if (path.isEmpty()) {
        result.message = QStringLiteral("Caminho vazio: nada foi gravado.");
        return result;
    }
    // Comes before the staging, which cannot open a file in a folder that is not there.
    QDir().mkpath(QFileInfo(path).absolutePath());

    QString why;
    if (singleBackup) {
        // On a first save there is nothing to copy: backupPath stays empty and the success text
        // gets no backup line.
        if (QFileInfo(path).isFile()) {
            result.backupPath = path + QStringLiteral(".bak");
            if (!SafeFile::copy(path, result.backupPath, &why)) {
                result.message = QStringLiteral("Falha ao criar backup: %1\n%2").arg(result.backupPath, why);
                return result;
            }
        }
    } else if (!makeTimestampedBackup(path, &result.backupPath, &why)) {
        result.message = why;
        return result;
    }

    StagedFile file(path, policy);
    if (!file.stage(data, &why) || !file.commit(&why)) {
        // A file that cannot even be opened for writing is told apart from
        // one whose bytes did not all reach the disk.
        const QString head = file.failedStep() == StagedFile::OpenFailed ? QStringLiteral("Nao foi possivel gravar %1")
                                                                          : QStringLiteral("Falha ao salvar %1");
        result.message = head.arg(path) + QLatin1Char('\n') + why;
        return result;
    }
    result.ok = true;
    result.message = QStringLiteral("Salvo: %1").arg(path);
    if (!result.backupPath.isEmpty())
        result.message += QStringLiteral("\nBackup: %1").arg(result.backupPath);
    return result;
}

ApplyResult ApplyPipeline::writeWithBackup(const QString& path, const QByteArray& data)
{
    return write(path, data, false, StagedFile::WriteThroughLink);
}

ApplyResult ApplyPipeline::writeWithBackup(const QString& path, const QByteArray& data, StagedFile::LinkPolicy policy)
{
    return write(path, data, false, policy);
}

ApplyResult ApplyPipeline::writeWithSingleBackup(const QString& path, const QByteArray& data)
{
    return write(path, data, true, StagedFile::WriteThroughLink);
}
