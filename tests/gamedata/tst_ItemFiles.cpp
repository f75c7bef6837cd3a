/*
 * Checks the item list in both directions: CSV text is parsed into ItemEntry values with an
 * ItemLoadReport of what was lost, and entries are written back as CSV or as the fixed-size
 * scrambled image. Parsing cases compare flat number lists built by numbers(), while image cases
 * start from sample() entries and read fields back through plain16(), plain32() and plainBytes().
 * The cases share one temporary folder, in which writeCsv() gives each fixture a subfolder of its
 * own. Failed loads and saves must leave the caller's data and the old files as they were.
 */
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>
#include <limits>

#include "ClientTableCipher.h"
#include "FileSizeLimit.h"
#include "ItemFiles.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

// Every number field of an entry, in column order, effects last.
QList<int> numbers(const ItemEntry& e)
{
    // These are 13 values: the id, two mesh parts, five level and attribute parts, then the five
    // single columns. Twelve effect pairs bring the list to 13 + 24 = 37, the length zero() pads
    // to in fields_data(). The name is text and is compared apart from this list.
    QList<int> n{e.id,   e.mesh,  e.meshVariant, e.level, e.strength,     e.intelligence, e.dexterity,
                 e.constitution, e.unique, e.price, e.pos, e.visualEffect, e.rarity};
    for (const ItemEntry::Effect& effect : e.effects)
        n << effect.index << effect.value;
    return n;
}

// Gives the fields after the name values that differ from one another, so a writer that swaps two
// of them is caught. Effect k gets index 20 + k and value -(30 + k): pair 11 is 31 and -41, which
// also tests that the sign survives.
ItemEntry sample(int id, const QString& name)
{
    ItemEntry e;
    e.id = id;
    e.name = name;
    e.mesh = 1;
    e.meshVariant = 2;
    e.level = 3;
    e.strength = 4;
    e.intelligence = 5;
    e.dexterity = 6;
    e.constitution = 7;
    e.unique = 8;
    e.price = 9;
    e.pos = 10;
    e.visualEffect = 11;
    e.rarity = 12;
    for (int k = 0; k < ItemEntry::kEffectCount; ++k)
        e.effects[k] = {20 + k, -(30 + k)};
    return e;
}

// Reads a field of the exported image back, undoing the scrambling.
quint16 plain16(const QByteArray& image, int offset)
{
    // The XOR promotes to int, and braces refuse to narrow an int to uchar, hence the outer cast.
    // XOR with the same key undoes itself, so this gives the plain byte.
    const uchar b[2] = {uchar(uchar(image.at(offset)) ^ ClientTableCipher::kKey),
                        uchar(uchar(image.at(offset + 1)) ^ ClientTableCipher::kKey)};
    return qFromLittleEndian<quint16>(b);
}

// Reads a four-byte field, low byte first whatever the host's byte order; the price is the one
// read this way.
qint32 plain32(const QByteArray& image, int offset)
{
    uchar b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = uchar(uchar(image.at(offset + i)) ^ ClientTableCipher::kKey);
    return qFromLittleEndian<qint32>(b);
}

// mid() makes a copy, so apply() works on that copy and the image can be read again by later
// checks.
QByteArray plainBytes(const QByteArray& image, int offset, int size)
{
    QByteArray out = image.mid(offset, size);
    ClientTableCipher::apply(out);
    return out;
}

} // namespace

// QtTest calls name_data() before name() and runs the test once per row. QFETCH and QTEST find a
// column by its name at run time, so a renamed column or a changed type has to be changed in both
// slots.
class tst_ItemFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    // Raised before each use, so no two fixtures share a folder. fullDiskKeepsOldFiles() counts
    // the files in its folder and depends on this.
    int counter = 0;

    QString writeCsv(const QByteArray& text)
    {
        const QString path = tmp.filePath(QStringLiteral("case%1/ItemList.csv").arg(++counter));
        // QVERIFY returns without a value when it fails, which a function returning QString cannot
        // do. qFatal ends the run instead of letting a case go on without its fixture.
        if (!TestFiles::write(path, text))
            qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    // QtTest runs this slot first and skips the tests if it fails, so the others can use tmp
    // unchecked.
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void fields_data()
    {
        QTest::addColumn<QString>("line");
        // Whether the line becomes an item. Where it is false, fields() stops before it looks at
        // the name and the values.
        QTest::addColumn<bool>("yields");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("values"); // numbers(), see above
        // skipped lines, zeroed values, extra fields, unpaired indexes, extra parts
        QTest::addColumn<QList<int>>("losses");

        // Pads the values given up to the 37 of numbers(), so a row spells out just its leading
        // fields and the rest must have parsed as 0.
        auto zero = [](QList<int> head) {
            while (head.size() < 13 + 24)
                head << 0;
            return head;
        };
        // Nine fields fill the fixed columns, yet an item needs at least ten, so the line is
        // counted as skipped.
        QTest::newRow("9 fields") << "1,A,1.2,3,4,5,6,7,8" << false << "" << QList<int>{} << QList<int>{1, 0, 0, 0, 0};
        // The tenth field, 9, is an effect index with no value after it. It is counted as unpaired
        // and not stored: pair 0 stays 0 and 0.
        QTest::newRow("10 fields, no effects") << "1,A,1.2,3,4,5,6,7,8,9" << true << "A"
                                               << zero({1, 1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8})
                                               << QList<int>{0, 0, 0, 1, 0};
        // Field by field: mesh "3" has one part, so its variant is 0; "abc.7" gives level 0,
        // counted as zeroed, and strength 7. The pair 5, 2 is kept, and 40 is left without a value
        // and counted as unpaired.
        QTest::newRow("the worked example") << "12, Espada, 3, abc.7, 1, 100, 0, 0, 0, 5, 2, 40" << true << "Espada"
                                            << zero({12, 3, 0, 0, 7, 0, 0, 0, 1, 100, 0, 0, 0, 5, 2})
                                            << QList<int>{0, 1, 0, 1, 0};
        // Blanks around a field and a leading plus or minus are accepted, and both ends of the
        // 32-bit range are kept as they are, with no loss counted.
        QTest::newRow("signs and blanks") << " -5 ,Nome , +7.-2 ,-1.+2.3.4.5, 0 ,-2147483648,2147483647,0,0,-1,-2"
                                          << true << "Nome"
                                          << zero({-5, 7, -2, -1, 2, 3, 4, 5, 0, std::numeric_limits<int>::min(), 2147483647, 0, 0, -1, -2})
                                          << QList<int>{0, 0, 0, 0, 0};
        // 2147483648 is one above the largest int. It and 99999999999 become 0 instead of wrapping
        // round, which makes two zeroed values; the item itself is kept.
        QTest::newRow("beyond 32 bits") << "2147483648,A,1.1,1,99999999999,0,0,0,0,0,0" << true << "A"
                                        << zero({0, 1, 1, 1, 0, 0, 0, 0, 0})
                                        << QList<int>{0, 2, 0, 0, 0};
        // An empty field or part reads as 0 without counting as a loss, unlike text that is no
        // number. An empty name is accepted too.
        QTest::newRow("empty fields and parts") << ",,,..,,,,,,," << true << ""
                                                << zero({}) << QList<int>{0, 0, 0, 0, 0};
        // The mesh field has room for two parts and the level field for five. Each has one more
        // here, so two extra parts are counted and dropped.
        QTest::newRow("extra parts") << "1,A,1.2.3,1.2.3.4.5.6,0,0,0,0,0,0,0" << true << "A"
                                     << zero({1, 1, 2, 1, 2, 3, 4, 5}) << QList<int>{0, 0, 0, 0, 2};
        // Effects named by text instead of by number: each name becomes index 0 and counts as
        // zeroed, while the values 5 and 7 stay in their own pairs.
        QTest::newRow("catalogue dialect") << "1,Espada,1.0,1,0,10,1,0,0,EF_DAMAGE,5,EF_AC,7" << true << "Espada"
                                           << zero({1, 1, 0, 1, 0, 0, 0, 0, 0, 10, 1, 0, 0, 0, 5, 0, 7})
                                           << QList<int>{0, 2, 0, 0, 0};
        // A 24-column line: its last field is the index of pair 7, with no value.
        QTest::newRow("24 columns") << "5,Arco,1.0,1.0.0.0.0,0,10,1,0,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15" << true
                                    << "Arco"
                                    << zero({5, 1, 0, 1, 0, 0, 0, 0, 0, 10, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                             12, 13, 14})
                                    << QList<int>{0, 0, 0, 1, 0};
        // A lone 0 carries no effect, so leaving it out loses nothing and it is not counted as
        // unpaired, unlike the lone 9 above.
        QTest::newRow("lone index 0") << "1,A,1.2,3,4,5,6,7,8,0" << true << "A"
                                      << zero({1, 1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8}) << QList<int>{0, 0, 0, 0, 0};
        QStringList forty{QStringLiteral("7"), QStringLiteral("Longo"), QStringLiteral("0.0"), QStringLiteral("0")};
        for (int i = 4; i < 40; ++i)
            forty << QString::number(i);
        // Fields 4 to 8 hold their own position as value, so they land in unique to rarity. Fields
        // 9 to 32 fill the twelve pairs.
        QList<int> fortyValues{7, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8};
        for (int i = 9; i <= 32; ++i)
            fortyValues << i;
        // 9 fixed columns and 24 effect columns make 33, so the last 7 of the 40 fields are
        // counted as extra.
        QTest::newRow("40 fields keep 12 pairs") << forty.join(QLatin1Char(',')) << true << "Longo" << fortyValues
                                                 << QList<int>{0, 0, 7, 0, 0};
    }

    void fields()
    {
        QFETCH(QString, line);
        QFETCH(bool, yields);
        QFETCH(QList<int>, losses);

        ItemEntry e;
        ItemLoadReport report;
        QCOMPARE(ItemFiles::parseCsvLine(line.trimmed(), &e, &report), yields);
        // The five counters are compared in one list, so a loss booked under the wrong counter
        // fails as surely as a missed one. This comes before the early return because a skipped
        // line has its loss too.
        QCOMPARE((QList<int>{report.skippedLines, report.zeroedValues, report.extraFields, report.unpairedIndexes,
                             report.extraParts}),
                 losses);
        if (!yields)
            return;
        QTEST(e.name, "name");
        QTEST(numbers(e), "values");
    }

    void loadSkipsBlankAndCommentLines()
    {
        // Eight lines that yield two items. The comments, one of them behind a tab, and the blank
        // lines are passed over in silence; "1,curta" has too few fields and is the single skipped
        // line reported.
        const QString path = writeCsv("# comentario\n\n   \n\t# outro\n1,A,0.0,0,0,0,0,0,0,0\n1,curta\n"
                                      "2,B,0.0,0,0,0,0,0,0,0\n");
        QList<ItemEntry> items;
        ItemLoadReport report;
        QVERIFY(ItemFiles::loadCsv(path, &items, &report));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).name, QStringLiteral("B"));
        QCOMPARE(report.skippedLines, 1);
        QVERIFY(report.hasLosses());
    }

    void emptyFileLoadsNoItems()
    {
        // The list starts with an item to show that a successful load replaces what was there,
        // even when the file holds nothing.
        QList<ItemEntry> items{sample(1, QStringLiteral("x"))};
        ItemLoadReport report;
        QVERIFY(ItemFiles::loadCsv(writeCsv(""), &items, &report));
        QVERIFY(items.isEmpty());
        QVERIFY(!report.hasLosses());
    }

    void unreadableFileChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << tmp.filePath(QStringLiteral("nada.csv"));
        QTest::newRow("folder") << tmp.path();
        // A FIFO is refused, never waited on (the read would freeze the page).
        const QString fifo = tmp.filePath(QStringLiteral("fila.csv"));
        // The path stands in single quotes because system() hands the command to a shell, where a
        // blank in the temporary path would split it.
        QCOMPARE(::system(qPrintable(QStringLiteral("mkfifo '%1'").arg(fifo))), 0);
        QTest::newRow("fifo") << fifo;
    }

    void unreadableFileChangesNothing()
    {
        QFETCH(QString, path);
        QList<ItemEntry> items{sample(1, QStringLiteral("x"))};
        ItemLoadReport report;
        // A mark that a reset or a fresh count would wipe: after the failed load it must still
        // read 5, just as the list must still hold its one item.
        report.skippedLines = 5;
        QString error;
        QVERIFY(!ItemFiles::loadCsv(path, &items, &report, &error));
        QCOMPARE(items.size(), 1);
        QCOMPARE(report.skippedLines, 5);
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    // LF, CR LF and a lone CR end lines; no CR is dropped inside one.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("LF") << QByteArray("1,A,0,0,0,0,0,0,0,1,5\n2,B,0,0,0,0,0,0,0,2,6\n")
                            << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("CR LF") << QByteArray("1,A,0,0,0,0,0,0,0,1,5\r\n2,B,0,0,0,0,0,0,0,2,6\r\n")
                               << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("CR only") << QByteArray("1,A,0,0,0,0,0,0,0,1,5\r2,B,0,0,0,0,0,0,0,2,6\r")
                                 << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        // The CR ends the line inside the name, leaving "1,Es" with two fields and "pada,0,0" with
        // three. Both are short of ten, so no item comes out.
        QTest::newRow("CR inside a name") << QByteArray("1,Es\rpada,0,0\n")
                                          << QStringList{};
    }

    void lineEnds()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, names);
        const QList<ItemEntry> items = ItemFiles::parseCsv(csv);
        QStringList got;
        for (const ItemEntry& e : items)
            got << e.name;
        QCOMPARE(got, names);
        // The row without items has no effects to look at, and at() on an empty list would assert.
        if (names.size() == 2) {
            // Each item keeps its own effects.
            QCOMPARE(items.at(0).effects[0], (ItemEntry::Effect{1, 5}));
            QCOMPARE(items.at(1).effects[0], (ItemEntry::Effect{2, 6}));
        }
    }

    // Lines that are not valid UTF-8 are Latin-1, line by line, so a load
    // and a save keep their accents (written back as UTF-8).
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("names");
        const QString utf8Name = QStringLiteral("Poção_Azul");
        const QString latinName = QStringLiteral("Lâmina_Élfica");
        QTest::newRow("UTF-8") << ("1," + utf8Name.toUtf8() + ",0,0,0,0,0,0,0,0\n") << QStringList{utf8Name};
        // The same name stands once in Latin-1 and once in UTF-8 in one file. Both must read
        // alike, which a single choice of encoding for the whole file could not give.
        QTest::newRow("Latin-1 line among UTF-8 lines")
            << ("1," + utf8Name.toUtf8() + ",0,0,0,0,0,0,0,0\n2," + latinName.toLatin1() + ",0,0,0,0,0,0,0,0\n3,"
                + latinName.toUtf8() + ",0,0,0,0,0,0,0,0\n")
            << QStringList{utf8Name, latinName, latinName};
        // The literal is split after the mark because a hex escape takes in as many hex digits as
        // follow: "\xBF1" would be read as one number too large for a char.
        QTest::newRow("UTF-8 mark") << ("\xEF\xBB\xBF" "1," + utf8Name.toUtf8() + ",0,0,0,0,0,0,0,0\n")
                                    << QStringList{utf8Name};
        QString wide = QStringLiteral("1,%1,0,0,0,0,0,0,0,0\r\n2,B,0,0,0,0,0,0,0,0\r\n").arg(latinName);
        // The mark FF FE announces little-endian UTF-16, so the loop appends the low byte of each
        // unit before the high one. Appending single chars keeps the zero bytes, at which a C
        // string would end.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : wide) {
            utf16 += char(c.unicode() & 0xFF);
            utf16 += char(c.unicode() >> 8);
        }
        QTest::newRow("UTF-16 mark") << utf16 << QStringList{latinName, QStringLiteral("B")};
    }

    void encodings()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, names);
        const QString path = writeCsv(csv);
        QList<ItemEntry> items;
        QVERIFY(ItemFiles::loadCsv(path, &items));
        QStringList got;
        for (const ItemEntry& e : items)
            got << e.name;
        QCOMPARE(got, names);

        // Saves over the file just read and loads it again: the items must compare equal whatever
        // encoding they came from, and the new file starts without a mark.
        QVERIFY(ItemFiles::saveCsv(path, items));
        QList<ItemEntry> again;
        QVERIFY(ItemFiles::loadCsv(path, &again));
        QCOMPARE(again, items);
        QVERIFY(!TestFiles::read(path).startsWith("\xEF\xBB\xBF"));
    }

    void saveWrites33ColumnsInListOrder()
    {
        // Has what a save does not carry over: a comment line and blanks around a name. The blanks
        // inside "Espada Longa" belong to the name and stay.
        const QString path = writeCsv("# cabecalho\n5,  Espada Longa  ,1.2,3.4.5.6.7,8,9,10,11,12,1,2\n1,B,0,0,0,0,0,0,0,0\n");
        QList<ItemEntry> items;
        QVERIFY(ItemFiles::loadCsv(path, &items));
        items.append(sample(-3, QStringLiteral("Negativo")));
        QVERIFY(ItemFiles::saveCsv(path, items));
        const QByteArray written = TestFiles::read(path);
        const QList<QByteArray> lines = written.split('\n');
        QCOMPARE(lines.size(), 4); // three lines and nothing after the last "\n"
        QVERIFY(lines.last().isEmpty());
        // The line came in with one effect pair; the other eleven are written as zeros, so a saved
        // line has 33 columns however short it was.
        QCOMPARE(lines.at(0), QByteArray("5,Espada Longa,1.2,3.4.5.6.7,8,9,10,11,12,1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                         "0,0,0,0,0,0"));
        QCOMPARE(lines.at(1).split(',').size(), 33);
        QCOMPARE(lines.at(2), QByteArray("-3,Negativo,1.2,3.4.5.6.7,8,9,10,11,12,20,-30,21,-31,22,-32,23,-33,24,-34,"
                                         "25,-35,26,-36,27,-37,28,-38,29,-39,30,-40,31,-41"));
        QVERIFY(!written.contains('\r'));
        QVERIFY(!written.contains('#'));
    }

    // A full disk never passes for a written file: both writes fail and
    // the old files stay as they were.
    void fullDiskKeepsOldFiles()
    {
        const QByteArray before = "1,Antigo,0,0,0,0,0,0,0,0\n";
        const QString path = writeCsv(before);
        const QString binPath = ItemFiles::defaultExportPathFor(path);
        QVERIFY(TestFiles::write(binPath, "velho"));
        QList<ItemEntry> items;
        // At roughly a hundred bytes a line, 400 items make a CSV far above the 4096-byte limit
        // below, and the image is larger still. With a few items the CSV would fit and the save
        // would succeed.
        for (int i = 0; i < 400; ++i)
            items << sample(i, QStringLiteral("Item_%1").arg(i));
        QString csvError, binError;
        // Both start as true, so the checks below pass only if the calls really returned false.
        bool csvSaved = true, binSaved = true;
        {
            // The limit object lives in this block alone; the checks and file reads come after it
            // is destroyed.
            FileSizeLimit limit(4096);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            csvSaved = ItemFiles::saveCsv(path, items, &csvError);
            binSaved = ItemFiles::exportBin(binPath, items, &binError);
        }
        QVERIFY(!csvSaved);
        QVERIFY(!binSaved);
        QVERIFY2(csvError.contains(path), qPrintable(csvError));
        QVERIFY2(binError.contains(binPath), qPrintable(binError));
        QCOMPARE(TestFiles::read(path), before);
        QCOMPARE(TestFiles::read(binPath), QByteArray("velho"));
        // The old CSV and the old image, and nothing else: a failed save must not leave a partial
        // or temporary file behind, hidden ones included.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void targetThatIsAFolderFails()
    {
        const QString folder = tmp.filePath(QStringLiteral("pasta.csv"));
        QVERIFY(QDir().mkpath(folder));
        QString error;
        QVERIFY(!ItemFiles::saveCsv(folder, {sample(1, QStringLiteral("A"))}, &error));
        QVERIFY2(error.contains(folder), qPrintable(error));
        // Even an empty item list makes a full image to write, so this fails because of the
        // target, and the folder must still be there afterwards.
        QVERIFY(!ItemFiles::exportBin(folder, {}, &error));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // The exported image read back field by field, un-scrambled with the key.
    void exportImageFields()
    {
        ItemEntry e = sample(1234, QStringLiteral("Espada"));
        e.mesh = -2;
        e.meshVariant = 999999; // above 16 bits: its low 16 bits
        e.level = 70000;
        e.price = 2000000000;
        e.effects[11] = {-1, 32767};
        const QByteArray image = ItemFiles::binImage({e});
        QCOMPARE(image.size(), 910000);
        // The image holds 6500 records of 140 bytes, 910000 in all, and the id is the record's
        // position: item 1234 starts at byte 172760.
        const int r = 1234 * 140;
        QCOMPARE(plainBytes(image, r, 64), QByteArray("Espada") + QByteArray(58, '\0'));
        QCOMPARE(plain16(image, r + 64), quint16(0xFFFE));
        QCOMPARE(plain16(image, r + 66), quint16(999999 & 0xFFFF));
        // These two bytes lie between the mesh variant and the level and hold zero, so the level
        // starts at 70 and not at 68.
        QCOMPARE(plain16(image, r + 68), quint16(0));
        QCOMPARE(plain16(image, r + 70), quint16(70000 & 0xFFFF));
        QCOMPARE(plain16(image, r + 72), quint16(4));
        QCOMPARE(plain16(image, r + 74), quint16(5));
        QCOMPARE(plain16(image, r + 76), quint16(6));
        QCOMPARE(plain16(image, r + 78), quint16(7));
        // Pair k starts at 80 + 4k, index first and value two bytes later. The last pair was
        // overwritten above with extreme values and is checked on its own.
        for (int k = 0; k < 11; ++k) {
            QCOMPARE(plain16(image, r + 80 + 4 * k), quint16(20 + k));
            QCOMPARE(qint16(plain16(image, r + 82 + 4 * k)), qint16(-(30 + k)));
        }
        QCOMPARE(plain16(image, r + 124), quint16(0xFFFF));
        QCOMPARE(plain16(image, r + 126), quint16(32767));
        // The price alone takes four bytes here; 2000000000 would not survive in two.
        QCOMPARE(plain32(image, r + 128), 2000000000);
        QCOMPARE(plain16(image, r + 132), quint16(8));
        QCOMPARE(plain16(image, r + 134), quint16(10));
        QCOMPARE(plain16(image, r + 136), quint16(11));
        QCOMPARE(plain16(image, r + 138), quint16(12));
        // Every other byte is the scrambled zero.
        QByteArray rest = image.left(r) + image.mid(r + 140);
        // Zero XOR the key is the key itself, so counting key bytes proves that the other records
        // are blank and that they were scrambled as well.
        QCOMPARE(rest.count(char(ClientTableCipher::kKey)), rest.size());
    }

    void exportRecordRules()
    {
        QList<ItemEntry> items;
        items << sample(7, QStringLiteral("Primeiro_nome_mais_longo")) << sample(7, QStringLiteral("Curto"));
        // Ids -1 and 6500 lie just outside the range, 0 and 6499 are its ends.
        items << sample(-1, QStringLiteral("Fora")) << sample(6500, QStringLiteral("Fora"))
              << sample(0, QStringLiteral("Zero")) << sample(6499, QString(70, QChar(0xE9)))
              << sample(5, QStringLiteral("Ação ☃ \U0001F600 fim"));
        const QByteArray image = ItemFiles::binImage(items);
        QCOMPARE(image.size(), 910000);
        // The later item of id 7 replaces the record whole: zeros after its shorter name.
        QCOMPARE(plainBytes(image, 7 * 140, 64), QByteArray("Curto") + QByteArray(59, '\0'));
        QCOMPARE(plainBytes(image, 0, 4), QByteArray("Zero"));
        // 70 Latin-1 characters: the first 63, then a zero.
        QCOMPARE(plainBytes(image, 6499 * 140, 64), QByteArray(63, char(0xE9)) + QByteArray(1, '\0'));
        // Outside Latin-1 each character (a surrogate pair is one) becomes '?'.
        QCOMPARE(plainBytes(image, 5 * 140, 13), QByteArray("A\xE7\xE3o ? ? fim") + QByteArray(1, '\0'));

        QByteArray emptyImage = ItemFiles::binImage({});
        QCOMPARE(emptyImage.size(), 910000);
        // With no items the image keeps its full size and each of its bytes is a scrambled zero.
        QCOMPARE(emptyImage.count(char(ClientTableCipher::kKey)), 910000);
        // Ids -1 and 6500 wrote nothing: the image equals one without them.
        QList<ItemEntry> inRange = items;
        // The higher position goes first; removing position 2 before it would shift the item of id
        // 6500 down to 2.
        inRange.removeAt(3);
        inRange.removeAt(2);
        QCOMPARE(ItemFiles::binImage(inRange), image);
    }

    void exportWritesTheImage()
    {
        const QString path = tmp.filePath(QStringLiteral("out/ItemList.bin"));
        // The folder is made beforehand, so the test does not depend on whether the export would
        // create it.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QList<ItemEntry> items{sample(3, QStringLiteral("A"))};
        QString error;
        QVERIFY2(ItemFiles::exportBin(path, items, &error), qPrintable(error));
        QCOMPARE(TestFiles::read(path), ItemFiles::binImage(items));
        // The image goes next to the CSV under the same base name. This works on the path alone:
        // folder "x" was never created.
        QCOMPARE(ItemFiles::defaultExportPathFor(tmp.filePath(QStringLiteral("x/ItemList.csv"))),
                 tmp.filePath(QStringLiteral("x/ItemList.bin")));
    }
};

// The class is declared in this .cpp, so moc's output is included below it; without that the
// class's meta-object would be undefined at link time.
QEL_TEST_MAIN(tst_ItemFiles)
#include "tst_ItemFiles.moc"
