/*
 * Builds known account files for tests, puts them on disk and reads them back, and compares byte
 * arrays after a change. Each account or character array starts as pseudo-random filler, and the
 * known fields are then written over it at the offsets AccountModel defines. A test can write the
 * files, let the code under test change them, read them again and use the range check to see that
 * no other byte moved. The catalogue files are fixed text and independent of the accounts.
 */
#include "AccountFixture.h"

#include "AccountModel.h"
#include "TestFiles.h"

#include <QtEndian>

namespace AccountFixture {

namespace {

// These helpers store little-endian values in place; the caller must make sure that offset plus
// the value's width fits in the array.
void put32(QByteArray* d, int offset, qint32 v) { qToLittleEndian<qint32>(v, d->data() + offset); }
void putU32(QByteArray* d, int offset, quint32 v) { qToLittleEndian<quint32>(v, d->data() + offset); }
void put16(QByteArray* d, int offset, quint16 v) { qToLittleEndian<quint16>(v, d->data() + offset); }
void put64(QByteArray* d, int offset, qint64 v) { qToLittleEndian<qint64>(v, d->data() + offset); }

AccountItemSlot slot(int id, int ef1 = 0, int v1 = 0)
{
    AccountItemSlot s;
    s.itemId = id;
    s.ef1 = ef1;
    s.v1 = v1;
    return s;
}

QByteArray character(int size, quint32 seed, const QString& name, int face)
{
    QByteArray d = TestFiles::pseudoRandom(size, seed);
    AccountModel::writeText(&d, AccountModel::kNameOffset, AccountModel::kNameWidth, name);
    // The face is the item id of the first equipment slot.
    AccountModel::writeItem(&d, AccountModel::kEquipOffset, slot(face));
    return d;
}

} // namespace

Files balten()
{
    Files f;
    f.account = TestFiles::pseudoRandom(2000, 101);
    AccountModel::writeText(&f.account, AccountModel::kLoginOffset, AccountModel::kLoginWidth, QStringLiteral("BALTEN"));
    AccountModel::writeText(&f.account, AccountModel::kPasswordOffset, AccountModel::kPasswordWidth,
                            QStringLiteral("s3nha "));
    put32(&f.account, AccountModel::kCashOffset, -500);
    put32(&f.account, AccountModel::kBankGoldOffset, 2100000000);
    AccountModel::writeItem(&f.account, AccountModel::kBankOffset + 3 * AccountModel::kSlotSize, slot(1539, 2, 30));
    // Only the two id bytes are set here; the rest of the slot stays filler, unlike slot 3, which
    // goes through writeItem.
    put16(&f.account, AccountModel::kBankOffset + 5 * AccountModel::kSlotSize, 7000);

    QByteArray c0 = character(1904, 201, QStringLiteral("Brasa"), 13);
    put32(&c0, AccountModel::kLevelOffset, 1200);
    put32(&c0, AccountModel::kGoldOffset, 2100000000);
    put64(&c0, AccountModel::kExpOffset, 123456789012LL);
    put16(&c0, AccountModel::kStrOffset, 65535);
    put16(&c0, AccountModel::kIntOffset, 70);
    put16(&c0, AccountModel::kDexOffset, 80);
    put16(&c0, AccountModel::kConOffset, 90);
    put32(&c0, AccountModel::kAtkOffset, 500);
    put32(&c0, AccountModel::kDefOffset, 300);
    put32(&c0, AccountModel::kHpOffset, 900);
    put32(&c0, AccountModel::kMaxHpOffset, 1000);
    AccountModel::writeItem(&c0, AccountModel::kInventoryOffset + 2 * AccountModel::kSlotSize, slot(1539, 2, 30));
    // The bits add up to 0x82000020. The unsigned literal matters for bit 31, which lies outside
    // the positive range of a 32-bit int.
    putU32(&c0, AccountModel::kLearnedOffset, (1u << 5) | (1u << 25) | (1u << 31));
    putU32(&c0, AccountModel::kLearnedExtraOffset, 0xDEADBEEFu);
    c0[AccountModel::kSkillBarOffset] = char(10);
    c0[AccountModel::kSkillBarOffset + 1] = char(0xff);
    c0[AccountModel::kSkillBarOffset + 2] = char(200);
    const char mob[4] = {char(200), char(0xff), 0, 1};
    // The explicit length is needed because the third byte is zero, and replacing four bytes by
    // four keeps every later offset in place.
    c0.replace(AccountModel::kMobSkillBarOffset, 4, QByteArray(mob, 4));

    QByteArray c1 = character(2100, 202, QStringLiteral("Corvo"), 0);
    put32(&c1, AccountModel::kGoldOffset, -7);
    QByteArray c2 = character(1904, 203, QStringLiteral("   "), 21);
    QByteArray c3 = character(1904, 204, QStringLiteral("Ipe"), 31);
    put32(&c3, AccountModel::kLevelOffset, 5);
    f.chars = {c0, c1, c2, c3};
    return f;
}

QString dir(const QString& root, const QString& name)
{
    return AccountModel::accountPath(root, name);
}

bool write(const QString& root, const Files& files, const QString& folderName)
{
    // The key comes from the upper-cased name but the folder keeps its own case: "balten" goes to
    // root/B/balten.
    const QString d = root + QLatin1Char('/') + AccountModel::firstKey(folderName.toUpper()) + QLatin1Char('/') + folderName;
    bool ok = TestFiles::write(d + QStringLiteral("/Account.bin"), files.account);
    // The list index becomes the file name. After the first failure && skips the remaining writes,
    // and files already written stay.
    for (int i = 0; i < files.chars.size(); ++i)
        ok = ok && TestFiles::write(d + QStringLiteral("/Chars/%1.bin").arg(i), files.chars.at(i));
    return ok;
}

Files read(const QString& accountDir)
{
    Files f;
    f.account = TestFiles::read(accountDir + QStringLiteral("/Account.bin"));
    for (int i = 0; i < 4; ++i)
        f.chars.append(TestFiles::read(accountDir + QStringLiteral("/Chars/%1.bin").arg(i)));
    return f;
}

bool writeCatalogues(const QString& folder)
{
    const QByteArray header = "#define EF_NONE 0\n#define EF_DAMAGE 2\n#define EF_AC 3\n#define EF_ATTSPEED 26\n";
    const QByteArray items = "13,Escudo,1.0,1,0,0,0,0,0\n"
                             "1539,Lanca_Azul,1.0,1,0,0,0,0,0\n"
                             "5009,Livro_da_Furia,1.0,1,0,0,0,0,0\n"
                             "6501,Alem,1.0,1,0,0,0,0,0\n";
    QByteArray skills;
    // Gives 103 lines, from "0,x,Nome_0" to "102,x,Nome_102".
    for (int id = 0; id <= 102; ++id)
        skills += QByteArray::number(id) + ",x,Nome_" + QByteArray::number(id) + '\n';
    return TestFiles::write(folder + QStringLiteral("/ItemEffect.h"), header)
           && TestFiles::write(folder + QStringLiteral("/ItemList.csv"), items)
           && TestFiles::write(folder + QStringLiteral("/skilldata.csv"), skills);
}

QList<int> differences(const QByteArray& a, const QByteArray& b)
{
    QList<int> out;
    const int n = int(std::max(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        // The size tests come first so that at() stays in range; offsets past the shorter array
        // count as different. "abc" against "abXd" gives 2 and 3.
        if (i >= a.size() || i >= b.size() || a.at(i) != b.at(i))
            out.append(i);
    }
    return out;
}

bool onlyWithin(const QByteArray& before, const QByteArray& after, const QList<QPair<int, int>>& ranges)
{
    // Arrays of different length fail at once, even when the extra bytes would lie inside a range.
    if (before.size() != after.size())
        return false;
    for (int i : differences(before, after)) {
        bool inside = false;
        for (const auto& r : ranges)
            inside = inside || (i >= r.first && i < r.second);
        // With the range 4 to 8, a difference at 7 passes and one at 8 fails. With no ranges, only
        // identical arrays pass.
        if (!inside)
            return false;
    }
    return true;
}

} // namespace AccountFixture
