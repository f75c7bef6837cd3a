/*
 * Writes one 1040-byte binary record per mob, with the name, level and a few inventory item ids
 * placed at the AccountModel offsets and the remaining bytes zero. A fixed seed makes the output
 * repeatable.
 */
#include "DemoRelease.h"

#include "AccountModel.h"

#include <QtEndian>

// Mob files of GameServer/npc: the character record, one file per mob,
// named after the mob. Names, levels and drops are invented.

bool writeDemoMobs(const DemoOptions& options, QString* error)
{
    static const char* const kinds[] = {"Lobo", "Aranha", "Golem", "Espectro", "Harpia", "Troll", "Serpente", "Orc"};
    static const char* const places[] = {"Cinzento", "Rubro", "Antigo", "Sombrio", "Dourado", "Gelido"};
    const QString dir = options.root + QStringLiteral("/GameServer/npc/");
    // The seed must not be zero: xorshift would then return zero forever.
    quint32 x = 0x9e3779b9u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < options.mobs; ++i) {
        // The 8 kinds and 6 places give 48 distinct names; after that a number keeps file names
        // unique. Mob 50 becomes GolemCinzento1.
        const QString name = QStringLiteral("%1%2%3")
                                 .arg(QLatin1String(kinds[i % 8]), QLatin1String(places[(i / 8) % 6]))
                                 .arg(i / 48 ? QString::number(i / 48) : QString());
        QByteArray rec(1040, '\0');
        // Cut one byte short of the field, so a zero from the fill always ends the name.
        const QByteArray latin = name.toLatin1().left(AccountModel::kNameWidth - 1);
        memcpy(rec.data() + AccountModel::kNameOffset, latin.constData(), size_t(latin.size()));
        const qint32 level = qint32(1 + next() % 300);
        qToLittleEndian<qint32>(level, rec.data() + AccountModel::kLevelCopyOffset);
        qToLittleEndian<qint32>(level, rec.data() + AccountModel::kLevelOffset);
        const int drops = int(next() % 6);
        for (int s = 0; s < drops; ++s) {
            char* slot = rec.data() + AccountModel::kInventoryOffset + AccountModel::kSlotSize * s;
            qToLittleEndian<quint16>(quint16(1 + next() % 6500), slot);
        }
        if (!demoWriteFile(dir + name, rec, error))
            return false;
    }
    return true;
}
