/*
 * Converts between the bytes of Config.bin and a ClientConfig. load() fills both the named fields
 * and rawWords; encode() starts from rawWords and lays the named fields over them, so a load, edit
 * and save keeps the other words. To change word 0, 1 or 8, set its named field, since that wins
 * over rawWords.
 */
#include "ConfigBin.h"

#include "SafeFile.h"

#include <QFileInfo>
#include <QtEndian>

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

const int kResolutionWord = 1;
const int kWindowModeWord = 8;
// Anything much longer than the record is not read whole: its size is enough.
const qint64 kReadCap = 4096;
}

bool ConfigBin::load(const QString& path, ClientConfig* config, QString* error)
{
    if (!config) {
        setError(error, QStringLiteral("Config invalido."));
        return false;
    }
    const QFileInfo info(path);
    // A missing file is no error and gives defaults. A symbolic link whose target is gone also
    // fails exists(), so it is told apart here and goes on to the read.
    if (!info.exists() && !info.isSymLink()) {
        ClientConfig fresh;
        fresh.rawWords = QList<qint16>(kWordCount, 0);
        fresh.rawWords[kResolutionWord] = fresh.resolutionIndex;
        *config = fresh;
        return true;
    }
    QByteArray bytes;
    if (!SafeFile::read(path, &bytes, nullptr, kReadCap)) {
        setError(error, QStringLiteral("Nao foi possivel abrir %1").arg(path));
        return false;
    }
    // The exact size keeps the word reads below inside the buffer: the last one takes bytes 26 and
    // 27.
    if (bytes.size() != kFileSize) {
        const qint64 size = bytes.size() >= kReadCap ? info.size() : bytes.size();
        setError(error, QStringLiteral("Config.bin invalido (%1 bytes, esperado %2).").arg(size).arg(kFileSize));
        return false;
    }
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    QList<qint16> words;
    words.reserve(kWordCount);
    for (int i = 0; i < kWordCount; ++i)
        words.append(qFromLittleEndian<qint16>(data + 2 * i));
    config->rawWords = words;
    config->word0 = words[0];
    config->resolutionIndex = words[kResolutionWord];
    config->windowMode = words[kWindowModeWord];
    return true;
}

QByteArray ConfigBin::encode(const ClientConfig& config)
{
    // A list of another length, such as the empty one of a default ClientConfig, is replaced by
    // zeros so that the indexing stays in range.
    QList<qint16> words = config.rawWords.size() == kWordCount ? config.rawWords : QList<qint16>(kWordCount, 0);
    words[0] = config.word0;
    words[kResolutionWord] = config.resolutionIndex;
    // Any nonzero mode is written as 1.
    words[kWindowModeWord] = config.windowMode != 0 ? 1 : 0;
    QByteArray bytes(kFileSize, '\0');
    uchar* data = reinterpret_cast<uchar*>(bytes.data());
    for (int i = 0; i < kWordCount; ++i)
        qToLittleEndian<qint16>(words[i], data + 2 * i);
    return bytes;
}

bool ConfigBin::save(const QString& path, const ClientConfig& config, QString* error)
{
    return SafeFile::write(path, encode(config), error);
}

QStringList ConfigBin::resolutionOptions()
{
    return {QStringLiteral("800 x 600"), QStringLiteral("1024 x 768"), QStringLiteral("1280 x 960"),
            QStringLiteral("1360 x 768"), QStringLiteral("1920 x 1080")};
}
