#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>

// The one-byte key of the game client's binary tables: every byte of
// ItemList.bin and SkillData.bin is XORed with it before the file is written
// (and XORing again gives the plain bytes back).
class ClientTableCipher
{
public:
    static constexpr quint8 kKey = 0x5A;

    // XORs every byte of data with kKey, in place (eight bytes at a time,
    // then the rest one by one).
    static void apply(QByteArray& data)
    {
        char* p = data.data();
        const qsizetype n = data.size();
        constexpr quint64 wideKey = 0x0101010101010101ull * kKey;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            word ^= wideKey;
            std::memcpy(p + i, &word, 8);
        }
        for (; i < n; ++i)
            p[i] = static_cast<char>(static_cast<quint8>(p[i]) ^ kKey);
    }

    // The key as two upper-case hexadecimal digits, for the editors' texts ("5A").
    static QString keyHex()
    {
        return QStringLiteral("%1").arg(kKey, 2, 16, QLatin1Char('0')).toUpper();
    }
};
