/*
 * Checks AccountModel against real files: a test writes an account folder with pseudo-random
 * bytes, loads it through a model, changes some fields, saves, and compares the raw bytes on disk
 * with what it wrote. Because the filler is random, a byte the model had no reason to touch shows
 * up as a difference. The fixture shares just three things between its slots, a temporary
 * directory and two paths in it, which init() renews before a test or data row and cleanup()
 * drops. Offsets in the expectations are written as plain numbers, so a shift in the model's
 * layout makes them fail. Further tests cover folder listing, path rules, backups, and saves that
 * must leave the old files in place when they fail.
 */
#include "AccountModel.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// The array gets its four bytes first because qToLittleEndian writes straight into the buffer and
// does not grow it. 777 is 0x0309 and gives 09 03 00 00.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// The parameter is unsigned so that 65535 can be given as such. 6500 is 0x1964 and gives 64 19.
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

// Eight-byte form, used for the experience value; -1 gives eight ff bytes.
QByteArray le64(qint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<qint64>(v, b.data());
    return b;
}

// A field of width w: the bytes, then zeros up to w.
QByteArray field(const QByteArray& bytes, int width)
{
    // Cutting to the width first keeps the padding count on the next line from going negative.
    // Zeros inside the input are kept, so a 15-byte value with a terminator in the middle gains
    // one zero in a 16-byte field.
    QByteArray b = bytes.left(width);
    b.append(QByteArray(width - b.size(), '\0'));
    return b;
}

// Overwrites bytes in place. The range has to lie inside the data, because bytes reaching past the
// end would lengthen the array and change the file size that a test is about to check.
void place(QByteArray* data, int offset, const QByteArray& bytes)
{
    data->replace(offset, bytes.size(), bytes);
}

// Account.bin with random bytes everywhere, a login that already matches the
// folder and a password with blanks; bytes after each terminator stay random.
QByteArray randomAccount(const QString& login, int size = AccountModel::kAccountSize, quint32 seed = 7)
{
    QByteArray a = TestFiles::pseudoRandom(size, seed);
    // The terminator has to be appended by hand: the bytes behind it are random and would
    // otherwise be read as part of the login.
    const QByteArray l = login.toLatin1() + '\0';
    place(&a, AccountModel::kLoginOffset, l);
    // The literal spells out its own terminator, and QByteArrayLiteral counts it, so 12 bytes are
    // placed. The other 24 bytes of the 36-byte password field keep their random content.
    place(&a, AccountModel::kPasswordOffset, QByteArrayLiteral("  s3nha x  \0"));
    return a;
}

// Nothing readable is planted here, so the name, numbers and item slots decode to whatever the
// bytes happen to give. A load and save must still return them unchanged.
QByteArray randomChar(int size = AccountModel::kCharSize, quint32 seed = 11)
{
    return TestFiles::pseudoRandom(size, seed);
}

// One account folder in the game's layout: root/<relative>/Account.bin and
// root/<relative>/Chars/0..3.bin.
struct AccountFiles
{
    // Whole file content, which may be longer than the part the model decodes.
    QByteArray account;
    // The index in the list is the number in the file name: entry 2 is Chars/2.bin.
    QList<QByteArray> chars;
};

// Sizes are chosen around the model's own: 2000 is 192 bytes more than an account of 1808, while
// 2100 and 3000 exceed a character of 1904. That puts tails behind the known layout. The seeds
// differ so that two character files written in each other's place can be noticed.
AccountFiles randomFiles(const QString& login)
{
    AccountFiles f;
    f.account = randomAccount(login, 2000);
    f.chars = {randomChar(1904, 21), randomChar(2100, 22), randomChar(1904, 23), randomChar(3000, 24)};
    return f;
}

// Relies on TestFiles::write making missing folders, since the callers do not create the directory
// first. The first failure makes the result false and the remaining files are not attempted.
bool writeFiles(const QString& dir, const AccountFiles& f)
{
    bool ok = TestFiles::write(dir + QStringLiteral("/Account.bin"), f.account);
    for (int i = 0; i < f.chars.size(); ++i)
        ok = ok && TestFiles::write(dir + QStringLiteral("/Chars/%1.bin").arg(i), f.chars.at(i));
    return ok;
}

// The list gets four entries whatever the reads return, so an index stays equal to the file
// number. Tests that have turned one of these files into a folder leave that entry out of their
// comparison.
AccountFiles readFiles(const QString& dir)
{
    AccountFiles f;
    f.account = TestFiles::read(dir + QStringLiteral("/Account.bin"));
    for (int i = 0; i < 4; ++i)
        f.chars.append(TestFiles::read(dir + QStringLiteral("/Chars/%1.bin").arg(i)));
    return f;
}

// Every byte outside [offset, offset + width) is the same.
bool sameOutside(const QByteArray& before, const QByteArray& after, int offset, int width)
{
    // Without the size check, two arrays that both end inside the window would count as equal:
    // with offset 16 and width 16, sizes 20 and 18 have the same first 16 bytes and nothing from
    // 32 on.
    if (before.size() != after.size())
        return false;
    return before.left(offset) == after.left(offset) && before.mid(offset + width) == after.mid(offset + width);
}

// Returns bare folder names in name order. Plain files with a matching name are filtered out, and
// a directory that does not exist gives an empty list.
QStringList backupFolders(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("backup_*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Named access to the decoded character fields, for the table tests.
QVariant charField(const AccountCharacter& c, const QString& f)
{
    if (f == QLatin1String("name")) return c.name;
    if (f == QLatin1String("gold")) return c.gold;
    if (f == QLatin1String("exp")) return c.exp;
    if (f == QLatin1String("level")) return c.level;
    if (f == QLatin1String("defense")) return c.defense;
    if (f == QLatin1String("attack")) return c.attack;
    if (f == QLatin1String("strength")) return c.strength;
    if (f == QLatin1String("intelligence")) return c.intelligence;
    if (f == QLatin1String("dexterity")) return c.dexterity;
    if (f == QLatin1String("constitution")) return c.constitution;
    if (f == QLatin1String("maxHp")) return c.maxHp;
    if (f == QLatin1String("hp")) return c.hp;
    if (f == QLatin1String("learnedSkills")) return c.learnedSkills;
    if (f == QLatin1String("learnedSkillsExtra")) return c.learnedSkillsExtra;
    if (f == QLatin1String("mobSkillBar")) return c.mobSkillBar;
    if (f == QLatin1String("skillBar")) return c.skillBar;
    if (f == QLatin1String("extraValue")) return c.extraValue;
    // An unknown field name yields an invalid QVariant, so a mistyped row fails its comparison
    // with the expected value instead of passing unnoticed.
    return QVariant();
}

// Counterpart of charField(); a new field needs a branch in both. The numbers go in unclamped, so
// -1 or 70000 reaches the model and the write rules are tested there. The two skill values use
// toUInt because 0xdeadbeef does not fit a signed int.
void setCharField(AccountCharacter* c, const QString& f, const QVariant& v)
{
    if (f == QLatin1String("name")) c->name = v.toString();
    else if (f == QLatin1String("gold")) c->gold = v.toInt();
    else if (f == QLatin1String("exp")) c->exp = v.toLongLong();
    else if (f == QLatin1String("level")) c->level = v.toInt();
    else if (f == QLatin1String("defense")) c->defense = v.toInt();
    else if (f == QLatin1String("attack")) c->attack = v.toInt();
    else if (f == QLatin1String("strength")) c->strength = v.toInt();
    else if (f == QLatin1String("intelligence")) c->intelligence = v.toInt();
    else if (f == QLatin1String("dexterity")) c->dexterity = v.toInt();
    else if (f == QLatin1String("constitution")) c->constitution = v.toInt();
    else if (f == QLatin1String("maxHp")) c->maxHp = v.toInt();
    else if (f == QLatin1String("hp")) c->hp = v.toInt();
    else if (f == QLatin1String("learnedSkills")) c->learnedSkills = v.toUInt();
    else if (f == QLatin1String("learnedSkillsExtra")) c->learnedSkillsExtra = v.toUInt();
    else if (f == QLatin1String("mobSkillBar")) c->mobSkillBar = v.toByteArray();
    else if (f == QLatin1String("skillBar")) c->skillBar = v.toByteArray();
    else if (f == QLatin1String("extraValue")) c->extraValue = v.toInt();
}

// The arguments follow the order on disk: two bytes of item id, then effect and value three times.
// They are plain ints, wider than what is stored, so a test can pass 300 or -1 and see what a save
// makes of it.
AccountItemSlot slotOf(int id, int e1, int v1, int e2, int v2, int e3, int v3)
{
    AccountItemSlot s;
    s.itemId = id;
    s.ef1 = e1;
    s.v1 = v1;
    s.ef2 = e2;
    s.v2 = v2;
    s.ef3 = e3;
    s.v3 = v3;
    return s;
}

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data supplies the rows for the
// slot it is named after. One object serves the whole run, so models are created inside the tests
// and the paths are set again by init().
class TestAccountModel : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture through init() and cleanup(). It is a pointer so that each run can get
    // a new directory.
    QTemporaryDir* tmp = nullptr;
    // A path and nothing more: init() does not create the folder. saveWithoutAccount() depends on
    // that when it checks that root still does not exist.
    QString root;
    QString baltenDir;

    // A fresh root with the account BALTEN (random bytes, longer files).
    AccountFiles prepareBalten()
    {
        // The returned copy is the reference for later comparisons, since the files on disk change
        // with a save.
        const AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        // QVERIFY leaves with a plain return and so cannot be used in a function that returns a
        // value. qFatal ends the run instead, as no later check would mean anything without the
        // files.
        if (!writeFiles(baltenDir, f))
            qFatal("fixture not written");
        return f;
    }

private Q_SLOTS:
    void init()
    {
        tmp = new QTemporaryDir();
        // If this fails, Qt Test does not run the test function, so nothing gets written to a path
        // built from an invalid directory.
        QVERIFY(tmp->isValid());
        root = tmp->path() + QStringLiteral("/account");
        baltenDir = root + QStringLiteral("/B/BALTEN");
    }

    void cleanup()
    {
        // Deleting the object also removes the directory and what the test left in it. Qt Test
        // calls cleanup() after a failed test too.
        delete tmp;
        tmp = nullptr;
    }

    // ---- folder layout --------------------------------------------------

    void bucketRule_data()
    {
        // Rows of a name as typed and the path expected below the root. The name is trimmed and
        // upper-cased, and its first letter then names the bucket; a name that does not start with
        // a letter goes to etc.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("relative");
        QTest::newRow("blanks around") << QStringLiteral(" balten ") << QStringLiteral("B/BALTEN");
        QTest::newRow("digit") << QStringLiteral("1abc") << QStringLiteral("etc/1ABC");
        QTest::newRow("accented letter") << QStringLiteral("élan") << QStringLiteral("É/ÉLAN");
        QTest::newRow("underscore") << QStringLiteral("_x") << QStringLiteral("etc/_X");
        QTest::newRow("lower z") << QStringLiteral("zoe") << QStringLiteral("Z/ZOE");
        QTest::newRow("greek") << QStringLiteral("ωmega") << QStringLiteral("Ω/ΩMEGA");
        // Upper-casing turns the one letter into two, so the bucket has to be taken from the
        // finished name: SSETA gives S.
        QTest::newRow("sharp s upper-cases in full") << QStringLiteral("ßeta") << QStringLiteral("S/SSETA");
        // The first character takes two UTF-16 units, and half a pair is not a letter by itself,
        // so the expected bucket is etc although the character as a whole is one.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9D\x90\x80x") << QString::fromUtf8("etc/\xF0\x9D\x90\x80X");
        // Being outside ASCII is not enough for a bucket of its own: a currency sign is not a
        // letter.
        QTest::newRow("symbol above 127") << QStringLiteral("€uro") << QStringLiteral("etc/€URO");
        // An empty name gives the bare bucket with a trailing slash, not an error. Refusing such
        // names is left to load(), as namesThatLeaveTheRootAreRefused() shows.
        QTest::newRow("empty") << QString() << QStringLiteral("etc/");
    }

    void bucketRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, relative);
        // accountPath() gets the raw name and must normalise it itself.
        QCOMPARE(AccountModel::accountPath(QStringLiteral("/r"), name), QStringLiteral("/r/") + relative);
        // firstKey() gets the name already normalised. The section call keeps what stands before
        // the first slash, so B/BALTEN gives B and etc/ gives etc.
        QCOMPARE(AccountModel::firstKey(AccountModel::normalizedName(name)), relative.section(QLatin1Char('/'), 0, 0));
    }

    void listAccountsFoldersAndFilter()
    {
        // One login serves for all these files: the listed names come from the folders, not from
        // the content of Account.bin.
        const QByteArray acc = randomAccount(QStringLiteral("X"));
        QVERIFY(TestFiles::write(root + QStringLiteral("/B/BALTEN/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/x/balten/Account.bin"), acc));  // same name, other bucket
        QVERIFY(TestFiles::write(root + QStringLiteral("/C/carla/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/etc/1ABC/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/D/NOFILE/Chars/0.bin"), acc));        // no Account.bin
        QVERIFY(QDir().mkpath(root + QStringLiteral("/E/EDU/Account.bin")));                  // a folder, not a file
        QVERIFY(TestFiles::write(root + QStringLiteral("/.hidden/HID/Account.bin"), acc));     // hidden bucket
        QVERIFY(TestFiles::write(root + QStringLiteral("/B/.SECRET/Account.bin"), acc));       // hidden account
        QVERIFY(TestFiles::write(root + QStringLiteral("/README"), "not a bucket"));

        AccountModel m;
        // Asked before setAccountRoot(), so the model must cope with an empty root here.
        QVERIFY(m.listAccounts(QString()).isEmpty());  // no root yet
        m.setAccountRoot(root);
        // Names come back upper-cased, without duplicates and sorted, with digits ahead of
        // letters. BALTEN stands in two buckets but is listed once.
        QCOMPARE(m.listAccounts(QString()), QStringList({"1ABC", "BALTEN", "CARLA"}));
        QCOMPARE(m.listAccounts(QStringLiteral("alt")), QStringList({"BALTEN"}));
        QCOMPARE(m.listAccounts(QStringLiteral("ALT")), QStringList({"BALTEN"}));
        // The filter is trimmed, ignores case and may match in the middle: arl is found in CARLA.
        QCOMPARE(m.listAccounts(QStringLiteral("  arl ")), QStringList({"CARLA"}));
        QVERIFY(m.listAccounts(QStringLiteral("zzz")).isEmpty());
    }

    void listAccountsFollowsLinksAndLeavesOddEntries()
    {
        const QByteArray acc = randomAccount(QStringLiteral("X"));
        const QString outside = tmp->path() + QStringLiteral("/outside");
        QVERIFY(TestFiles::write(outside + QStringLiteral("/bucket/LINKED/Account.bin"), acc));
        QVERIFY(TestFiles::write(outside + QStringLiteral("/account/FAR/Account.bin"), acc));
        QVERIFY(TestFiles::write(outside + QStringLiteral("/Account.bin"), acc));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
        QVERIFY(QDir().mkpath(root));
        // Makes the parent folder first, since a link cannot be created in a missing one. The
        // target need not exist, which is how the dangling links below are made.
        auto link = [](const QString& target, const QString& at) {
            return QDir().mkpath(QFileInfo(at).path()) && QFile::link(target, at);
        };
        // Links to folders and files count as what they point to.
        QVERIFY(link(outside + QStringLiteral("/bucket"), root + QStringLiteral("/L")));
        QVERIFY(link(outside + QStringLiteral("/account/FAR"), root + QStringLiteral("/F/FAR")));
        QVERIFY(link(outside + QStringLiteral("/Account.bin"), root + QStringLiteral("/S/SYMFILE/Account.bin")));
        // A link that leads nowhere is not an account file, so DANGLING must stay out of the list;
        // the same holds for TOFOLDER, whose link ends at a folder.
        QVERIFY(link(outside + QStringLiteral("/gone"), root + QStringLiteral("/S/DANGLING/Account.bin")));
        QVERIFY(link(outside + QStringLiteral("/folder"), root + QStringLiteral("/S/TOFOLDER/Account.bin")));
        QVERIFY(link(outside + QStringLiteral("/gone"), root + QStringLiteral("/GONE")));
        // Files where folders belong, a folder without Account.bin, a FIFO.
        QVERIFY(TestFiles::write(root + QStringLiteral("/B/PLAIN"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/B/EMPTYDIR/Chars/0.bin"), acc));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/P/PIPE")));
        // A FIFO exists but is not a regular file. Opening one for reading waits for a writer, so
        // a listing that tried to open this Account.bin could hang instead of leaving PIPE out.
        QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/P/PIPE/Account.bin")).constData(), 0600), 0);
        // Names that differ only in case are one account; other letters are
        // upper-cased too.
        QVERIFY(TestFiles::write(root + QStringLiteral("/A/Ana/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/A/ANA/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/a/ana/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QString::fromUtf8("/J/jo\xc3\xa3o/Account.bin"), acc));
        QVERIFY(TestFiles::write(root + QStringLiteral("/Z/zed/Account.bin"), acc));

        // Sorted as the model returns them. FAR, LINKED and SYMFILE are reached through links, and
        // ANA stands for three folders.
        const QStringList expected = {QStringLiteral("ANA"), QStringLiteral("FAR"), QString::fromUtf8("JO\xc3\x83O"),
                                      QStringLiteral("LINKED"), QStringLiteral("SYMFILE"), QStringLiteral("ZED")};
        AccountModel m;
        m.setAccountRoot(root);
        QCOMPARE(m.listAccounts(QString()), expected);
        QCOMPARE(m.listAccounts(QStringLiteral("an")), QStringList({QStringLiteral("ANA")}));
        // The filter is a lower-case accented letter and the listed name holds the upper-case one,
        // so ignoring case must work beyond ASCII.
        QCOMPARE(m.listAccounts(QString::fromUtf8("\xc3\xa3")), QStringList({QString::fromUtf8("JO\xc3\x83O")}));
        // Read ahead, the list is the same.
        AccountModel::listAccountsAhead(root);
        QCOMPARE(m.listAccounts(QString()), expected);
        // A root that is a file lists nothing.
        QVERIFY(TestFiles::write(tmp->path() + QStringLiteral("/plainfile"), acc));
        m.setAccountRoot(tmp->path() + QStringLiteral("/plainfile"));
        QVERIFY(m.listAccounts(QString()).isEmpty());
    }

    void listedLowerCaseFolderIsNotFoundOnLoad()
    {
        // Listing upper-cases whatever folder it finds, while load() builds the path B/BALTEN and
        // looks nowhere else. The test needs a file system that tells upper and lower case apart.
        AccountFiles f = randomFiles(QStringLiteral("balten"));
        QVERIFY(writeFiles(root + QStringLiteral("/b/balten"), f));
        AccountModel m;
        m.setAccountRoot(root);
        QCOMPARE(m.listAccounts(QString()), QStringList({"BALTEN"}));
        QVERIFY(!m.load(QStringLiteral("BALTEN")));
        QCOMPARE(m.lastError, QStringLiteral("Conta não encontrada: %1").arg(root + QStringLiteral("/B/BALTEN")));
        // An empty name is how the model shows that no account is loaded, and save() refuses to
        // work in that state.
        QVERIFY(m.name.isEmpty());
    }

    void emptyRootListsAndSavesNothing()
    {
        // An account right in the working folder must not be reached.
        const QString cwd = tmp->path() + QStringLiteral("/cwd");
        QVERIFY(writeFiles(cwd + QStringLiteral("/B/BALTEN"), randomFiles(QStringLiteral("BALTEN"))));
        const AccountFiles before = readFiles(cwd + QStringLiteral("/B/BALTEN"));
        const QString oldCwd = QDir::currentPath();
        // A relative path built from an empty root would resolve against the working folder, where
        // a valid account now lies. The old folder is kept because this setting belongs to the
        // whole process and must be restored for later tests.
        QVERIFY(QDir::setCurrent(cwd));

        AccountModel m;
        m.setAccountRoot(QString());
        QVERIFY(m.accountRoot.isEmpty());
        QVERIFY(m.listAccounts(QString()).isEmpty());
        QVERIFY(!m.load(QStringLiteral("balten")));
        QVERIFY(m.name.isEmpty());

        // A model filled by hand still saves nothing without a root.
        m.name = QStringLiteral("BALTEN");
        // Name and buffer are both in order, so the missing root is what remains to stop the save.
        m.accountBytes = QByteArray(AccountModel::kAccountSize, '\0');
        QString error;
        QVERIFY(!m.save(&error, true));
        QVERIFY(!error.isEmpty());
        QCOMPARE(error, m.lastError);
        // A root of blanks counts as empty, and save() must then refuse in the same way, here
        // without an error string to fill.
        m.setAccountRoot(QStringLiteral("   "));
        QVERIFY(m.accountRoot.isEmpty());
        QVERIFY(!m.save(nullptr, false));

        QVERIFY(QDir::setCurrent(oldCwd));
        const AccountFiles after = readFiles(cwd + QStringLiteral("/B/BALTEN"));
        QCOMPARE(after.account, before.account);
        QCOMPARE(after.chars, before.chars);
        QVERIFY(backupFolders(cwd + QStringLiteral("/B/BALTEN")).isEmpty());
    }

    void namesThatLeaveTheRootAreRefused()
    {
        // root/etc/../../OUTSIDE would be tmp/OUTSIDE.
        QVERIFY(writeFiles(tmp->path() + QStringLiteral("/OUTSIDE"), randomFiles(QStringLiteral("OUTSIDE"))));
        AccountModel m;
        m.setAccountRoot(root);
        // The account in OUTSIDE is complete, so a load that followed the dots would succeed. The
        // refusal therefore has to come from the name itself.
        QVERIFY(!m.load(QStringLiteral("../../outside")));
        QVERIFY(m.lastError.startsWith(QStringLiteral("Nome de conta inválido")));
        QVERIFY(m.name.isEmpty());
        QVERIFY(!m.load(QStringLiteral("  ")));
        QVERIFY(m.lastError.startsWith(QStringLiteral("Nome de conta inválido")));
    }

    // ---- loading ----------------------------------------------------------

    void accountBinSizeLimits()
    {
        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        // The minimum is where the bank ends: it starts at 116 and holds 128 slots of 8 bytes, and
        // 116 + 1024 is 1140. One byte less must be refused.
        f.account = randomAccount(QStringLiteral("BALTEN"), 1139);
        QVERIFY(writeFiles(baltenDir, f));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(!m.load(QStringLiteral("balten")));
        QCOMPARE(m.lastError, QStringLiteral("Account.bin inválido (1139 bytes, mínimo 1140)"));
        QVERIFY(m.name.isEmpty());

        f.account = randomAccount(QStringLiteral("BALTEN"), 1140);
        QVERIFY(writeFiles(baltenDir, f));
        QVERIFY2(m.load(QStringLiteral("balten")), qPrintable(m.lastError));
        // A short file is padded to the full 1808 bytes when loaded, so a later save can address
        // the whole layout.
        QCOMPARE(m.accountBytes.size(), AccountModel::kAccountSize);
        QCOMPARE(m.bank.size(), AccountModel::kBankSlots);
        QVERIFY(m.save(nullptr, false));
        const QByteArray saved = TestFiles::read(baltenDir + QStringLiteral("/Account.bin"));
        QCOMPARE(saved.size(), AccountModel::kAccountSize);
        QCOMPARE(saved.left(1140), f.account);
        // The file grows on save, and the 668 bytes it did not have before are zeros.
        QCOMPARE(saved.mid(1140), QByteArray(1808 - 1140, '\0'));
    }

    void charFileSizeLimits()
    {
        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        // One byte below the minimum of 824. A single bad character file fails the whole load, and
        // the name stays empty.
        f.chars[2] = randomChar(823);
        QVERIFY(writeFiles(baltenDir, f));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(!m.load(QStringLiteral("balten")));
        QCOMPARE(m.lastError, QStringLiteral("Chars/2.bin inválido (mínimo 824 bytes para st_Mob)"));
        QVERIFY(m.name.isEmpty());

        f.chars[2] = randomChar(824);
        QVERIFY(writeFiles(baltenDir, f));
        QVERIFY2(m.load(QStringLiteral("balten")), qPrintable(m.lastError));
        const AccountCharacter& c = m.characters.at(2);
        // The skill bar at 1108 and the value at 1124 lie past the end of an 824-byte file and
        // read as zeros. The four bytes at 812 are still inside it and must come from the file.
        QCOMPARE(c.skillBar, QByteArray(16, '\0'));
        QCOMPARE(c.extraValue, 0);
        QCOMPARE(c.mobSkillBar, f.chars[2].mid(812, 4));
        QCOMPARE(c.equip.size(), AccountModel::kEquipSlots);
        QCOMPARE(c.inventory.size(), AccountModel::kInventorySlots);

        QVERIFY(m.save(nullptr, false));
        const QByteArray saved = TestFiles::read(baltenDir + QStringLiteral("/Chars/2.bin"));
        QCOMPARE(saved.size(), AccountModel::kCharSize);
        QCOMPARE(saved.left(824), f.chars[2]);
        // As with Account.bin, saving fills the file up to full size: 1904 - 824 gives 1080 zero
        // bytes.
        QCOMPARE(saved.mid(824), QByteArray(1904 - 824, '\0'));
    }

    void partOfAFieldPastTheEndReadsAsZero()
    {
        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        QByteArray c = randomChar(1126);
        // The file ends at 1126, halfway through the four-byte value at 1124. Bytes 34 12 with two
        // zeros behind them read as 0x1234.
        place(&c, 1124, QByteArrayLiteral("\x34\x12"));
        f.chars[1] = c;
        QVERIFY(writeFiles(baltenDir, f));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY2(m.load(QStringLiteral("balten")), qPrintable(m.lastError));
        QCOMPARE(m.characters.at(1).extraValue, 0x1234);
        // The bar covers 1108 to 1123 and so ends just before the cut; it must be read in full.
        QCOMPARE(m.characters.at(1).skillBar, c.mid(1108, 16));
    }

    void missingCharFileFailsTheLoad()
    {
        prepareBalten();
        QVERIFY(QFile::remove(baltenDir + QStringLiteral("/Chars/3.bin")));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(!m.load(QStringLiteral("balten")));
        QCOMPARE(m.lastError, QStringLiteral("Falha ao abrir %1").arg(baltenDir + QStringLiteral("/Chars/3.bin")));
        QVERIFY(m.name.isEmpty());
        QString error;
        // The failed load left no name, so save() stops before it can write a mixture of read and
        // unread characters.
        QVERIFY(!m.save(&error, false));
        QCOMPARE(error, QStringLiteral("Nenhuma conta carregada."));
    }

    void failedLoadAfterAGoodOneLeavesNoAccount()
    {
        prepareBalten();
        QVERIFY(TestFiles::write(root + QStringLiteral("/C/CARLA/Account.bin"), randomAccount(QStringLiteral("CARLA"))));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        QCOMPARE(m.name, QStringLiteral("BALTEN"));
        // CARLA has an Account.bin but no character files.
        QVERIFY(!m.loadFromDisk(QStringLiteral("CARLA")));
        // The account loaded earlier must be gone as well. If its name stayed, the next save would
        // write to a folder whose data the failed load may have partly replaced.
        QVERIFY(m.name.isEmpty());
        QVERIFY(!m.save(nullptr, false));
        QCOMPARE(m.lastError, QStringLiteral("Nenhuma conta carregada."));
    }

    // ---- saving: bytes kept ---------------------------------------------

    void plainLoadAndSaveKeepsEveryByte()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY2(m.load(QStringLiteral("balten")), qPrintable(m.lastError));
        // A marker to show that a successful save leaves the caller's string alone; callers must
        // go by the return value and not by the text.
        QString error = QStringLiteral("untouched");
        QVERIFY2(m.save(&error, false), qPrintable(m.lastError));
        QCOMPARE(error, QStringLiteral("untouched"));
        QVERIFY(m.lastError.isEmpty());
        const AccountFiles after = readFiles(baltenDir);
        QCOMPARE(after.account, f.account);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(after.chars.at(i), f.chars.at(i));
        // The buffer holds the full 2000 bytes, so the tail behind the known layout is kept in
        // memory and written back from there.
        QCOMPARE(m.accountBytes, f.account);
    }

    void changedFieldsLeaveTheRestIntact()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        m.cash = 777;
        // The slot is written as 2a 00 01 02 03 04 05 06, with 42 as a two-byte id, at 116 + 8 *
        // 5, which is 156.
        m.bank[5] = slotOf(42, 1, 2, 3, 4, 5, 6);
        m.characters[3].level = 321;
        // Emptying a slot means eight zero bytes in the file. Slot 10 of the inventory starts at
        // 284 + 80, which is 364.
        m.characters[3].inventory[10] = slotOf(0, 0, 0, 0, 0, 0, 0);
        QVERIFY(m.save(nullptr, false));
        const AccountFiles after = readFiles(baltenDir);

        // The expectation is the old file with the changed fields placed into it, so the
        // comparison covers changed and untouched bytes at once.
        QByteArray expected = f.account;
        place(&expected, 52, le32(777));
        place(&expected, 116 + 8 * 5, QByteArrayLiteral("\x2a\x00\x01\x02\x03\x04\x05\x06"));
        QCOMPARE(after.account, expected);

        expected = f.chars.at(3);
        place(&expected, 92, le32(321));
        place(&expected, 284 + 8 * 10, QByteArray(8, '\0'));
        QCOMPARE(after.chars.at(3), expected);
        QCOMPARE(after.chars.at(3).size(), 3000);  // bytes past 1904 survive
        for (int i = 0; i < 3; ++i)
            QCOMPARE(after.chars.at(i), f.chars.at(i));
    }

    void loginIsWrittenFromTheFolderName()
    {
        AccountFiles f = randomFiles(QStringLiteral("balten"));
        QVERIFY(writeFiles(baltenDir, f));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        QCOMPARE(m.name, QStringLiteral("BALTEN"));
        QVERIFY(m.save(nullptr, false));
        const QByteArray saved = TestFiles::read(baltenDir + QStringLiteral("/Account.bin"));
        // The stored login differs in case from the folder, so the whole 16-byte field is
        // rewritten and the random bytes behind the old terminator are cleared. When the login
        // matches already, as in plainLoadAndSaveKeepsEveryByte(), the field is left alone.
        QCOMPARE(saved.left(16), field("BALTEN", 16));
        QVERIFY(sameOutside(f.account, saved, 0, 16));
    }

    void passwordIsKeptAsStored()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        // Blanks around a password belong to it and survive reading, unlike those around a
        // character name, which are trimmed.
        QCOMPARE(m.password, QStringLiteral("  s3nha x  "));
        QVERIFY(m.save(nullptr, false));
        QCOMPARE(TestFiles::read(baltenDir + QStringLiteral("/Account.bin")), f.account);
    }

    void accountFields_data()
    {
        // A row holds the bytes put at the offset before loading, the value the model must read
        // from them, the value then set, and the bytes expected at the offset after saving.
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("readValue");
        QTest::addColumn<QVariant>("newValue");
        QTest::addColumn<QByteArray>("written");

        // The explicit size keeps the bytes behind the zero, which a plain char pointer would
        // drop. They must not be read as part of the password, and the new one clears the field to
        // its end.
        QTest::newRow("password") << "password" << 16 << field(QByteArray("abc\0zz", 6), 36) << QVariant(QStringLiteral("abc"))
                                  << QVariant(QStringLiteral("nova senha")) << field("nova senha", 36);
        QTest::newRow("password blanks kept") << "password" << 16 << field(" pw ", 36) << QVariant(QStringLiteral(" pw "))
                                              << QVariant(QStringLiteral(" pw2 ")) << field(" pw2 ", 36);
        // The field has 36 bytes and the last one is kept for the terminator, so 40 letters are
        // cut to 35.
        QTest::newRow("password cut to 35") << "password" << 16 << field("a", 36) << QVariant(QStringLiteral("a"))
                                            << QVariant(QString(40, QLatin1Char('p'))) << field(QByteArray(35, 'p'), 36);
        // Text is stored as Latin-1 with one byte a letter; the euro sign has no place there and
        // becomes a question mark.
        QTest::newRow("password latin-1") << "password" << 16 << field("a", 36) << QVariant(QStringLiteral("a"))
                                          << QVariant(QStringLiteral("ção€")) << field("\xe7\xe3o?", 36);
        QTest::newRow("cash") << "cash" << 52 << le32(10) << QVariant(10) << QVariant(123456) << le32(123456);
        // Account cash may go below zero and is stored as given. The gold of a character follows
        // another rule and is raised to 0.
        QTest::newRow("cash negative kept") << "cash" << 52 << le32(-5) << QVariant(-5) << QVariant(-100) << le32(-100);
        QTest::newRow("bank gold") << "bankGold" << 112 << le32(2000000000) << QVariant(2000000000) << QVariant(-1)
                                   << le32(-1);
    }

    void accountFields()
    {
        QFETCH(QString, fieldName);
        QFETCH(int, offset);
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, readValue);
        QFETCH(QVariant, newValue);
        QFETCH(QByteArray, written);

        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        // The bytes go into the copy in f as well as to disk, so the comparison at the end has the
        // state from before the save.
        place(&f.account, offset, stored);
        QVERIFY(writeFiles(baltenDir, f));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        // Captures by reference, so a call reads the model's value at that moment.
        auto get = [&]() -> QVariant {
            if (fieldName == QLatin1String("password")) return m.password;
            if (fieldName == QLatin1String("cash")) return m.cash;
            return m.bankGold;
        };
        QCOMPARE(get(), readValue);
        if (fieldName == QLatin1String("password")) m.password = newValue.toString();
        else if (fieldName == QLatin1String("cash")) m.cash = newValue.toInt();
        else m.bankGold = newValue.toInt();
        QVERIFY(m.save(nullptr, false));

        const QByteArray saved = TestFiles::read(baltenDir + QStringLiteral("/Account.bin"));
        QCOMPARE(saved.mid(offset, written.size()), written);
        // The size of the expected bytes doubles as the field width: whatever lies outside that
        // window must be as it was before the save.
        QVERIFY(sameOutside(f.account, saved, offset, written.size()));
    }

    void charFields_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("readValue");
        QTest::addColumn<QVariant>("newValue");
        QTest::addColumn<QByteArray>("written");

        // Wraps text given as UTF-8 into the QVariant that the value columns expect.
        auto s = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
        QTest::newRow("name") << "name" << 0 << field(QByteArrayLiteral("Rurik\0garbage!!"), 16) << s("Rurik")
                              << s("Astrid") << field("Astrid", 16);
        // Reading accepts UTF-8 but writing produces Latin-1: the accented letters take two bytes
        // each on the way in and one on the way out.
        QTest::newRow("name utf-8 read, latin-1 write") << "name" << 0 << field("A\xc3\xa7\xc3\xa3o", 16) << s("Ação")
                                                        << s("Ação!") << field("A\xe7\xe3o!", 16);
        // The byte e3 followed by a plain letter is not valid UTF-8, so the name has to be read as
        // Latin-1.
        QTest::newRow("name latin-1 read") << "name" << 0 << field("Jo\xe3o", 16) << s("João") << s("Jo")
                                           << field("Jo", 16);
        QTest::newRow("name trimmed on read") << "name" << 0 << field("  Bo  ", 16) << s("Bo") << s("Bob")
                                              << field("Bob", 16);
        // The terminator takes the last of the 16 bytes, so 20 letters are cut to 15.
        QTest::newRow("name cut to 15") << "name" << 0 << field("x", 16) << s("x") << s("abcdefghijklmnopqrst")
                                        << field("abcdefghijklmno", 16);
        QTest::newRow("name outside latin-1") << "name" << 0 << field("x", 16) << s("x") << s("Ωmega")
                                              << field("?mega", 16);
        QTest::newRow("gold") << "gold" << 24 << le32(5) << QVariant(5) << QVariant(99999) << le32(99999);
        // A changed gold value below zero is written as 0. Level, defense, strength and maximum HP
        // have the same lower limit in their rows; experience does not and keeps -1.
        QTest::newRow("gold negative") << "gold" << 24 << le32(5) << QVariant(5) << QVariant(-1) << le32(0);
        QTest::newRow("exp") << "exp" << 32 << le64(1) << QVariant(qint64(1))
                             << QVariant(qint64(0x0102030405060708LL)) << le64(0x0102030405060708LL);
        QTest::newRow("exp negative") << "exp" << 32 << le64(1) << QVariant(qint64(1)) << QVariant(qint64(-1))
                                      << le64(-1);
        QTest::newRow("level") << "level" << 92 << le32(10) << QVariant(10) << QVariant(255) << le32(255);
        QTest::newRow("level negative") << "level" << 92 << le32(10) << QVariant(10) << QVariant(-3) << le32(0);
        QTest::newRow("defense") << "defense" << 96 << le32(7) << QVariant(7) << QVariant(-9) << le32(0);
        QTest::newRow("attack") << "attack" << 100 << le32(8) << QVariant(8) << QVariant(4000) << le32(4000);
        // The value is read as unsigned: ff ff is 65535, not -1.
        QTest::newRow("strength") << "strength" << 108 << le16(65535) << QVariant(65535) << QVariant(300) << le16(300);
        QTest::newRow("strength negative") << "strength" << 108 << le16(3) << QVariant(3) << QVariant(-1) << le16(0);
        // There is a lower limit but no upper one. The low 16 bits are stored, so 70000 becomes
        // 70000 - 65536, which is 4464.
        QTest::newRow("strength past 16 bits") << "strength" << 108 << le16(3) << QVariant(3) << QVariant(70000)
                                               << le16(70000 & 0xffff);
        QTest::newRow("intelligence") << "intelligence" << 110 << le16(4) << QVariant(4) << QVariant(44) << le16(44);
        QTest::newRow("dexterity") << "dexterity" << 112 << le16(5) << QVariant(5) << QVariant(55) << le16(55);
        QTest::newRow("constitution") << "constitution" << 114 << le16(6) << QVariant(6) << QVariant(66) << le16(66);
        QTest::newRow("hp max") << "maxHp" << 116 << le32(100) << QVariant(100) << QVariant(-2) << le32(0);
        QTest::newRow("hp current") << "hp" << 120 << le32(90) << QVariant(90) << QVariant(95) << le32(95);
        QTest::newRow("learned skills") << "learnedSkills" << 796 << le32(1) << QVariant(quint32(1))
                                        << QVariant(quint32(0xdeadbeef)) << le32(qint32(0xdeadbeef));
        QTest::newRow("learned skills extra") << "learnedSkillsExtra" << 800 << le32(2) << QVariant(quint32(2))
                                              << QVariant(quint32(0x80000001)) << le32(qint32(0x80000001));
        // The bar has four bytes in the file; a longer value is cut and its fifth byte must not
        // run into what follows.
        QTest::newRow("mob skill bar") << "mobSkillBar" << 812 << QByteArray("\x01\x02\xff\xff", 4)
                                       << QVariant(QByteArray("\x01\x02\xff\xff", 4))
                                       << QVariant(QByteArray("\x09\x08\x07\x06\x05", 5))
                                       << QByteArray("\x09\x08\x07\x06", 4);
        // A value shorter than the bar is not padded. The write is skipped, and the old four bytes
        // stay.
        QTest::newRow("mob skill bar too short is skipped")
            << "mobSkillBar" << 812 << QByteArray("\x01\x02\xff\xff", 4) << QVariant(QByteArray("\x01\x02\xff\xff", 4))
            << QVariant(QByteArray("\x09", 1)) << QByteArray("\x01\x02\xff\xff", 4);
        const QByteArray bar = QByteArray::fromHex("0102030405060708090a0b0cffffffff");
        QTest::newRow("skill bar") << "skillBar" << 1108 << bar << QVariant(bar) << QVariant(QByteArray(16, '\x20'))
                                   << QByteArray(16, '\x20');
        // One byte short of 16 is enough to skip the write and keep the stored bar.
        QTest::newRow("skill bar too short is skipped") << "skillBar" << 1108 << bar << QVariant(bar)
                                                        << QVariant(QByteArray(15, '\x20')) << bar;
        QTest::newRow("value at 1124") << "extraValue" << 1124 << le32(-7) << QVariant(-7) << QVariant(-8) << le32(-8);
    }

    void charFields()
    {
        QFETCH(QString, fieldName);
        QFETCH(int, offset);
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, readValue);
        QFETCH(QVariant, newValue);
        QFETCH(QByteArray, written);

        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        // File 1 has 2100 bytes, so the highest offset in the rows, 1124, lies well inside it.
        place(&f.chars[1], offset, stored);
        QVERIFY(writeFiles(baltenDir, f));
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        QCOMPARE(charField(m.characters.at(1), fieldName), readValue);
        setCharField(&m.characters[1], fieldName, newValue);
        QVERIFY(m.save(nullptr, false));

        const QByteArray saved = TestFiles::read(baltenDir + QStringLiteral("/Chars/1.bin"));
        QCOMPARE(saved.mid(offset, written.size()), written);
        QVERIFY(sameOutside(f.chars.at(1), saved, offset, written.size()));
        const AccountFiles after = readFiles(baltenDir);
        // A change to one character must not reach Account.bin or the neighbouring file.
        QCOMPARE(after.account, f.account);
        QCOMPARE(after.chars.at(0), f.chars.at(0));
    }

    // A stored value that a write rule would alter stays as it is while the
    // user leaves it alone.
    void unchangedValuesSkipTheWriteRules()
    {
        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        QByteArray& c = f.chars[0];
        place(&c, 0, field("A\xc3\xa7\xc3\xa3o", 16));   // UTF-8 name, not re-encoded
        place(&c, 24, le32(-50));                        // negative gold
        place(&c, 92, le32(-1));                         // negative level
        // An id of 65535 lies above the limit of 6500 that a changed id is held to, yet it must
        // survive as long as the slot keeps that id.
        place(&c, 140, QByteArray::fromHex("ffff010203040506"));  // item id 65535
        place(&f.account, 16, field("12345678901234567890123456789012345", 36) + QByteArray());
        // Takes the place of the terminator, leaving no zero in the field. Reading must stop at
        // the field's end, which gives the 36 characters checked below, and saving must not cut
        // them to 35.
        f.account[16 + 35] = 'Z';                        // password fills all 36 bytes
        QVERIFY(writeFiles(baltenDir, f));

        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        QCOMPARE(m.characters.at(0).name, QStringLiteral("Ação"));
        QCOMPARE(m.characters.at(0).gold, -50);
        QCOMPARE(m.characters.at(0).level, -1);
        QCOMPARE(m.characters.at(0).equip.at(0).itemId, 65535);
        QCOMPARE(m.password.size(), 36);
        QVERIFY(m.save(nullptr, false));
        const AccountFiles after = readFiles(baltenDir);
        QCOMPARE(after.account, f.account);
        QCOMPARE(after.chars.at(0), f.chars.at(0));

        // Changing one effect of that slot re-encodes only that byte.
        m.characters[0].equip[0].v2 = 300;
        // Only the low byte of 300 is stored: 300 - 256 is 44, or 2c. The id bytes ff ff stay
        // because the comparison is made byte field by byte field and the id itself was not
        // changed.
        QVERIFY(m.save(nullptr, false));
        QCOMPARE(TestFiles::read(baltenDir + QStringLiteral("/Chars/0.bin")).mid(140, 8),
                 QByteArray::fromHex("ffff0102032c0506"));
    }

    // ---- item slots -------------------------------------------------------

    void slotPositions_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::newRow("bank 0") << "bank" << 0 << 116;
        // The last bank slot starts at 1132 and ends at 1140, the minimum size of Account.bin.
        QTest::newRow("bank 127") << "bank" << 127 << 116 + 8 * 127;
        QTest::newRow("equip 0") << "equip" << 0 << 140;
        // Slot 17 ends at 284, exactly where the inventory starts.
        QTest::newRow("equip 17") << "equip" << 17 << 140 + 8 * 17;
        QTest::newRow("inventory 0") << "inventory" << 0 << 284;
        // Slot 63 ends at 796, where the learned skills begin, so a list one slot too long would
        // overwrite them.
        QTest::newRow("inventory 63") << "inventory" << 63 << 284 + 8 * 63;
    }

    void slotPositions()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(int, offset);
        const bool inBank = list == QLatin1String("bank");
        AccountFiles f = randomFiles(QStringLiteral("BALTEN"));
        QByteArray& target = inBank ? f.account : f.chars[2];
        // The id reads as 0x1234 from 34 12. The effect bytes lie above 0x7f, so reading them as
        // signed would give negative numbers and fail the comparison.
        place(&target, offset, QByteArray::fromHex("3412c8c9cacbcccd"));
        QVERIFY(writeFiles(baltenDir, f));

        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        AccountCharacter& c = m.characters[2];
        // This must be a reference into the model; a copy would be changed below without the save
        // noticing.
        AccountItemSlot& slot = inBank ? m.bank[index] : (list == QLatin1String("equip") ? c.equip[index] : c.inventory[index]);
        QCOMPARE(slot, slotOf(0x1234, 0xc8, 0xc9, 0xca, 0xcb, 0xcc, 0xcd));
        // The id is limited to 6500, while effects and values keep their low byte: 300 gives 2c,
        // -1 gives ff and 256 gives 00.
        slot = slotOf(6501, 300, -1, 7, 8, 256, 9);
        QVERIFY(m.save(nullptr, false));

        const QByteArray saved = TestFiles::read(baltenDir + (inBank ? QStringLiteral("/Account.bin") : QStringLiteral("/Chars/2.bin")));
        QCOMPARE(saved.mid(offset, 8), le16(6500) + QByteArray::fromHex("2cff07080009"));
        QVERIFY(sameOutside(target, saved, offset, 8));
    }

    void itemIdClamps_data()
    {
        // Pairs of a requested id and the one stored: the range is 0 to 6500, and both limits are
        // themselves allowed.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("saved");
        QTest::newRow("6501") << 6501 << 6500;
        QTest::newRow("-5") << -5 << 0;
        QTest::newRow("largest 16-bit") << 65535 << 6500;
        QTest::newRow("6500") << 6500 << 6500;
        QTest::newRow("0") << 0 << 0;
    }

    void itemIdClamps()
    {
        QFETCH(int, id);
        QFETCH(int, saved);
        // The slot goes to bytes 4 to 11. The 0x55 bytes on both sides show whether a write
        // reaches beyond its eight bytes.
        QByteArray data(16, '\x55');
        AccountModel::writeItem(&data, 4, slotOf(id, 1, 2, 3, 4, 5, 300));
        QCOMPARE(data.mid(4, 8), le16(quint16(saved)) + QByteArray::fromHex("010203040506").left(5) + "\x2c");
        QCOMPARE(data.left(4), QByteArray(4, '\x55'));
        QCOMPARE(data.mid(12), QByteArray(4, '\x55'));
        // The patching form applies the same clamps to a changed id.
        QByteArray patched(16, '\0');
        // The buffer starts with id 100 so that the ids in the rows count as changed. patchItem()
        // skips the limits for an id equal to the stored one.
        place(&patched, 4, le16(100));
        AccountModel::patchItem(&patched, 4, slotOf(id, 0, 0, 0, 0, 0, 0));
        QCOMPARE(patched.mid(4, 2), id == 100 ? le16(100) : le16(quint16(saved)));
    }

    void slotsOutsideTheData()
    {
        const QByteArray data = QByteArray::fromHex("0100020304050607");
        QCOMPARE(AccountModel::readItem(data, 0), slotOf(1, 2, 3, 4, 5, 6, 7));
        // From offset 1 there are seven bytes left, one too few. A slot that does not fit
        // completely reads as an empty one, and a negative offset does the same.
        QCOMPARE(AccountModel::readItem(data, 1), AccountItemSlot());
        QCOMPARE(AccountModel::readItem(data, -1), AccountItemSlot());
        QCOMPARE(AccountModel::readItem(QByteArray(), 0), AccountItemSlot());

        // One byte short of a slot: both writers must leave the buffer as it is, neither filling
        // part of it nor making it longer.
        QByteArray small(7, '\x11');
        AccountModel::writeItem(&small, 0, slotOf(9, 9, 9, 9, 9, 9, 9));
        AccountModel::patchItem(&small, 0, slotOf(9, 9, 9, 9, 9, 9, 9));
        QCOMPARE(small, QByteArray(7, '\x11'));
        // A null buffer is accepted and ignored; the test passes if the calls return.
        AccountModel::writeItem(nullptr, 0, slotOf(9, 9, 9, 9, 9, 9, 9));
        AccountModel::patchItem(nullptr, 0, slotOf(9, 9, 9, 9, 9, 9, 9));
    }

    void serializersRefuseShortBuffers()
    {
        AccountModel m;
        m.name = QStringLiteral("BALTEN");
        m.cash = 5;
        // One byte below full size. The serializer must refuse the buffer as a whole instead of
        // writing the fields that would still fit.
        QByteArray a(AccountModel::kAccountSize - 1, '\0');
        m.serializeAccountBin(&a);
        QCOMPARE(a, QByteArray(AccountModel::kAccountSize - 1, '\0'));
        m.serializeAccountBin(nullptr);

        AccountCharacter c;
        c.level = 9;
        QByteArray b(AccountModel::kCharSize - 1, '\0');
        m.serializeCharBin(c, &b);
        QCOMPARE(b, QByteArray(AccountModel::kCharSize - 1, '\0'));
        m.serializeCharBin(c, nullptr);
        QVERIFY(!m.parseCharBin(b, nullptr));
    }

    // ---- backups ----------------------------------------------------------

    void backupCopiesTheOldFiles()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        // The change tells old and new apart: the backup must hold the file from before the save,
        // so the copying has to come before the writing.
        m.cash = 1;
        QVERIFY2(m.save(nullptr, true), qPrintable(m.lastError));
        const QStringList backups = backupFolders(baltenDir);
        QCOMPARE(backups.size(), 1);
        // The folder name is a date of eight digits and a time of six.
        // backupInTheSameSecondGetsItsOwnFolder() covers the form with a suffix.
        QVERIFY2(QRegularExpression(QStringLiteral("^backup_\\d{8}_\\d{6}$")).match(backups.first()).hasMatch(),
                 qPrintable(backups.first()));
        const QString b = baltenDir + QLatin1Char('/') + backups.first();
        QCOMPARE(TestFiles::read(b + QStringLiteral("/Account.bin")), f.account);
        // The backup is flat: character files lie next to Account.bin as 0.bin to 3.bin, without a
        // Chars folder.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(TestFiles::read(b + QStringLiteral("/%1.bin").arg(i)), f.chars.at(i));
        QCOMPARE(QDir(b).entryList(QDir::Files).size(), 5);
        // The save itself went through.
        QCOMPARE(TestFiles::read(baltenDir + QStringLiteral("/Account.bin")).mid(52, 4), le32(1));
    }

    // A character file that is a FIFO stops the backup at once (it used to
    // wait for a writer for ever); no half backup is left and nothing saved.
    void backupRefusesAFifo()
    {
        prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        const QString fifo = baltenDir + QStringLiteral("/Chars/3.bin");
        QVERIFY(QFile::remove(fifo));
        // The name is free after the remove above, and mkfifo fails on an existing one. The model
        // was loaded earlier, while the file was still regular.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString error;
        QVERIFY(!m.backupFiles(baltenDir, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao criar backup")), qPrintable(error));
        // The files copied before the FIFO was met must be cleared away with their folder, so that
        // an incomplete backup cannot pass for a usable one.
        QVERIFY(backupFolders(baltenDir).isEmpty());
    }

    void backupInTheSameSecondGetsItsOwnFolder()
    {
        prepareBalten();
        // Take the names of this and the next seconds, so the stamp collides.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        // The save runs a little later than now was taken, possibly in the next second, so three
        // seconds in a row are occupied.
        for (int s = 0; s < 3; ++s) {
            const QString n = QStringLiteral("backup_") + now.addSecs(s).toString(QStringLiteral("yyyyMMdd_HHmmss"));
            QVERIFY(TestFiles::write(baltenDir + QLatin1Char('/') + n + QStringLiteral("/Account.bin"), "older"));
            taken.append(n);
        }
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        // Read before the save, as this is the content the new backup must hold.
        const QByteArray current = TestFiles::read(baltenDir + QStringLiteral("/Account.bin"));
        m.cash = 2;
        QVERIFY2(m.save(nullptr, true), qPrintable(m.lastError));

        QStringList backups = backupFolders(baltenDir);
        QCOMPARE(backups.size(), 4);
        for (const QString& n : taken) {
            // The folders that were there first must keep their content: a collision leads to a
            // new name, not to copying into an existing backup.
            QCOMPARE(TestFiles::read(baltenDir + QLatin1Char('/') + n + QStringLiteral("/Account.bin")), QByteArray("older"));
            backups.removeAll(n);
        }
        QCOMPARE(backups.size(), 1);
        // The free name is the stamp with an underscore and a number behind it.
        QVERIFY2(QRegularExpression(QStringLiteral("^backup_\\d{8}_\\d{6}_\\d+$")).match(backups.first()).hasMatch(),
                 qPrintable(backups.first()));
        const QString b = baltenDir + QLatin1Char('/') + backups.first();
        QCOMPARE(TestFiles::read(b + QStringLiteral("/Account.bin")), current);
        QCOMPARE(QDir(b).entryList(QDir::Files).size(), 5);

        // A direct second backup also gets a new folder.
        QVERIFY(m.backupFiles(baltenDir));
        // Three prepared folders, one from the save and one from the direct call.
        QCOMPARE(backupFolders(baltenDir).size(), 5);
    }

    void backupThatCannotCopyStopsTheSave()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        // Chars/2.bin turns into a folder: it exists but cannot be copied.
        const QString blocked = baltenDir + QStringLiteral("/Chars/2.bin");
        QVERIFY(QFile::remove(blocked));
        // Writing a file below the old name turns Chars/2.bin into a folder with content.
        QVERIFY(TestFiles::write(blocked + QStringLiteral("/inside"), "x"));
        m.cash = 3;
        m.characters[0].name = QStringLiteral("Outro");
        QString error;
        QVERIFY(!m.save(&error, true));
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao criar backup")), qPrintable(error));
        // The message names the file that could not be copied, so the user can tell which one is
        // in the way.
        QVERIFY(error.contains(blocked));
        QCOMPARE(m.lastError, error);
        const AccountFiles after = readFiles(baltenDir);
        QCOMPARE(after.account, f.account);
        QCOMPARE(after.chars.at(0), f.chars.at(0));
        QCOMPARE(after.chars.at(1), f.chars.at(1));
        QCOMPARE(after.chars.at(3), f.chars.at(3));
        // The backup failed after it had begun, and what was copied up to then must be removed
        // again.
        QVERIFY(backupFolders(baltenDir).isEmpty());
    }

    void backupFolderThatCannotBeMade()
    {
        QVERIFY(TestFiles::write(tmp->path() + QStringLiteral("/plain"), "file"));
        AccountModel m;
        QString error;
        // The parent is a regular file, so the backup folder itself cannot be created. This case
        // has a fixed message without a path, unlike a failed copy.
        QVERIFY(!m.backupFiles(tmp->path() + QStringLiteral("/plain/acc"), &error));
        QCOMPARE(error, QStringLiteral("Falha ao criar backup."));
    }

    // ---- save failures ----------------------------------------------------

    // A save is all or nothing: one file that cannot be written leaves every
    // file of the account as it was.
    void failureOnCharFileTouchesNothing()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        const QString blocked = baltenDir + QStringLiteral("/Chars/2.bin");
        QVERIFY(QFile::remove(blocked));
        // A folder under the file's name keeps the new content from being put in its place.
        QVERIFY(QDir().mkpath(blocked));
        m.cash = 4;
        // The four characters are changed so that the save has new content for files on both sides
        // of the blocked one.
        for (int i = 0; i < 4; ++i)
            m.characters[i].level = 100 + i;
        QString error;
        QVERIFY(!m.save(&error, false));
        QCOMPARE(error, QStringLiteral("Falha ao gravar Chars/2.bin"));
        QCOMPARE(m.lastError, error);
        const AccountFiles after = readFiles(baltenDir);
        // Account.bin and the files numbered below 2 must be unchanged too, so the save cannot
        // simply write one file after another and stop at the first failure.
        QCOMPARE(after.account, f.account);
        QCOMPARE(after.chars.at(0), f.chars.at(0));
        QCOMPARE(after.chars.at(1), f.chars.at(1));
        QVERIFY(QFileInfo(blocked).isDir());
        QCOMPARE(after.chars.at(3), f.chars.at(3));
    }

    void fullDiskTouchesNothing()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        m.cash = 9;
        m.characters[3].level = 77;
        QString error;
        bool ok = true;
        {
            // No file fits: a cut file must never replace its original.
            FileSizeLimit limit(1200);
            // The smallest file to be saved here has 1904 bytes, above the limit of 1200. The
            // inner block bounds the life of the limit, so it is set just around the save and not
            // during the checks that follow.
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = m.save(&error, false);
        }
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao gravar")), qPrintable(error));
        const AccountFiles after = readFiles(baltenDir);
        QCOMPARE(after.account, f.account);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(after.chars.at(i), f.chars.at(i));
    }

    void failureOnAccountBinTouchesNothing()
    {
        const AccountFiles f = prepareBalten();
        AccountModel m;
        m.setAccountRoot(root);
        QVERIFY(m.load(QStringLiteral("balten")));
        const QString blocked = baltenDir + QStringLiteral("/Account.bin");
        QVERIFY(QFile::remove(blocked));
        // Here the character files could be written, but Account.bin cannot. The test shows that
        // they are not replaced ahead of it.
        QVERIFY(QDir().mkpath(blocked));
        m.characters[0].level = 55;
        QString error;
        QVERIFY(!m.save(&error, false));
        QCOMPARE(error, QStringLiteral("Falha ao gravar Account.bin"));
        const AccountFiles after = readFiles(baltenDir);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(after.chars.at(i), f.chars.at(i));
    }

    void rootBelowARegularFile()
    {
        QVERIFY(TestFiles::write(tmp->path() + QStringLiteral("/plain"), "file"));
        AccountModel m;
        m.setAccountRoot(tmp->path() + QStringLiteral("/plain/account"));
        // The name is set by hand to get past the check for a loaded account, so that the save
        // reaches the file system.
        m.name = QStringLiteral("BALTEN");
        QString error;
        QVERIFY(!m.save(&error, true));
        // A backup was asked for, yet the message is about the Chars folder: that folder is made
        // before the backup is tried.
        QCOMPARE(error, QStringLiteral("Falha ao criar pasta Chars."));
        QCOMPARE(TestFiles::read(tmp->path() + QStringLiteral("/plain")), QByteArray("file"));
    }

    void saveWithoutAccount()
    {
        AccountModel m;
        m.setAccountRoot(root);
        QString error;
        QVERIFY(!m.save(&error, false));
        QCOMPARE(error, QStringLiteral("Nenhuma conta carregada."));
        QCOMPARE(m.lastError, error);
        // A refused save must not leave empty folders behind either.
        QVERIFY(!QFileInfo::exists(root));
    }

    void handMadeModelWritesFullSizeFiles()
    {
        // No bytes were read: the files are built from zeros.
        AccountModel m;
        m.setAccountRoot(root);
        m.name = QStringLiteral("NOVA");
        m.password = QStringLiteral("pw");
        // Four default characters, matching the four files of an account.
        m.characters = QList<AccountCharacter>(4);
        m.characters[1].name = QStringLiteral("Hero");
        m.characters[1].level = 3;
        QVERIFY2(m.save(nullptr, false), qPrintable(m.lastError));
        const AccountFiles after = readFiles(root + QStringLiteral("/N/NOVA"));
        QCOMPARE(after.account.size(), AccountModel::kAccountSize);
        QCOMPARE(after.account.left(16), field("NOVA", 16));
        QCOMPARE(after.account.mid(16, 36), field("pw", 36));
        QCOMPARE(after.chars.at(1).size(), AccountModel::kCharSize);
        QCOMPARE(after.chars.at(1).left(16), field("Hero", 16));
        QCOMPARE(after.chars.at(1).mid(92, 4), le32(3));
        // A character left at its defaults is written as zeros throughout, at full size.
        QCOMPARE(after.chars.at(0), QByteArray(AccountModel::kCharSize, '\0'));

        AccountModel again;
        again.setAccountRoot(root);
        // Loading with a second model proves that files built from nothing meet the size limits
        // and carry the values, not just the expected bytes.
        QVERIFY2(again.load(QStringLiteral("nova")), qPrintable(again.lastError));
        QCOMPARE(again.characters.at(1).name, QStringLiteral("Hero"));
        QCOMPARE(again.password, QStringLiteral("pw"));
    }
};

// The moc include after this line is required because the Q_OBJECT class is defined in a .cpp; it
// supplies the meta-object through which Qt Test finds the slots.
QEL_TEST_MAIN(TestAccountModel)
#include "tst_AccountModel.moc"
