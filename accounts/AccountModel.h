#pragma once

#include "AccountCharacter.h"
#include "AccountItemSlot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One player account on disk: root/BUCKET/NAME/Account.bin and
// root/BUCKET/NAME/Chars/0.bin .. 3.bin, little-endian fixed layouts.
//
// Saving patches the decoded fields into the bytes that were read, so every
// byte the model does not know survives. A field is only re-encoded (with its
// clamps and text rules) when its value differs from what the bytes hold;
// a plain load and save therefore rewrites files of full size unchanged.
// Short files are padded as the format requires: an Account.bin of 1140 to
// 1807 bytes is saved with 1808 bytes and a character file of 824 to 1903
// bytes with 1904, the added bytes all zero (the original bytes unchanged).
//
// The five files are staged first and replace the old ones only once all of
// them are written, so a failed save leaves the account as it was.
class AccountModel
{
public:
    // Account.bin
    static constexpr int kAccountMinSize = 1140;
    static constexpr int kAccountSize = 1808;
    static constexpr int kLoginOffset = 0;
    static constexpr int kLoginWidth = 16;
    static constexpr int kPasswordOffset = 16;
    static constexpr int kPasswordWidth = 36;
    static constexpr int kCashOffset = 52;
    static constexpr int kBankGoldOffset = 112;
    static constexpr int kBankOffset = 116;
    static constexpr int kBankSlots = 128;

    // Character file: st_Mob record and character data.
    static constexpr int kCharMinSize = 824;
    static constexpr int kCharSize = 1904;
    static constexpr int kNameOffset = 0;
    static constexpr int kNameWidth = 16;
    static constexpr int kGoldOffset = 24;
    static constexpr int kExpOffset = 32;
    static constexpr int kLevelCopyOffset = 44;
    static constexpr int kLevelOffset = 92;
    static constexpr int kDefOffset = 96;
    static constexpr int kAtkOffset = 100;
    static constexpr int kStrOffset = 108;
    static constexpr int kIntOffset = 110;
    static constexpr int kDexOffset = 112;
    static constexpr int kConOffset = 114;
    static constexpr int kMaxHpOffset = 116;
    static constexpr int kHpOffset = 120;
    static constexpr int kEquipOffset = 140;
    static constexpr int kEquipSlots = 18;
    static constexpr int kInventoryOffset = 284;
    static constexpr int kInventorySlots = 64;
    static constexpr int kLearnedOffset = 796;
    static constexpr int kLearnedExtraOffset = 800;
    static constexpr int kMobSkillBarOffset = 812;
    static constexpr int kMobSkillBarSize = 4;
    static constexpr int kSkillBarOffset = 1108;
    static constexpr int kSkillBarSize = 16;
    static constexpr int kExtraValueOffset = 1124;

    static constexpr int kSlotSize = 8;
    static constexpr int kMaxItemId = 6500;

    QString accountRoot;  // absolute path; empty when none is configured
    QString lastError;
    QString name;  // normalised name of the loaded account; empty = none loaded
    QString password;
    int cash = 0;
    int bankGold = 0;
    QList<AccountItemSlot> bank;             // 128 after a load
    QList<AccountCharacter> characters;      // 4 after a load
    QByteArray accountBytes;                 // Account.bin as read, at least 1808 bytes
    QList<QByteArray> charBytes;             // the four character files as read

    // An empty root stays empty: nothing is listed, loaded or saved.
    void setAccountRoot(const QString& root);

    QStringList listAccounts(const QString& filter) const;
    // Starts the unfiltered listing of that root on a worker thread; the
    // next unfiltered listing of the same root takes its result. dropListAhead
    // drops one that nothing took.
    static void listAccountsAhead(const QString& root);
    static void dropListAhead();
    // The names that contain the filter (trimmed, any case), in their order;
    // every name for a blank filter. For a list read once and filtered often.
    static QStringList filterAccountNames(const QStringList& names, const QString& filter);

    bool load(const QString& name);
    bool loadFromDisk(const QString& name);
    bool save(QString* error, bool backup);

    // Copies the five files into a new folder "backup_yyyyMMdd_HHmmss" of
    // accountDir (a suffix keeps the name unique). False, with a text in
    // error when given, when the folder cannot be made or an existing file
    // cannot be copied; a half-made backup folder is removed again.
    bool backupFiles(const QString& accountDir, QString* error = nullptr) const;

    static QString normalizedName(const QString& name);
    static QString firstKey(const QString& name);
    static QString accountPath(const QString& root, const QString& name);

    // The slot codec. readItem gives zeros for a slot not wholly inside the
    // data; writeItem writes all 8 bytes with the clamps (id 0..6500, low 8
    // bits of the rest) and does nothing for a null buffer or a slot outside.
    static AccountItemSlot readItem(const QByteArray& data, int offset);
    static void writeItem(QByteArray* data, int offset, const AccountItemSlot& slot);
    // Like writeItem, but re-encodes only the members whose value differs
    // from what the bytes hold; the others keep their bytes.
    static void patchItem(QByteArray* data, int offset, const AccountItemSlot& slot);

    // Fixed-width text fields: bytes up to the first zero (at most width),
    // UTF-8 with a Latin-1 fallback; trim removes white space at both ends.
    static QString readText(const QByteArray& data, int offset, int width, bool trim = true);
    // Zeroes the field and copies at most width - 1 Latin-1 bytes of text.
    static void writeText(QByteArray* data, int offset, int width, const QString& text);

    void parseAccountBin(const QByteArray& data);
    bool parseCharBin(const QByteArray& data, AccountCharacter* out) const;
    void serializeAccountBin(QByteArray* data) const;
    void serializeCharBin(const AccountCharacter& c, QByteArray* data) const;

private:
    QStringList listAccountsNow(const QString& filter) const;
    bool failLoad(const QString& text);
};
