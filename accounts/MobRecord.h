#pragma once

#include "AccountItemSlot.h"

#include <QByteArray>
#include <QString>

// The mob files of the GameServer's npc/ folder: one character record per
// file, little-endian, the same layout as a character file. Only these
// fields are known here; every other byte is left as read.
//   0..15    name, Latin-1, zero-ended when shorter than 16 bytes
//   44..47   a copy of the level (written by the event NPC wizard)
//   92..95   level, signed 32-bit; event merchants have 500..509
//   284..795 64 item slots, the mob's drop list (8-byte slot codec of
//            AccountModel)
class MobRecord
{
public:
    static constexpr int kNameWidth = 16;
    static constexpr int kLevelCopyOffset = 44;
    static constexpr int kLevelOffset = 92;
    static constexpr int kHeaderSize = 96;     // name and level
    static constexpr int kDropOffset = 284;
    static constexpr int kDropSlots = 64;
    static constexpr int kMinSize = 816;       // smallest file whose drops are read or saved
    static constexpr int kPaddedSize = 824;    // a shorter file is zero-padded to this on save

    // The name: the first 16 bytes (all when shorter) up to the first zero
    // byte, as Latin-1, not trimmed.
    static QString readName(const QByteArray& data);
    // The level at 92, or 0 when the data holds fewer than 96 bytes.
    static int readLevel(const QByteArray& data);
    // Reads only the first 96 bytes of a mob file. False (name and level
    // untouched) when the file is not a readable regular file or is shorter.
    static bool readHeader(const QString& path, QString* name, int* level);

    // Writes the name as Latin-1 into bytes 0..15, zero bytes after it; a
    // name of 16 bytes or more fills the field without a terminator.
    // Characters outside Latin-1 become '?'. Nothing for data under 16 bytes.
    static void setName(QByteArray* data, const QString& name);
    // Writes the level at 92 and its copy at 44. Nothing for short data.
    static void setLevel(QByteArray* data, int level);

    // Drop slot s (0..63). False when s is outside or the data ends before
    // the slot's last byte; out is then untouched.
    static bool readDropSlot(const QByteArray& data, int slot, AccountItemSlot* out);
    // Re-encodes only the members that differ from what the bytes hold (id
    // clamped to 0..6500, low 8 bits of the rest), so an untouched slot keeps
    // its bytes. False when s is outside or the data is shorter than the slot.
    static bool patchDropSlot(QByteArray* data, int slot, const AccountItemSlot& in);
    // A file of 816..823 bytes is extended to 824 with zero bytes; a longer
    // one keeps its length. False (nothing changed) below 816 bytes.
    static bool padForSave(QByteArray* data);

    // A Leader value or new mob name that is a plain file name inside npc/:
    // not empty, no '/' or '\', no control character, no "..", not starting
    // with '.'.
    static bool isPlainFileName(const QString& name);

private:
    MobRecord() = delete;
};
