/*
 * Reads and patches single fields of a mob file's bytes at fixed offsets, leaving the rest alone.
 * Each method checks the buffer's length before touching it, and the setters overwrite in place,
 * so offsets never shift. Item slots are decoded and encoded by AccountModel; only padForSave
 * changes the length.
 */
#include "MobRecord.h"

#include "AccountModel.h"
#include "SafeFile.h"

#include <QtEndian>

QString MobRecord::readName(const QByteArray& data)
{
    const int width = int(qMin<qsizetype>(kNameWidth, data.size()));
    int n = 0;
    // Stops at the first zero byte or at the width, so a full 16-byte name needs no terminator.
    while (n < width && data.at(n) != '\0')
        ++n;
    return QString::fromLatin1(data.constData(), n);
}

int MobRecord::readLevel(const QByteArray& data)
{
    if (data.size() < kHeaderSize)
        return 0;
    return qFromLittleEndian<qint32>(data.constData() + kLevelOffset);
}

bool MobRecord::readHeader(const QString& path, QString* name, int* level)
{
    QByteArray head;
    if (!SafeFile::read(path, &head, nullptr, kHeaderSize) || head.size() < kHeaderSize)
        return false;
    if (name)
        *name = readName(head);
    if (level)
        *level = readLevel(head);
    return true;
}

void MobRecord::setName(QByteArray* data, const QString& name)
{
    if (!data || data->size() < kNameWidth)
        return;
    const QByteArray bytes = name.toLatin1().left(kNameWidth);
    char* p = data->data();
    // Runs over the whole field, so "Orc" written over a longer name leaves 13 zero bytes and no
    // old letters.
    for (int i = 0; i < kNameWidth; ++i)
        p[i] = i < bytes.size() ? bytes.at(i) : '\0';
}

void MobRecord::setLevel(QByteArray* data, int level)
{
    if (!data || data->size() < kHeaderSize)
        return;
    qToLittleEndian<qint32>(level, data->data() + kLevelOffset);
    qToLittleEndian<qint32>(level, data->data() + kLevelCopyOffset);
}

static int slotOffset(int slot)
{
    // The last slot, 63, starts at 284 + 8 * 63 = 788 and ends at byte 795.
    return MobRecord::kDropOffset + AccountModel::kSlotSize * slot;
}

bool MobRecord::readDropSlot(const QByteArray& data, int slot, AccountItemSlot* out)
{
    // The slot's range is tested before its offset is used, so a negative slot never reaches the
    // size comparison.
    if (!out || slot < 0 || slot >= kDropSlots || data.size() < slotOffset(slot) + AccountModel::kSlotSize)
        return false;
    *out = AccountModel::readItem(data, slotOffset(slot));
    return true;
}

bool MobRecord::patchDropSlot(QByteArray* data, int slot, const AccountItemSlot& in)
{
    if (!data || slot < 0 || slot >= kDropSlots || data->size() < slotOffset(slot) + AccountModel::kSlotSize)
        return false;
    AccountModel::patchItem(data, slotOffset(slot), in);
    return true;
}

bool MobRecord::padForSave(QByteArray* data)
{
    if (!data || data->size() < kMinSize)
        return false;
    if (data->size() < kPaddedSize)
        data->append(QByteArray(kPaddedSize - data->size(), '\0'));
    return true;
}

bool MobRecord::isPlainFileName(const QString& name)
{
    // The ".." test covers the whole name, so "a..b" is refused too.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
