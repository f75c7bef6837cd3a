#include "StagedFile.h"

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

StagedFile::StagedFile(const QString& path)
    : targetPath(path)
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
    if (targetPath.isEmpty()) {
        setError(error, QStringLiteral("Caminho vazio: nada foi gravado."));
        return false;
    }
    auto fail = [&](const QString& why) {
        cancel();
        setError(error, QStringLiteral("Falha ao gravar %1: %2").arg(targetPath, why));
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return fail(file.errorString());
        done += n;
    }
    // QSaveFile::commit does not report a failed flush of its own buffer:
    // flush now, so a full disk never passes for a complete file.
    if (!file.flush())
        return fail(file.errorString());
    staged = true;
    return true;
}

bool StagedFile::commit(QString* error)
{
    if (!staged) {
        setError(error, QStringLiteral("Falha ao gravar %1: nada preparado para gravar").arg(targetPath));
        return false;
    }
    staged = false;
    if (!file.commit()) {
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
    staged = false;
}
