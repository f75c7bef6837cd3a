/*
 * Builds a demo account tree by walking account indexes: each index yields a login, an account
 * record and four character records, written to disk one at a time. Records start as zero-filled
 * buffers of the AccountModel sizes and are filled at its offsets, so bytes not set here stay
 * zero. One random generator is passed by reference through all the builders, so adding, removing
 * or reordering a draw changes all values drawn after it. A shell script that creates further
 * accounts is written last.
 */
#include "DemoRelease.h"

#include "AccountModel.h"

#include <QStringList>
#include <QtEndian>

// Synthetic player accounts in the game's layout:
// DataServer/account/BUCKET/NAME/Account.bin and Chars/0.bin .. 3.bin.
// Every value is invented; the same options always give the same files.

namespace {

// Small deterministic generator, so demo runs can be compared.
class DemoRandom
{
public:
    // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit DemoRandom(quint32 seed) : x(seed ? seed : 1) {}
    quint32 next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // Both ends are included and one draw is used: range(0, 2) takes next() % 3 and gives 0, 1 or
    // 2. hi must not be below lo; hi == lo - 1 would divide by zero.
    int range(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); }

private:
    quint32 x;
};

// Writes little-endian whatever the host's byte order. There is no bounds check here or in the 16
// and 64 bit versions: the caller's buffer must already reach past the field.
void put32(QByteArray* data, int offset, qint32 v)
{
    qToLittleEndian<qint32>(v, data->data() + offset);
}

void put16(QByteArray* data, int offset, quint16 v)
{
    qToLittleEndian<quint16>(v, data->data() + offset);
}

void put64(QByteArray* data, int offset, qint64 v)
{
    qToLittleEndian<qint64>(v, data->data() + offset);
}

// The two effect pairs are drawn independently, the first in about one item of three and the
// second in one of five, so the second can be set without the first. An item uses three to seven
// draws.
AccountItemSlot demoItem(DemoRandom& r)
{
    AccountItemSlot s;
    s.itemId = r.range(1, 6500);
    if (r.range(0, 2) == 0) {
        s.ef1 = r.range(1, 80);
        s.v1 = r.range(1, 60);
    }
    if (r.range(0, 4) == 0) {
        s.ef2 = r.range(1, 80);
        s.v2 = r.range(1, 60);
    }
    return s;
}

// One stem per initial letter, a to z, so successive logins spread over the letter buckets.
const QStringList& loginStems()
{
    static const QStringList stems = {
        QStringLiteral("aldair"), QStringLiteral("bruna"), QStringLiteral("caio"), QStringLiteral("dandara"),
        QStringLiteral("enzo"), QStringLiteral("fabiola"), QStringLiteral("gael"), QStringLiteral("helena"),
        QStringLiteral("iara"), QStringLiteral("jonas"), QStringLiteral("kaua"), QStringLiteral("luna"),
        QStringLiteral("mauro"), QStringLiteral("nadia"), QStringLiteral("otavio"), QStringLiteral("paloma"),
        QStringLiteral("quirino"), QStringLiteral("rute"), QStringLiteral("saulo"), QStringLiteral("tainara"),
        QStringLiteral("ubiratan"), QStringLiteral("vanda"), QStringLiteral("wesley"), QStringLiteral("xuxa"),
        QStringLiteral("yara"), QStringLiteral("zeno")};
    return stems;
}

const QStringList& heroNames()
{
    static const QStringList names = {
        QStringLiteral("Brasa"), QStringLiteral("Corvo"), QStringLiteral("Garoa"), QStringLiteral("Ipe"),
        QStringLiteral("Jaguar"), QStringLiteral("Lampiao"), QStringLiteral("Mandacaru"), QStringLiteral("Novena"),
        QStringLiteral("Pororoca"), QStringLiteral("Sereno"), QStringLiteral("Tupa"), QStringLiteral("Vendaval")};
    return names;
}

QString demoLogin(int index)
{
    // A few logins start with a digit and land in the "etc" bucket.
    if (index % 17 == 16)
        return QStringLiteral("%1jogador%2").arg(index % 10).arg(index + 1);
    // The stem repeats after 26 logins, but the number keeps them unique: index 0 gives aldair1
    // and index 26 gives aldair27. Index 16 has already left above as 6jogador17.
    const QStringList& stems = loginStems();
    return QStringLiteral("%1%2").arg(stems.at(index % stems.size())).arg(index + 1);
}

QByteArray demoAccountBin(const QString& login, int index, DemoRandom& r)
{
    QByteArray data(AccountModel::kAccountSize, '\0');
    AccountModel::writeText(&data, AccountModel::kLoginOffset, AccountModel::kLoginWidth, login.toUpper());
    AccountModel::writeText(&data, AccountModel::kPasswordOffset, AccountModel::kPasswordWidth,
                            QStringLiteral("demo%1x%2").arg(index + 1).arg(r.range(100, 999)));
    put32(&data, AccountModel::kCashOffset, r.range(0, 50) * 100);
    put32(&data, AccountModel::kBankGoldOffset, r.range(0, 20000000));
    const int stored = r.range(0, 12);
    // Slots are drawn with repeats and a later item overwrites an earlier one, so stored is an
    // upper limit on the items kept.
    for (int k = 0; k < stored; ++k)
        AccountModel::writeItem(&data, AccountModel::kBankOffset + AccountModel::kSlotSize * r.range(0, 127),
                                demoItem(r));
    return data;
}

QByteArray demoCharBin(int index, int slot, DemoRandom& r)
{
    QByteArray data(AccountModel::kCharSize, '\0');
    const QStringList& names = heroNames();
    // Steps of four keep the names within an account different: index 0 uses Brasa1 to Ipe1, index
    // 1 starts at Jaguar2, and index 3 is back at Brasa4.
    const QString name = QStringLiteral("%1%2").arg(names.at((index * 4 + slot) % names.size())).arg(index + 1);
    AccountModel::writeText(&data, AccountModel::kNameOffset, AccountModel::kNameWidth, name.left(15));

    const int level = r.range(1, 399);
    put32(&data, AccountModel::kGoldOffset, r.range(0, 2000000));
    // Level 100 gives 9,000,000 to 11,000,000. The cast makes the whole product 64 bit.
    put64(&data, AccountModel::kExpOffset, qint64(level) * level * r.range(900, 1100));
    // The level is stored in two places, which must agree.
    put32(&data, AccountModel::kLevelCopyOffset, level);
    put32(&data, AccountModel::kLevelOffset, level);
    put32(&data, AccountModel::kDefOffset, 10 + level * 3);
    put32(&data, AccountModel::kAtkOffset, 20 + level * 4);
    // At level 399 the highest value is 5 + 798 = 803, well within 16 bits.
    put16(&data, AccountModel::kStrOffset, quint16(5 + r.range(0, level * 2)));
    put16(&data, AccountModel::kIntOffset, quint16(5 + r.range(0, level * 2)));
    put16(&data, AccountModel::kDexOffset, quint16(5 + r.range(0, level * 2)));
    put16(&data, AccountModel::kConOffset, quint16(5 + r.range(0, level * 2)));
    const int maxHp = 80 + level * 25;
    put32(&data, AccountModel::kMaxHpOffset, maxHp);
    // Between half and full health, never zero: level 100 has a maximum of 2580 and so at least
    // 1290.
    put32(&data, AccountModel::kHpOffset, r.range(maxHp / 2, maxHp));

    // Equipment: the face item in slot 0, then a few worn pieces.
    AccountItemSlot face;
    face.itemId = r.range(1, 40);
    AccountModel::writeItem(&data, AccountModel::kEquipOffset, face);
    // Starts at 1 to leave the face in place; each other slot is filled about one time in three.
    for (int k = 1; k < AccountModel::kEquipSlots; ++k) {
        if (r.range(0, 2) == 0)
            AccountModel::writeItem(&data, AccountModel::kEquipOffset + AccountModel::kSlotSize * k, demoItem(r));
    }
    const int carried = r.range(0, 10);
    for (int k = 0; k < carried; ++k)
        AccountModel::writeItem(&data, AccountModel::kInventoryOffset + AccountModel::kSlotSize * r.range(0, 63),
                                demoItem(r));

    // The mask keeps the low 24 bits, so the signed value is never negative.
    put32(&data, AccountModel::kLearnedOffset, qint32(r.next() & 0x00ffffffu));
    // The replacement is as long as the range it replaces; another length would shift every field
    // behind it.
    data.replace(AccountModel::kMobSkillBarOffset, AccountModel::kMobSkillBarSize,
                 QByteArray(AccountModel::kMobSkillBarSize, '\xff'));
    QByteArray bar(AccountModel::kSkillBarSize, '\xff');
    // Only the first four entries get a value from 0 to 95; the rest stay 0xff.
    for (int k = 0; k < 4; ++k)
        bar[k] = char(r.range(0, 95));
    data.replace(AccountModel::kSkillBarOffset, AccountModel::kSkillBarSize, bar);
    return data;
}

// Stand-in for the server's account tool, for a machine without the real
// one: "accountcreater USER PASSWORD" run in the DataServer folder makes
// account/BUCKET/USER with an Account.bin holding the login and the password
// and four empty character files, in the layout the account model reads.
QByteArray demoAccountCreaterScript()
{
    // The @...@ marks are filled in below from AccountModel, so the script follows its layout.
    // LC_ALL=C makes lengths count bytes and A-Z mean ASCII letters only. The user "ana" goes to
    // account/A/ANA, "9ana" to account/etc/9ANA. conv=notrunc lets dd write inside the zeroed file
    // without cutting it off after the text.
    QByteArray body =
        "# Demo stand-in for accountcreater: accountcreater USUARIO SENHA, in the DataServer folder.\n"
        "export LC_ALL=C\n"
        "if [ $# -ne 2 ]; then echo 'uso: accountcreater USUARIO SENHA' >&2; exit 2; fi\n"
        "user=$1\n"
        "pass=$2\n"
        "case \"$user\" in ''|*[!A-Za-z0-9]*) echo \"Usuario invalido: $user\" >&2; exit 1;; esac\n"
        "if [ ${#user} -gt @NAMEMAX@ ]; then echo \"Usuario com mais de @NAMEMAX@ letras\" >&2; exit 1; fi\n"
        "if [ -z \"$pass\" ] || [ ${#pass} -gt @PASSMAX@ ]; then echo 'Senha vazia ou longa demais' >&2; exit 1; fi\n"
        "name=${user^^}\n"
        "case \"${name:0:1}\" in [A-Z]) bucket=${name:0:1};; *) bucket=etc;; esac\n"
        "dir=account/$bucket/$name\n"
        "if [ -e \"$dir/Account.bin\" ]; then echo \"Conta $name ja existe.\" >&2; exit 1; fi\n"
        "mkdir -p \"$dir/Chars\" || exit 1\n"
        "put() { printf '%s' \"$2\" | dd of=\"$1\" bs=1 seek=\"$3\" conv=notrunc status=none; }\n"
        "head -c @ACCOUNTSIZE@ /dev/zero > \"$dir/Account.bin\" || exit 1\n"
        "put \"$dir/Account.bin\" \"$name\" @LOGIN@ || exit 1\n"
        "put \"$dir/Account.bin\" \"$pass\" @PASSWORD@ || exit 1\n"
        "for i in 0 1 2 3; do head -c @CHARSIZE@ /dev/zero > \"$dir/Chars/$i.bin\" || exit 1; done\n"
        "echo \"Conta $name criada.\"\n";
    // One byte less than the field, so a zero byte always follows the longest text. Both uses of
    // the mark are replaced.
    body.replace("@NAMEMAX@", QByteArray::number(AccountModel::kLoginWidth - 1));
    body.replace("@PASSMAX@", QByteArray::number(AccountModel::kPasswordWidth - 1));
    body.replace("@ACCOUNTSIZE@", QByteArray::number(AccountModel::kAccountSize));
    body.replace("@LOGIN@", QByteArray::number(AccountModel::kLoginOffset));
    body.replace("@PASSWORD@", QByteArray::number(AccountModel::kPasswordOffset));
    body.replace("@CHARSIZE@", QByteArray::number(AccountModel::kCharSize));
    return body;
}

} // namespace

// Stops at the first failed write and leaves the files already written in place. With no accounts
// asked for, the script is still written.
bool writeDemoAccounts(const DemoOptions& options, QString* error)
{
    const QString root = options.root + QStringLiteral("/DataServer/account");
    // The seed is fixed and accounts are built in index order, so raising the count adds accounts
    // without changing the earlier ones.
    DemoRandom r(20240601u);
    for (int i = 0; i < options.accounts; ++i) {
        const QString login = demoLogin(i);
        const QString dir = AccountModel::accountPath(root, login);
        if (!demoWriteFile(dir + QStringLiteral("/Account.bin"), demoAccountBin(login, i, r), error))
            return false;
        for (int slot = 0; slot < 4; ++slot) {
            if (!demoWriteFile(dir + QStringLiteral("/Chars/%1.bin").arg(slot), demoCharBin(i, slot, r), error))
                return false;
        }
    }
    return demoWriteScript(options.root + QStringLiteral("/DataServer/accountcreater"), demoAccountCreaterScript(), error);
}
