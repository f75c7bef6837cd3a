/*
 * Decides whether a page may save, and carries the model's output through a temporary file to the
 * target. throughTemporary() does not repeat the checks of refusal(), so a caller must ask that
 * first and stop when it returns a text.
 */
#include "XmlFileSave.h"

#include "ApplyPipeline.h"
#include "SafeFile.h"

#include <QFile>

QString XmlFileSave::refusal(const QString& filePath, bool loadFailed, const QString& loadError)
{
    if (filePath.isEmpty())
        return QStringLiteral("Nenhuma pasta do GameServer configurada: nada foi gravado.\n"
                              "Defina a pasta do GameServer na pagina Configuracao.");
    if (loadFailed)
        return QStringLiteral("%1\n\nO arquivo existe mas nao pode ser lido; salvar agora o substituiria. "
                              "Nada foi gravado: corrija o arquivo e use Recarregar.")
            .arg(loadError);
    return QString();
}

ApplyResult XmlFileSave::throughTemporary(const QString& filePath, const QString& temporary,
                                          const std::function<bool(const QString&, QString*)>& saveTo)
{
    ApplyResult result;
    QString error;
    if (!saveTo(temporary, &error)) {
        result.message = error;
        return result;
    }
    QByteArray bytes;
    // The outcome is held back so that the temporary file is removed in both cases, before a
    // failed read is reported.
    const bool readBack = SafeFile::read(temporary, &bytes, &error);
    QFile::remove(temporary);
    if (!readBack) {
        result.message = error;
        return result;
    }
    return ApplyPipeline::writeWithBackup(filePath, bytes);
}
