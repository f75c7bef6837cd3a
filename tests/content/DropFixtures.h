#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

// Mob records for the drop tests: a name, a level and drop slots over
// pseudo-random bytes, so a byte written where it should not be shows up.
namespace DropFixtures {

inline QByteArray mobRecord(const QByteArray& name, int level, int size = 1040, quint32 seed = 7)
{
    QByteArray rec = TestFiles::pseudoRandom(size, seed);
    for (int i = 0; i < qMin(16, size); ++i)
        rec[i] = i < name.size() ? name.at(i) : '\0';
    if (size >= 96)
        qToLittleEndian<qint32>(level, rec.data() + 92);
    // Every drop slot empty unless a test sets it.
    for (int i = 284; i < qMin(796, size); ++i)
        rec[i] = '\0';
    return rec;
}

inline void setSlot(QByteArray* rec, int slot, quint16 id, const QByteArray& effects = QByteArray(6, '\0'))
{
    char* p = rec->data() + 284 + 8 * slot;
    qToLittleEndian<quint16>(id, p);
    for (int k = 0; k < 6; ++k)
        p[2 + k] = k < effects.size() ? effects.at(k) : '\0';
}

inline int slotId(const QByteArray& rec, int slot)
{
    return qFromLittleEndian<quint16>(rec.constData() + 284 + 8 * slot);
}

inline int slotByte(const QByteArray& rec, int slot, int k)
{
    return quint8(rec.at(284 + 8 * slot + 2 + k));
}

} // namespace DropFixtures
