#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The one-byte key of the game client's binary tables: every byte of
// ItemList.bin and SkillData.bin is XORed with it before the file is written
// (and XORing again gives the plain bytes back).
class ClientTableCipher
{
public:
    static constexpr quint8 kKey = 0x5A;

    // XORs every byte of data with kKey, in place.
    static void apply(QByteArray& data)
    {
        char* p = data.data();
        const qsizetype n = data.size();
        for (qsizetype i = 0; i < n; ++i)
            p[i] = static_cast<char>(static_cast<quint8>(p[i]) ^ kKey);
    }

    // The key as two upper-case hexadecimal digits, for the editors' texts ("5A").
    static QString keyHex()
    {
        return QStringLiteral("%1").arg(kKey, 2, 16, QLatin1Char('0')).toUpper();
    }
};
