/*
 * Finds accounts in a tree of bucket folders, loads one account's five binary files into fields
 * and writes the fields back. Loading keeps the raw bytes beside the parsed values, and saving
 * patches copies of those bytes, so content the model does not interpret survives. The account
 * name doubles as the sign that a load succeeded: it is cleared first and set last, and a save
 * without it is refused. Offsets are checked in the low-level helpers, which the parsing and
 * serializing methods share. A save runs in order through the optional backup, the patching, the
 * staging of all files and their replacement.
 */
#include "AccountModel.h"

#include "ReadAhead.h"

#include "SafeFile.h"
#include "StagedFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds-checked little-endian access. A value that does not lie wholly
// inside the data reads as zero; a write outside the data changes nothing.
bool inside(const QByteArray& data, int offset, int width)
{
    // The width is subtracted from the size rather than added to the offset, so a large offset
    // cannot overflow. With 10 bytes and a width of 4, offset 6 is the last one accepted; with 3
    // bytes the right side is negative and every offset fails.
    return offset >= 0 && width >= 0 && offset <= data.size() - width;
}

template <typename T>
T getLE(const QByteArray& data, int offset)
{
    if (!inside(data, offset, int(sizeof(T))))
        return T(0);
    return qFromLittleEndian<T>(data.constData() + offset);
}

template <typename T>
void putLE(QByteArray* data, int offset, T value)
{
    if (!data || !inside(*data, offset, int(sizeof(T))))
        return;
    qToLittleEndian<T>(value, data->data() + offset);
}

quint8 getByte(const QByteArray& data, int offset)
{
    return inside(data, offset, 1) ? quint8(data.at(offset)) : quint8(0);
}

void putByte(QByteArray* data, int offset, int value)
{
    if (!data || !inside(*data, offset, 1))
        return;
    (*data)[offset] = char(quint8(value & 0xff));
}

// The limits are applied before the narrowing cast; otherwise an id of 65537 would turn into 1.
quint16 clampItemId(int id)
{
    return quint16(std::clamp(id, 0, AccountModel::kMaxItemId));
}

// Patch helpers: the bytes are only touched when the value differs from
// what they already hold, so an unchanged field keeps its exact bytes.
void patchInt32(QByteArray* data, int offset, int value, bool negativeAsZero)
{
    // A stored negative number that was not edited stays as it is even with negativeAsZero; the
    // replacement by 0 applies only to a value that differs from the stored one.
    if (getLE<qint32>(*data, offset) == value)
        return;
    putLE<qint32>(data, offset, negativeAsZero && value < 0 ? 0 : value);
}

void patchAttribute(QByteArray* data, int offset, int value)
{
    if (int(getLE<quint16>(*data, offset)) == value)
        return;
    // Negative values become 0, while larger ones keep their low 16 bits: 65536 would be stored as
    // 0. AccountFormReader refuses edits above 65535 before they get here.
    putLE<quint16>(data, offset, value < 0 ? quint16(0) : quint16(value & 0xffff));
}

// trim must match the way the field was read into the model. A stored " Bob " read with trim
// equals the model's "Bob", so its blanks stay; compared without trim, it would be rewritten.
void patchText(QByteArray* data, int offset, int width, const QString& text, bool trim)
{
    if (AccountModel::readText(*data, offset, width, trim) == text)
        return;
    AccountModel::writeText(data, offset, width, text);
}

// All or nothing: an array shorter than count leaves the field alone, so the copy cannot read past
// its end.
void patchBytes(QByteArray* data, int offset, const QByteArray& bytes, int count)
{
    if (bytes.size() < count || !inside(*data, offset, count))
        return;
    std::memcpy(data->data() + offset, bytes.constData(), size_t(count));
}

// Only lengthens. Data already longer than size comes back whole, so trailing bytes of a larger
// file are kept by a save.
QByteArray padded(const QByteArray& data, int size)
{
    QByteArray out = data;
    if (out.size() < size)
        out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

// Calls visit(name) for each entry of the open folder whose name does not
// start with a dot (hidden ones, "." and ".."). The descriptor stays open.
template <typename Visit>
void forEachVisibleName(int folderFd, Visit visit)
{
    // closedir also closes the descriptor it was given, so the walk runs on a duplicate and the
    // caller can go on using folderFd for openat and fstatat. Both share one read position, so a
    // second walk over the same folderFd would begin where the first ended.
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.')
            visit(e->d_name);
    }
    ::closedir(dir);
}

// The name becomes a single path component. A slash or ".." would lead to another folder, and a
// zero character would cut the path short in system calls.
bool validAccountName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

QString charFileName(int slot)
{
    return QStringLiteral("Chars/%1.bin").arg(slot);
}

// Reads a whole file; the error text names the path.
bool readWholeFile(const QString& path, QByteArray* out, QString* error)
{
    if (SafeFile::read(path, out))
        return true;
    *error = QStringLiteral("Falha ao abrir %1").arg(path);
    return false;
}

} // namespace

// The absolute form keeps the root independent of later changes of the working directory. It also
// gives listAccountsAhead and listAccounts the same key for the same folder.
void AccountModel::setAccountRoot(const QString& root)
{
    if (root.trimmed().isEmpty())
        accountRoot.clear();
    else
        accountRoot = QDir(root).absolutePath();
}

namespace {

// One holder for the whole program, created on first use, so a list started through the static
// method can be picked up by any model.
ReadAhead<QStringList>& accountListAhead()
{
    static ReadAhead<QStringList> ahead;
    return ahead;
}

} // namespace

// A temporary model turns the root into the same key listAccounts will ask for. The task captures
// its own copy of that model, because the local one is gone when this method returns.
void AccountModel::listAccountsAhead(const QString& root)
{
    AccountModel model;
    model.setAccountRoot(root);
    const QString key = model.accountRoot;
    accountListAhead().start(key, [model] { return model.listAccountsNow(QString()); });
}

void AccountModel::dropListAhead()
{
    accountListAhead().discard();
}

// A list read ahead is complete and unfiltered, so it can only answer a blank filter; any other
// filter reads the folders.
QStringList AccountModel::listAccounts(const QString& filter) const
{
    if (filter.trimmed().isEmpty()) {
        if (std::optional<QStringList> ahead = accountListAhead().take(accountRoot))
            return *ahead;
    }
    return listAccountsNow(filter);
}

QStringList AccountModel::listAccountsNow(const QString& filter) const
{
    QStringList out;
    if (accountRoot.isEmpty())
        return out;
    const QString f = filter.trimmed().toLower();
    // Every folder (or link to one) of every bucket folder (or link to one)
    // that holds a regular Account.bin (or a link to one); hidden names are
    // left aside. Each bucket is read through its own descriptor and each
    // account costs one stat relative to it: ten thousand accounts are ten
    // thousand small system calls, not paths built, resolved and stat'ed
    // several times over.
    const int rootFd = ::open(QFile::encodeName(accountRoot).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    // A root that cannot be opened gives the same empty list as a root without accounts; no error
    // is set.
    if (rootFd < 0)
        return out;
    forEachVisibleName(rootFd, [&](const char* bucketName) {
        // Only a folder (or a link to one) opens as one.
        const int bucketFd = ::openat(rootFd, bucketName, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (bucketFd < 0)
            return;
        forEachVisibleName(bucketFd, [&](const char* accountName) {
            // The path through the name resolves only when it is a folder
            // (or a link to one); the stat follows a linked Account.bin.
            std::string file(accountName);
            file += "/Account.bin";
            struct stat st;
            if (::fstatat(bucketFd, file.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
                return;
            const QString a = QFile::decodeName(accountName);
            // Both sides are lowercased, so "JO" finds "joao"; the match may be anywhere in the
            // name.
            if (!f.isEmpty() && !a.toLower().contains(f))
                return;
            // Names are listed in the upper case that load uses for its path. Folders whose names
            // differ only in case become equal texts here, and removeDuplicates leaves one of
            // them.
            out.append(a.toUpper());
        });
        ::close(bucketFd);
    });
    ::close(rootFd);
    std::sort(out.begin(), out.end());
    out.removeDuplicates();
    return out;
}

// Applies the same rule as listAccountsNow to names already in memory, so typing in a filter needs
// no disk access. A blank filter returns all names in their given order.
QStringList AccountModel::filterAccountNames(const QStringList& names, const QString& filter)
{
    const QString f = filter.trimmed().toLower();
    if (f.isEmpty())
        return names;
    QStringList out;
    for (const QString& n : names) {
        if (n.toLower().contains(f))
            out.append(n);
    }
    return out;
}

// Clears the previous account before trying the new one, so a failed load does not bring the old
// one back. The name is normalized here, and loadFromDisk expects it in that form.
bool AccountModel::load(const QString& accountName)
{
    lastError.clear();
    name.clear();
    password.clear();
    cash = 0;
    bankGold = 0;
    bank.clear();
    characters.clear();
    accountBytes.clear();
    charBytes.clear();
    return loadFromDisk(normalizedName(accountName));
}

bool AccountModel::loadFromDisk(const QString& accountName)
{
    // Until every file has been read, no account counts as loaded: a save
    // must never write half-read data into the previous account's folder.
    name.clear();
    lastError.clear();
    if (accountRoot.isEmpty())
        return failLoad(QStringLiteral("Nenhuma pasta de contas configurada."));
    if (!validAccountName(accountName))
        return failLoad(QStringLiteral("Nome de conta inválido: %1").arg(accountName));

    const QString dir = accountPath(accountRoot, accountName);
    const QString accountFile = dir + QStringLiteral("/Account.bin");
    // Tested apart from reading so that a missing account and an unreadable file give different
    // messages.
    if (!QFileInfo::exists(accountFile))
        return failLoad(QStringLiteral("Conta não encontrada: %1").arg(dir));

    QString why;
    if (!readWholeFile(accountFile, &accountBytes, &why))
        return failLoad(why);
    // Sizes from the minimum up to the full size are accepted and filled with zeros below. The
    // test must come before the padding, which would hide a file that is too short.
    if (accountBytes.size() < kAccountMinSize)
        return failLoad(QStringLiteral("Account.bin inválido (%1 bytes, mínimo %2)")
                        .arg(accountBytes.size())
                        .arg(kAccountMinSize));
    accountBytes = padded(accountBytes, kAccountSize);
    parseAccountBin(accountBytes);

    // Both lists get four entries up front, since the loop fills them by index. A failure at a
    // later character leaves the earlier ones parsed, but the empty name keeps them from being
    // saved.
    charBytes = QList<QByteArray>(4);
    characters = QList<AccountCharacter>(4);
    for (int i = 0; i < 4; ++i) {
        const QString path = dir + QLatin1Char('/') + charFileName(i);
        // The bytes are kept as read, without padding; parseCharBin and save each pad their own
        // copy.
        if (!readWholeFile(path, &charBytes[i], &why))
            return failLoad(why);
        if (charBytes.at(i).size() < kCharMinSize)
            return failLoad(QStringLiteral("Chars/%1.bin inválido (mínimo %2 bytes para st_Mob)").arg(i).arg(kCharMinSize));
        parseCharBin(charBytes.at(i), &characters[i]);
    }

    // The login read from the file gives way to the folder's name, so the
    // next save writes that name into the login field.
    name = accountName;
    return true;
}

// Needs an earlier successful load, which sets the name and the raw bytes. On failure the text
// goes to lastError and, when given, to error.
bool AccountModel::save(QString* error, bool backup)
{
    lastError.clear();
    auto failed = [&](const QString& text) {
        lastError = text;
        if (error)
            *error = text;
        return false;
    };

    if (name.isEmpty())
        return failed(QStringLiteral("Nenhuma conta carregada."));
    if (accountRoot.isEmpty())
        return failed(QStringLiteral("Nenhuma pasta de contas configurada."));
    if (!validAccountName(name))
        return failed(QStringLiteral("Nome de conta inválido: %1").arg(name));

    const QString dir = accountPath(accountRoot, name);
    // Creates missing parent folders too, so an account folder removed since the load is made
    // again.
    if (!QDir().mkpath(dir + QStringLiteral("/Chars")))
        return failed(QStringLiteral("Falha ao criar pasta Chars."));

    QString why;
    // Runs before anything is staged or replaced, so the copies hold the state before this save,
    // and a failed backup stops the save with the files untouched.
    if (backup && !backupFiles(dir, &why))
        return failed(why.isEmpty() ? QStringLiteral("Falha ao criar backup.") : why);

    // Serializing works on a copy, so the bytes in memory stay as loaded if a later step fails.
    QByteArray account = padded(accountBytes, kAccountSize);
    serializeAccountBin(&account);
    QList<QPair<QString, QByteArray>> files;
    files.append({QStringLiteral("Account.bin"), account});
    for (int i = 0; i < 4; ++i) {
        // A character without loaded bytes starts from zeros of the full size, because
        // serializeCharBin does nothing with a shorter buffer.
        QByteArray data = (i < charBytes.size() && !charBytes.at(i).isEmpty()) ? charBytes.at(i) : QByteArray();
        data = padded(data, kCharSize);
        if (i < characters.size())
            serializeCharBin(characters.at(i), &data);
        files.append({charFileName(i), data});
    }

    // All five files are written beside their originals first; only when
    // every one of them is complete do they replace the old files, so a
    // failing write leaves the whole account as it was.
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const auto& f : files) {
        staged.push_back(std::make_unique<StagedFile>(dir + QLatin1Char('/') + f.first));
        if (!staged.back()->stage(f.second))
            return failed(QStringLiteral("Falha ao gravar %1").arg(f.first));
    }
    // staged and files were filled in the same order, so one index serves both, and the message
    // can name the file.
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!staged[i]->commit())
            return failed(QStringLiteral("Falha ao salvar %1").arg(files.at(int(i)).first));
    }

    // The written bytes become the base that the next save compares with. charBytes stays as
    // loaded; the next save patches the current character values onto it again and reaches the
    // same result.
    accountBytes = account;
    return true;
}

bool AccountModel::backupFiles(const QString& accountDir, QString* error) const
{
    auto failed = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };

    // Local time down to the second, in an order of digits that makes the folder names sort by
    // age.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    if (!QDir().mkpath(accountDir))
        return failed(QStringLiteral("Falha ao criar backup."));

    // mkdir refuses an existing folder, so a second backup within the same
    // second gets its own folder instead of mixing with the first one.
    const QDir parent(accountDir);
    QString folder = QStringLiteral("backup_%1").arg(stamp);
    // Tries backup_<stamp>, then _2, _3 and so on up to _999. If mkdir fails and no such folder
    // exists, the cause is something else, such as missing rights, and another name would not
    // help.
    for (int n = 2; !parent.mkdir(folder); ++n) {
        if (!QFileInfo::exists(parent.filePath(folder)) || n > 999)
            return failed(QStringLiteral("Falha ao criar backup."));
        folder = QStringLiteral("backup_%1_%2").arg(stamp).arg(n);
    }
    const QString target = parent.filePath(folder);

    QList<QPair<QString, QString>> copies;
    copies.append({accountDir + QStringLiteral("/Account.bin"), target + QStringLiteral("/Account.bin")});
    // The backup is flat: Chars/0.bin is stored as 0.bin beside Account.bin, so no subfolder has
    // to be made.
    for (int i = 0; i < 4; ++i)
        copies.append({accountDir + QLatin1Char('/') + charFileName(i), target + QStringLiteral("/%1.bin").arg(i)});

    for (const auto& copy : copies) {
        // A file the account does not have yet is skipped, so a missing character file does not
        // stop the backup.
        if (!QFileInfo::exists(copy.first))
            continue;
        if (!SafeFile::copy(copy.first, copy.second)) {
            // Removes the half-filled folder, so that an incomplete copy is not later taken for a
            // usable backup.
            QDir(target).removeRecursively();
            return failed(QStringLiteral("Falha ao criar backup: não foi possível copiar %1.").arg(copy.first));
        }
    }
    return true;
}

QString AccountModel::normalizedName(const QString& accountName)
{
    return accountName.trimmed().toUpper();
}

// Chooses the bucket folder: "joao" gives "J", while "1abc" and an empty name give "etc". Letters
// beyond ASCII get their own bucket. Half of a surrogate pair is not a whole character, so such a
// name goes to "etc".
QString AccountModel::firstKey(const QString& accountName)
{
    if (accountName.isEmpty())
        return QStringLiteral("etc");
    const QChar c = accountName.at(0);
    const ushort u = c.unicode();
    const bool asciiLetter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    const bool otherLetter = u > 127 && !c.isSurrogate() && c.isLetter();
    if (asciiLetter || otherLetter)
        return QString(c.toUpper());
    return QStringLiteral("etc");
}

// With root "/data" and name " joao " the result is "/data/J/JOAO". The name is normalized before
// the bucket is chosen, so both parts agree. An empty root gives the relative part alone.
QString AccountModel::accountPath(const QString& root, const QString& accountName)
{
    const QString key = normalizedName(accountName);
    const QString relative = QStringLiteral("%1/%2").arg(firstKey(key), key);
    if (root.isEmpty())
        return relative;
    if (root.endsWith(QLatin1Char('/')))
        return root + relative;
    return root + QLatin1Char('/') + relative;
}

// The bytes E8 03 2B 05 00 00 00 00 read as id 1000 (0x03E8), first effect 43 with value 5, and
// the rest zero. A slot that does not fit wholly in the data comes back empty instead of half
// read.
AccountItemSlot AccountModel::readItem(const QByteArray& data, int offset)
{
    AccountItemSlot slot;
    if (!inside(data, offset, kSlotSize))
        return slot;
    slot.itemId = getLE<quint16>(data, offset);
    slot.ef1 = getByte(data, offset + 2);
    slot.v1 = getByte(data, offset + 3);
    slot.ef2 = getByte(data, offset + 4);
    slot.v2 = getByte(data, offset + 5);
    slot.ef3 = getByte(data, offset + 6);
    slot.v3 = getByte(data, offset + 7);
    return slot;
}

// Replaces all eight bytes whatever they held, unlike patchItem, which touches the changed ones.
void AccountModel::writeItem(QByteArray* data, int offset, const AccountItemSlot& slot)
{
    if (!data || !inside(*data, offset, kSlotSize))
        return;
    putLE<quint16>(data, offset, clampItemId(slot.itemId));
    putByte(data, offset + 2, slot.ef1);
    putByte(data, offset + 3, slot.v1);
    putByte(data, offset + 4, slot.ef2);
    putByte(data, offset + 5, slot.v2);
    putByte(data, offset + 6, slot.ef3);
    putByte(data, offset + 7, slot.v3);
}

// An unedited id above kMaxItemId stays in the file, because the clamp is applied only when the id
// differs from the stored one.
void AccountModel::patchItem(QByteArray* data, int offset, const AccountItemSlot& slot)
{
    if (!data || !inside(*data, offset, kSlotSize))
        return;
    const AccountItemSlot old = readItem(*data, offset);
    if (slot.itemId != old.itemId)
        putLE<quint16>(data, offset, clampItemId(slot.itemId));
    // The array order follows the byte order on disk, so entry k belongs at offset + 2 + k.
    const int now[6] = {slot.ef1, slot.v1, slot.ef2, slot.v2, slot.ef3, slot.v3};
    const int before[6] = {old.ef1, old.v1, old.ef2, old.v2, old.ef3, old.v3};
    for (int k = 0; k < 6; ++k) {
        if (now[k] != before[k])
            putByte(data, offset + 2 + k, now[k]);
    }
}

QString AccountModel::readText(const QByteArray& data, int offset, int width, bool trim)
{
    if (offset < 0 || width <= 0 || offset >= data.size())
        return QString();
    // A field cut off by the end of the data is read as far as it goes. Text without a zero byte
    // ends at the field width.
    const int available = std::min(width, int(data.size()) - offset);
    const char* p = data.constData() + offset;
    int n = 0;
    while (n < available && p[n] != '\0')
        ++n;
    if (n == 0)
        return QString();
    const QByteArray bytes(p, n);
    QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode with replacement characters; the text is then read
    // again as Latin-1, which accepts any byte. The bytes 4A 6F E3 6F, for example, become "João".
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes);
    return trim ? text.trimmed() : text;
}

void AccountModel::writeText(QByteArray* data, int offset, int width, const QString& text)
{
    if (!data || width <= 0 || !inside(*data, offset, width))
        return;
    // The whole field is cleared first, so no remains of a longer old text stay behind the new
    // one.
    std::memset(data->data() + offset, 0, size_t(width));
    const QByteArray latin = text.toLatin1();
    // Leaves at least one zero byte at the end: a field of 16 bytes takes at most 15 and drops the
    // rest.
    const int n = std::min(int(latin.size()), width - 1);
    if (n > 0)
        std::memcpy(data->data() + offset, latin.constData(), size_t(n));
}

void AccountModel::parseAccountBin(const QByteArray& raw)
{
    const QByteArray data = padded(raw, kAccountSize);
    // Temporary: loadFromDisk replaces this login with the folder name when all files are read,
    // and failLoad clears it when one fails.
    name = readText(data, kLoginOffset, kLoginWidth);
    // The password is kept exactly as stored, blanks included.
    password = readText(data, kPasswordOffset, kPasswordWidth, false);
    cash = getLE<qint32>(data, kCashOffset);
    bankGold = getLE<qint32>(data, kBankGoldOffset);
    bank.clear();
    bank.reserve(kBankSlots);
    // The list gets one entry per slot, empty ones included, so that its index stays the slot
    // number.
    for (int k = 0; k < kBankSlots; ++k)
        bank.append(readItem(data, kBankOffset + kSlotSize * k));
}

bool AccountModel::parseCharBin(const QByteArray& raw, AccountCharacter* out) const
{
    if (!out)
        return false;
    // A short file reads as if zeros followed it up to the full size.
    const QByteArray data = padded(raw, kCharSize);
    AccountCharacter& c = *out;
    c.name = readText(data, kNameOffset, kNameWidth);
    c.gold = getLE<qint32>(data, kGoldOffset);
    c.exp = getLE<qint64>(data, kExpOffset);
    c.level = getLE<qint32>(data, kLevelOffset);
    c.defense = getLE<qint32>(data, kDefOffset);
    c.attack = getLE<qint32>(data, kAtkOffset);
    c.strength = getLE<quint16>(data, kStrOffset);
    c.intelligence = getLE<quint16>(data, kIntOffset);
    c.dexterity = getLE<quint16>(data, kDexOffset);
    c.constitution = getLE<quint16>(data, kConOffset);
    c.maxHp = getLE<qint32>(data, kMaxHpOffset);
    c.hp = getLE<qint32>(data, kHpOffset);
    c.learnedSkills = getLE<quint32>(data, kLearnedOffset);
    c.learnedSkillsExtra = getLE<quint32>(data, kLearnedExtraOffset);
    // These bars are kept as raw bytes. After the padding each has its full length, which
    // patchBytes requires when they are written back.
    c.mobSkillBar = data.mid(kMobSkillBarOffset, kMobSkillBarSize);
    c.skillBar = data.mid(kSkillBarOffset, kSkillBarSize);
    c.extraValue = getLE<qint32>(data, kExtraValueOffset);
    // The target may already hold a character, and the slots are appended, so the list must be
    // emptied first.
    c.equip.clear();
    c.equip.reserve(kEquipSlots);
    for (int k = 0; k < kEquipSlots; ++k)
        c.equip.append(readItem(data, kEquipOffset + kSlotSize * k));
    c.inventory.clear();
    c.inventory.reserve(kInventorySlots);
    for (int k = 0; k < kInventorySlots; ++k)
        c.inventory.append(readItem(data, kInventoryOffset + kSlotSize * k));
    return true;
}

// Does nothing on a buffer shorter than the full record, so callers pad it first, as save does.
void AccountModel::serializeAccountBin(QByteArray* data) const
{
    if (!data || data->size() < kAccountSize)
        return;
    // The login always ends up as the folder's name; when it already holds
    // exactly that name its bytes stay as they are.
    patchText(data, kLoginOffset, kLoginWidth, name, false);
    // Compared without trimming, as parseAccountBin read it, so adding or removing a blank counts
    // as a change.
    patchText(data, kPasswordOffset, kPasswordWidth, password, false);
    patchInt32(data, kCashOffset, cash, false);
    patchInt32(data, kBankGoldOffset, bankGold, false);
    // A shorter list leaves the remaining slots of the file as they are, and surplus entries are
    // ignored.
    const int bankSlots = std::min(int(bank.size()), kBankSlots);
    for (int k = 0; k < bankSlots; ++k)
        patchItem(data, kBankOffset + kSlotSize * k, bank.at(k));
}

void AccountModel::serializeCharBin(const AccountCharacter& c, QByteArray* data) const
{
    if (!data || data->size() < kCharSize)
        return;
    // Trimmed like the read in parseCharBin; a name with blanks around it in the file is not
    // rewritten unless it was edited.
    patchText(data, kNameOffset, kNameWidth, c.name, true);
    patchInt32(data, kGoldOffset, c.gold, true);
    // Experience is written as it is, negative values included, whereas a changed gold, level,
    // defence, attack or HP below zero becomes 0.
    if (getLE<qint64>(*data, kExpOffset) != c.exp)
        putLE<qint64>(data, kExpOffset, c.exp);
    patchInt32(data, kLevelOffset, c.level, true);
    patchInt32(data, kDefOffset, c.defense, true);
    patchInt32(data, kAtkOffset, c.attack, true);
    patchInt32(data, kMaxHpOffset, c.maxHp, true);
    patchInt32(data, kHpOffset, c.hp, true);
    patchAttribute(data, kStrOffset, c.strength);
    patchAttribute(data, kIntOffset, c.intelligence);
    patchAttribute(data, kDexOffset, c.dexterity);
    patchAttribute(data, kConOffset, c.constitution);
    // Both words are written without a comparison; an unchanged number gives back the same four
    // bytes.
    putLE<quint32>(data, kLearnedOffset, c.learnedSkills);
    putLE<quint32>(data, kLearnedExtraOffset, c.learnedSkillsExtra);
    patchBytes(data, kMobSkillBarOffset, c.mobSkillBar, kMobSkillBarSize);
    patchBytes(data, kSkillBarOffset, c.skillBar, kSkillBarSize);
    patchInt32(data, kExtraValueOffset, c.extraValue, false);
    const int equipSlots = std::min(int(c.equip.size()), kEquipSlots);
    for (int k = 0; k < equipSlots; ++k)
        patchItem(data, kEquipOffset + kSlotSize * k, c.equip.at(k));
    const int inventorySlots = std::min(int(c.inventory.size()), kInventorySlots);
    for (int k = 0; k < inventorySlots; ++k)
        patchItem(data, kInventoryOffset + kSlotSize * k, c.inventory.at(k));
}

// Returns false so that each failing step of loadFromDisk can report and leave in one statement.
bool AccountModel::failLoad(const QString& text)
{
    // parseAccountBin puts the stored login into name; a load that stops
    // half-way must still leave no account loaded.
    name.clear();
    lastError = text;
    return false;
}
