#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

#include <memory>

// One file written now and put in place later. stage() writes every byte
// beside the original and flushes it, checking each step; commit() then
// replaces the original. Until commit, the original stays as it was, and a
// staged file that is never committed (or is cancelled, or destroyed) leaves
// nothing behind. Several files staged first and committed only when all of
// them staged cleanly change none of them on a full disk.
class StagedFile
{
public:
    // What happens when the path is a symbolic link.
    enum LinkPolicy {
        // The file the link points to gets the new bytes; the link stays.
        WriteThroughLink,
        // The link itself is replaced by a regular file holding the new
        // bytes; the file it pointed to is left as it was.
        ReplaceLink,
    };

    // The step that failed last, for callers that word open failures apart.
    enum Step { NoFailure, OpenFailed, WriteFailed, CommitFailed };

    explicit StagedFile(const QString& path, LinkPolicy policy = WriteThroughLink);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    QString path() const { return targetPath; }

    // Writes and flushes all of data. False, with "Falha ao gravar %1: %2"
    // in error, when the file cannot be opened or a byte cannot be written;
    // the staged copy is then dropped.
    bool stage(const QByteArray& data, QString* error = nullptr);

    // Replaces the original with the staged bytes. False, with
    // "Falha ao gravar %1: %2" in error, when nothing is staged or the
    // replacement fails (the original then stays).
    bool commit(QString* error = nullptr);

    // Drops the staged copy; the original stays.
    void cancel();

    Step failedStep() const { return failure; }

private:
    bool stageBesideLink(const QByteArray& data, QString* error);
    bool commitOverLink(QString* error);

    QString targetPath;
    LinkPolicy linkPolicy;
    QSaveFile file;
    // Used instead of file when a link is replaced: QSaveFile always writes
    // to the link's target.
    std::unique_ptr<QTemporaryFile> linkStage;
    bool staged = false;
    Step failure = NoFailure;
};
