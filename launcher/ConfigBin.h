#pragma once

#include "ClientConfig.h"

#include <QString>
#include <QStringList>

// Config.bin of the game client: 30 bytes, 14 signed 16-bit little-endian
// words and 2 trailing bytes. Word 1 is the resolution preset, word 8 the
// window mode; the other words are carried through untouched.
class ConfigBin
{
public:
    static constexpr int kFileSize = 30;
    static constexpr int kWordCount = 14;

    static bool load(const QString& path, ClientConfig* config, QString* error);
    static bool save(const QString& path, const ClientConfig& config, QString* error);
    static QStringList resolutionOptions();

    // The bytes save() writes for config.
    static QByteArray encode(const ClientConfig& config);

private:
    ConfigBin() = delete;
};
