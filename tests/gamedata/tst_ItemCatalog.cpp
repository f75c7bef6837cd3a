/*
 * Checks how an item list in text form and a header of effect codes become catalogue items, and
 * how those items are then looked up, searched and described. Fixtures are written into one
 * temporary folder: the effect header once before the tests run, the lists as a test needs them.
 * Some tests hand single lines to parseLine after loading the registry themselves, while others go
 * through load, which reads both files. Data functions supply the rows for the test of the same
 * name. The later tests compare repeated loads, long lists and the search index with what a plain
 * read or scan gives.
 */
#include <QTemporaryDir>

#include <limits>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "ItemCatalog.h"
#include "ItemCatalogFiles.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

// EF_DAMAGE 2, EF_AC 3, and EF_K1 .. EF_K14 at 11 .. 24.
QByteArray fixtureHeader()
{
    // Three fixed codes come first. EF_NONE has index 0, which the bonus summary treats in its own
    // way.
    QByteArray h = "#define EF_NONE 0\n#define EF_DAMAGE 2\n#define EF_AC 3\n";
    // Index is 10 + k, so EF_K1 is 11 and EF_K14 is 24. Fourteen names are two more than the
    // twelve effects an item keeps, which lets a test run over that limit.
    for (int k = 1; k <= 14; ++k)
        h += "#define EF_K" + QByteArray::number(k) + ' ' + QByteArray::number(10 + k) + '\n';
    return h;
}

// Builds name and value pairs for the end of a list line. With prefix "EF_K", from 1 and to 2 it
// gives ",EF_K1,100,EF_K2,200". The leading comma lets the result follow the ninth token directly;
// when from is above to the result is empty.
QString pairs(const QString& prefix, int from, int to)
{
    QString s;
    for (int k = from; k <= to; ++k)
        s += QStringLiteral(",%1%2,%3").arg(prefix).arg(k).arg(k * 100);
    return s;
}

// An item's effects, field by field.
struct EffectFields
{
    QStringList names;
    QList<int> indices;
    QList<int> values;
};

// Splits the slots into three parallel lists, where position i in each belongs to slot i.
// Comparing list by list also checks the number of effects and their order, and a failed
// comparison shows which of the three parts differs.
EffectFields effectFields(const GameItem& item)
{
    EffectFields fields;
    for (const ItemEffectSlot& s : item.effects) {
        fields.names << s.name;
        fields.indices << s.index;
        fields.values << s.value;
    }
    return fields;
}

} // namespace

class tst_ItemCatalog : public QObject
{
    Q_OBJECT

private:
    // Holds the fixtures and removes them when the test object is destroyed.
    QTemporaryDir tmp;
    // Set in initTestCase and shared by the tests, so a test that rewrites this header has to put
    // the usual contents back.
    QString headerPath;
    // Number of the last list written; it makes file names differ within the folder.
    int counter = 0;

    // Writes the text to a new file, ItemList_1.csv for the first call, and returns its path. A
    // fresh path keeps one test's list apart from another's. The failure goes to qFatal because
    // QVERIFY returns without a value and cannot be used in a function that returns a string.
    QString writeCsv(const QByteArray& text)
    {
        const QString path = tmp.filePath(QStringLiteral("ItemList_%1.csv").arg(++counter));
        if (!TestFiles::write(path, text))
            qFatal("cannot write fixture");
        return path;
    }

    // Loads the text with the shared header and hands back the catalogue. The result of load is
    // not looked at here, so callers check the items they expect.
    ItemCatalog loadedWith(const QByteArray& csv)
    {
        ItemCatalog c;
        c.load(writeCsv(csv), headerPath);
        return c;
    }

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them when it fails, so they can rely on
    // the folder and the header being there.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        headerPath = tmp.filePath(QStringLiteral("ItemEffect.h"));
        QVERIFY(TestFiles::write(headerPath, fixtureHeader()));
    }

    // One row is one list line with the fields expected from it. Where "yields" is false the line
    // must give no item, and the remaining columns are fillers that tokens() does not compare.
    void tokens_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("yields");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mesh");
        QTest::addColumn<int>("meshSub");
        QTest::addColumn<QList<int>>("score");
        QTest::addColumn<int>("unique");
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("pos");

        // Five zeros, the score expected when no part of it could be read as a number.
        const QList<int> none{0, 0, 0, 0, 0};
        // One token short: nine is the least a line needs, as the next row shows.
        QTest::newRow("8 tokens") << "1,Espada,1.2,3.4,5,6,7,8" << false << 0 << "" << 0 << 0 << none << 0 << 0 << 0;
        // The smallest complete line. "12.3" splits at the point into mesh 12 and variant 3, the
        // fourth token into five score parts, and then come unique 1, price 100 and pos 2. The
        // last two tokens count towards the nine but are not compared.
        QTest::newRow("9 tokens") << "1,Espada,12.3,10.20.30.40.50,1,100,2,0,0" << true << 1 << "Espada" << 12 << 3
                                  << QList<int>{10, 20, 30, 40, 50} << 1 << 100 << 2;
        QTest::newRow("id 0") << "0,A,1.2,3,4,5,6,0,0" << false << 0 << "" << 0 << 0 << none << 0 << 0 << 0;
        QTest::newRow("negative id") << "-4,A,1.2,3,4,5,6,0,0" << false << 0 << "" << 0 << 0 << none << 0 << 0 << 0;
        // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become the valid id 1, so the range
        // has to be checked before the number is narrowed.
        QTest::newRow("id beyond 32 bits") << "4294967297,A,1.2,3,4,5,6,0,0" << false << 0 << "" << 0 << 0 << none
                                           << 0 << 0 << 0;
        QTest::newRow("id not a number") << "id,nome,mesh,score,u,p,pos,a,b" << false << 0 << "" << 0 << 0 << none
                                         << 0 << 0 << 0;
        // 2^31 - 1 is the upper bound of a signed 32-bit id and is still accepted; the row after
        // it, one higher, is refused.
        QTest::newRow("largest id") << "2147483647,A,1.2,3,4,5,6,0,0" << true << 2147483647 << "A" << 1 << 2
                                    << QList<int>{3, 0, 0, 0, 0} << 4 << 5 << 6;
        QTest::newRow("id just beyond 32 bits") << "2147483648,A,1.2,3,4,5,6,0,0" << false << 0 << "" << 0 << 0 << none
                                                << 0 << 0 << 0;
        // A sign and leading zeros are allowed in a number and do not change its base: "0010" is
        // ten, not an octal eight. "-0" reads as 0 and "-00005" as -5.
        QTest::newRow("signs and leading zeros") << "+0012,A,+7.-0,-00005.+3,0010,-1234567890,+9,0,0" << true << 12
                                                 << "A" << 7 << 0 << QList<int>{-5, 3, 0, 0, 0} << 10 << -1234567890
                                                 << 9;
        // A sign without digits is no number. As the id it refuses the line, whatever the other
        // fields hold.
        QTest::newRow("minus alone") << "-,A,-.-,-,-,-,-,0,0" << false << 0 << "" << 0 << 0 << none << 0 << 0 << 0;
        // The range differs by field. Mesh 99999 does not fit 16 bits and becomes 0, while the
        // variant beside it keeps 1234567890. In the score, -32769 and 32768 both become 0, and
        // -32768 is just inside.
        QTest::newRow("mesh 5 digits") << "5,A,99999.1234567890,-32769.32768.-32768,0,0,0,0,0" << true << 5 << "A"
                                       << 0 << 1234567890 << QList<int>{0, 0, -32768, 0, 0} << 0 << 0 << 0;
        // Commas and blanks both separate, and a run of them counts as one, so no empty tokens
        // arise. This line still gives exactly nine: 7, Poção, 1.2, 3.4, 5, 6, 7, 0, 0.
        QTest::newRow("runs of separators") << "7,, Poção  1.2 ,, 3.4 ,5 6,7,0,0" << true << 7 << "Poção" << 1 << 2
                                            << QList<int>{3, 4, 0, 0, 0} << 5 << 6 << 7;
        // The line has nine tokens, so its length is fine. It is refused because the tab stays
        // inside the first token, and "7\tA" is not a number.
        QTest::newRow("tab is no separator") << "7\tA,1.2,3,4,5,6,0,0,0" << false << 0 << "" << 0 << 0 << none << 0
                                             << 0 << 0;
        // A value outside the range becomes 0 instead of the nearest bound, and the variant 9
        // after the point is still read.
        QTest::newRow("mesh above 16 bits") << "5,A,32768.9,1,0,0,0,0,0" << true << 5 << "A" << 0 << 9
                                            << QList<int>{1, 0, 0, 0, 0} << 0 << 0 << 0;
        QTest::newRow("mesh at the bounds") << "5,A,-32768.-2,32767,0,0,0,0,0" << true << 5 << "A" << -32768 << -2
                                            << QList<int>{32767, 0, 0, 0, 0} << 0 << 0 << 0;
        QTest::newRow("mesh without variant") << "5,A,44,1,0,0,0,0,0" << true << 5 << "A" << 44 << 0
                                              << QList<int>{1, 0, 0, 0, 0} << 0 << 0 << 0;
        // An empty part keeps its place: the 7 stays the variant and does not move up to become
        // the mesh.
        QTest::newRow("mesh empty first part") << "5,A,.7,1,0,0,0,0,0" << true << 5 << "A" << 0 << 7
                                               << QList<int>{1, 0, 0, 0, 0} << 0 << 0 << 0;
        QTest::newRow("score two parts") << "5,A,1.1,10.20,0,0,0,0,0" << true << 5 << "A" << 1 << 1
                                         << QList<int>{10, 20, 0, 0, 0} << 0 << 0 << 0;
        // The score holds five parts, and the sixth is dropped without refusing the line.
        QTest::newRow("score six parts") << "5,A,1.1,1.2.3.4.5.6,0,0,0,0,0" << true << 5 << "A" << 1 << 1
                                         << QList<int>{1, 2, 3, 4, 5} << 0 << 0 << 0;
        // A bad or empty part counts as 0 in its own position. The parts are 40000 (above 32767),
        // "x", nothing and -3, which gives 0, 0, 0, -3 and a final 0 for the part that is absent.
        QTest::newRow("score bad parts") << "5,A,1.1,40000.x..-3,0,0,0,0,0" << true << 5 << "A" << 1 << 1
                                         << QList<int>{0, 0, 0, -3, 0} << 0 << 0 << 0;
        // Apart from the id, a field that cannot be read costs its value and not the item. The
        // price 3000000000 is above 2147483647 and ends up as 0 just like the letters.
        QTest::newRow("numbers not numbers") << "5,A,x.y,z,u,3000000000,p,0,0" << true << 5 << "A" << 0 << 0 << none
                                             << 0 << 0 << 0;
    }

    // Gives one line straight to parseLine, with no list file involved, and compares the item
    // field by field. QTEST takes the expected value from the current row's column of the given
    // name.
    void tokens()
    {
        QFETCH(QString, line);
        QFETCH(bool, yields);

        ItemCatalog c;
        QVERIFY(c.registry.loadFromHeader(headerPath));
        QCOMPARE(c.parseLine(line), yields);
        // The count is checked as well as the result, since a refused line must not leave a
        // half-filled item behind.
        QCOMPARE(c.items.size(), yields ? 1 : 0);
        // A refused line has no first item to look at, so the field checks have to stop here.
        if (!yields)
            return;
        const GameItem& item = c.items.first();
        QTEST(item.id, "id");
        QTEST(item.name, "name");
        QTEST(item.mesh, "mesh");
        QTEST(item.meshSub, "meshSub");
        // Copied from the plain array into a list, because the expected column holds a QList.
        const QList<int> score{item.score[0], item.score[1], item.score[2], item.score[3], item.score[4]};
        QTEST(score, "score");
        QTEST(item.unique, "unique");
        QTEST(item.price, "price");
        QTEST(item.pos, "pos");
    }

    // The tail is added after nine complete tokens, so what it holds is read as name and value in
    // turn. The three lists give the effects that must remain, in order.
    void effects_data()
    {
        QTest::addColumn<QString>("tail"); // tokens from 9 on
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<QList<int>>("values");

        QTest::newRow("none") << "" << QStringList{} << QList<int>{} << QList<int>{};
        // A name at the end with no value after it makes no effect, and the item itself is kept.
        QTest::newRow("name without value") << ",EF_DAMAGE" << QStringList{} << QList<int>{} << QList<int>{};
        QTest::newRow("one pair") << ",EF_DAMAGE,30" << QStringList{"EF_DAMAGE"} << QList<int>{2} << QList<int>{30};
        // The lookup of the code ignores case, and the slot keeps the name as the line wrote it.
        QTest::newRow("lower-case name") << ",ef_ac,-7" << QStringList{"ef_ac"} << QList<int>{3} << QList<int>{-7};
        // An unknown name takes its value with it. Were just the name dropped, the 1 would be
        // taken for the next name and EF_AC would lose its place.
        QTest::newRow("unknown dropped") << ",EF_MISSING,1,EF_AC,2" << QStringList{"EF_AC"} << QList<int>{3}
                                         << QList<int>{2};
        QTest::newRow("value not a number") << ",EF_AC,muito" << QStringList{"EF_AC"} << QList<int>{3}
                                            << QList<int>{0};
        QTest::newRow("trailing name") << ",EF_AC,5,EF_DAMAGE" << QStringList{"EF_AC"} << QList<int>{3}
                                       << QList<int>{5};

        // Expected result for the two rows below: EF_K1 to EF_K12, indices 11 to 22, values 100 to
        // 1200.
        QStringList twelve;
        QList<int> twelveIdx, twelveVal;
        for (int k = 1; k <= 12; ++k) {
            twelve << QStringLiteral("EF_K%1").arg(k);
            twelveIdx << 10 + k;
            twelveVal << k * 100;
        }
        // Pairs 13 and 14 exceed the twelve slots and are dropped from the end.
        QTest::newRow("14 pairs keep 12") << pairs(QStringLiteral("EF_K"), 1, 14) << twelve << twelveIdx << twelveVal;
        // Fifteen pairs, of which the first three are unknown. The limit counts effects that were
        // kept, so all twelve known ones still fit.
        QTest::newRow("unknown do not count") << pairs(QStringLiteral("EF_U"), 1, 3) + pairs(QStringLiteral("EF_K"), 1, 12)
                                              << twelve << twelveIdx << twelveVal;
    }

    // Reads the same line by two routes, parseLine and load, and expects the same effects from
    // both.
    void effects()
    {
        QFETCH(QString, tail);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, indices);
        QFETCH(QList<int>, values);

        ItemCatalog c;
        // Effect names are turned into indices through the registry, so it has to be filled before
        // parseLine runs.
        QVERIFY(c.registry.loadFromHeader(headerPath));
        QVERIFY(c.parseLine(QStringLiteral("10,Anel,1.0,1,0,0,64,0,0") + tail));
        const EffectFields got = effectFields(c.items.first());
        QCOMPARE(got.names, names);
        QCOMPARE(got.indices, indices);
        QCOMPARE(got.values, values);

        // A load reads the line the same way, the same token twice too.
        const QString line = QStringLiteral("10,Anel,1.0,1,0,0,64,0,0") + tail;
        ItemCatalog loaded;
        QVERIFY(loaded.load(writeCsv((line + QLatin1Char('\n') + line + QLatin1Char('\n')).toUtf8()), headerPath));
        QCOMPARE(loaded.items.size(), 2);
        for (const GameItem& read : loaded.items) {
            const EffectFields fields = effectFields(read);
            QCOMPARE(fields.names, names);
            QCOMPARE(fields.indices, indices);
            QCOMPARE(fields.values, values);
        }
    }

    void loadSkipsCommentsAndBadLines()
    {
        ItemCatalog c;
        // Two good lines among ones to skip: a comment, an empty line, one of blanks, a single
        // word and an item commented out. The first good line also has blanks at both ends and a
        // CR LF ending, which must not reach its fields.
        const QString csv = writeCsv("# id,nome\n\n   \n  1,Espada,1.0,1,0,10,1,0,0,EF_DAMAGE,5  \r\n"
                                     "ruim\n#2,Comentado,1.0,1,0,0,0,0,0\n3,Escudo,2.0,5,0,20,256,0,0\n");
        QVERIFY(c.load(csv, headerPath));
        QCOMPARE(c.items.size(), 2);
        QCOMPARE(c.items.at(0).name, QStringLiteral("Espada"));
        QCOMPARE(c.items.at(0).effects.size(), 1);
        QCOMPARE(c.items.at(1).id, 3);
        // Skipped lines are not a failure; load succeeds without an error text as long as items
        // remain.
        QVERIFY(c.lastError.isEmpty());
        // The same load also fills the registry from the header, so no separate call is needed.
        QCOMPARE(c.registry.nameForIndex(2), QStringLiteral("EF_DAMAGE"));
    }

    void byteOrderMarkIsNoPartOfTheFirstId()
    {
        // The literal is in two pieces because a hex escape takes in every hex digit that follows,
        // and "\xbf41" would be read as one escape.
        const ItemCatalog c = loadedWith("\xef\xbb\xbf" "41,Elmo,1.0,1,0,0,32,0,0\n");
        QCOMPARE(c.items.size(), 1);
        QCOMPARE(c.items.first().id, 41);
    }

    // The files are created here because the rows need their paths. good.csv is also opened by
    // loadFailures() itself, under the same name.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("error");

        const QString good = tmp.filePath(QStringLiteral("good.csv"));
        const QString empty = tmp.filePath(QStringLiteral("noitems.csv"));
        const QString missing = tmp.filePath(QStringLiteral("missing"));
        QVERIFY(TestFiles::write(good, "1,A,1.0,1,0,0,0,0,0\n"));
        // Each line fails for another reason: a comment, an empty line, too few tokens and an id
        // of 0. The file can be read but gives no item.
        QVERIFY(TestFiles::write(empty, "# so comentarios\n\n1,curta\n0,Zero,1.0,1,0,0,0,0,0\n"));
        const QString noCodes = tmp.filePath(QStringLiteral("nocodes.h"));
        // Neither define gives a usable effect code, and a header with none is treated like one
        // that cannot be read.
        QVERIFY(TestFiles::write(noCodes, "#define OTHER 1\n#define EF_BIG 900\n"));

        QTest::newRow("header missing") << good << missing << QStringLiteral("Não foi possível ler: %1").arg(missing);
        QTest::newRow("header without codes") << good << noCodes
                                              << QStringLiteral("Não foi possível ler: %1").arg(noCodes);
        QTest::newRow("csv missing") << missing << headerPath << QStringLiteral("Não foi possível ler: %1").arg(missing);
        QTest::newRow("csv is a folder") << tmp.path() << headerPath
                                         << QStringLiteral("Não foi possível ler: %1").arg(tmp.path());
        // Readable but without a single item: no error text of its own; the
        // text shown after "Erro: " says so instead of staying empty.
        QTest::newRow("csv without items") << empty << headerPath << QStringLiteral("Nenhum item em %1").arg(empty);
    }

    void loadFailures()
    {
        QFETCH(QString, csv);
        QFETCH(QString, header);
        QFETCH(QString, error);

        ItemCatalog c;
        // A good load comes first, so the failing one has items to clear; with a new catalogue the
        // empty list would prove nothing.
        QVERIFY(c.load(tmp.filePath(QStringLiteral("good.csv")), headerPath));
        QVERIFY(!c.load(csv, header));
        QVERIFY(c.items.isEmpty());
        QCOMPARE(c.failureText(), error);
        QVERIFY(!c.failureText().isEmpty());
        // lastError holds a read failure and stays empty for a list that was read but gave no
        // items. failureText() covers both cases.
        if (QByteArray(QTest::currentDataTag()) == "csv without items")
            QVERIFY(c.lastError.isEmpty());
        else
            QCOMPARE(c.lastError, error);
    }

    void emptyFileSaysNoItems()
    {
        ItemCatalog c;
        const QString csv = writeCsv("");
        QVERIFY(!c.load(csv, headerPath));
        QVERIFY(c.lastError.isEmpty());
        QCOMPARE(c.failureText(), QStringLiteral("Nenhum item em %1").arg(csv));
        // A later good load on the same catalogue clears the failure, so no old text is left to
        // show.
        QVERIFY(c.load(writeCsv("1,A,1.0,1,0,0,0,0,0\n"), headerPath));
        QVERIFY(c.lastError.isEmpty());
        QVERIFY(c.failureText().isEmpty());
    }

    void failedHeaderAfterSuccessEmptiesCatalogue()
    {
        ItemCatalog c;
        const QString csv = writeCsv("1,A,1.0,1,0,0,0,0,0,EF_AC,1\n");
        QVERIFY(c.load(csv, headerPath));
        // The list itself is unchanged and readable here, but without the header the load fails as
        // a whole, and both items and codes are emptied rather than left from the earlier load.
        QVERIFY(!c.load(csv, tmp.filePath(QStringLiteral("gone.h"))));
        QVERIFY(c.items.isEmpty());
        QVERIFY(c.registry.byIndex.isEmpty());
        QCOMPARE(c.itemLabel(1), QStringLiteral("[1] ?"));
    }

    void duplicatesAndLabels()
    {
        const ItemCatalog c = loadedWith("12,Primeiro,1.0,1,0,0,0,0,0\n12,Segundo,1.0,1,0,0,0,0,0\n");
        QCOMPARE(c.items.size(), 2);
        QVERIFY(c.findById(12));
        // Both lines with id 12 stay in the list, and the lookup gives the first. Comparing
        // addresses shows that the result points into items and is not a copy.
        QCOMPARE(c.findById(12), &c.items.at(0));
        QCOMPARE(c.findById(13), nullptr);
        QCOMPARE(c.itemLabel(12), QStringLiteral("[12] Primeiro"));
        QCOMPARE(c.itemLabel(99999), QStringLiteral("[99999] ?"));
        // Ids of 0 and below get an empty label. The "?" form is for positive ids that are not in
        // the list.
        QCOMPARE(c.itemLabel(0), QString());
        QCOMPARE(c.itemLabel(-3), QString());
    }

    // Two catalogues of the same files share one parse, yet each is its own:
    // a change to one leaves the other as read.
    void cataloguesOfTheSameFilesShareTheParse()
    {
        const QString csv = writeCsv("5,Espada,1.0,1,0,0,0,0,0,EF_DAMAGE,9\n7,Escudo,1.0,1,0,0,0,0,0\n");
        ItemCatalog first;
        ItemCatalog second;
        QVERIFY(first.load(csv, headerPath));
        QVERIFY(second.load(csv, headerPath));
        QCOMPARE(second.items.size(), 2);
        // Equal addresses mean both lists use the same storage. constData() is needed for this, as
        // a non-const access would detach a list and give it storage of its own.
        QVERIFY(second.items.constData() == first.items.constData());
        QCOMPARE(second.itemLabel(7), QStringLiteral("[7] Escudo"));
        QCOMPARE(second.registry.indexForName(QStringLiteral("EF_AC")), 3);
        // Writing through the non-const operator[] detaches the first list, so the new name lands
        // in its own copy. Its findById must then answer from that copy too.
        first.items[0].name = QStringLiteral("Outra");
        QCOMPARE(second.itemLabel(5), QStringLiteral("[5] Espada"));
        QCOMPARE(first.findById(5)->name, QStringLiteral("Outra"));
    }

    // A file rewritten between two loads, even to the same size and within
    // the same second, is read again; so is one rewritten after a parse was
    // started ahead.
    void changedFilesAreParsedAgain_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("loaded before") << false;
        QTest::newRow("parsed ahead") << true;
    }

    void changedFilesAreParsedAgain()
    {
        QFETCH(bool, ahead);
        const QString csv = writeCsv("5,Espada,1.0,1,0,0,0,0,0\n");
        ItemCatalog c;
        // prefetch gives no result to check; what matters is that its parse is of the contents
        // before the rewrite below.
        if (ahead)
            ItemCatalog::prefetch(csv, headerPath);
        else
            QVERIFY(c.load(csv, headerPath));
        // "Adaga_" has six characters like "Espada", so the file keeps its size and the size alone
        // cannot reveal the change.
        QVERIFY(TestFiles::write(csv, "5,Adaga_,1.0,1,0,0,0,0,0\n"));
        QVERIFY(c.load(csv, headerPath));
        QCOMPARE(c.itemLabel(5), QStringLiteral("[5] Adaga_"));
        // Now the list stays and the header changes. A new index of 40 for EF_AC shows that the
        // pair of files counts, not just the list.
        QVERIFY(TestFiles::write(headerPath, "#define EF_AC 40\n"));
        QVERIFY(c.load(csv, headerPath));
        QCOMPARE(c.registry.indexForName(QStringLiteral("EF_AC")), 40);
        // Puts the shared header back for the tests that run after this one.
        QVERIFY(TestFiles::write(headerPath, fixtureHeader()));
        QVERIFY(!c.load(tmp.filePath(QStringLiteral("gone.csv")), headerPath));
        QVERIFY(c.items.isEmpty());
        QCOMPARE(c.lastError, QStringLiteral("Não foi possível ler: %1").arg(tmp.filePath(QStringLiteral("gone.csv"))));
    }

    // Files left alone for a while are known again by their stats instead of
    // their bytes; a write still shows: one of the same size that puts the
    // old modification time back, one that replaces the file by another of
    // the same size and time, one to the header.
    void settledFilesChangedAreParsedAgain_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<QString>("change");
        // Two ways of reading first times three kinds of change give six rows, with tags such as
        // "parsed ahead, list replaced".
        for (const bool ahead : {false, true}) {
            const char* const when = ahead ? "parsed ahead, " : "loaded before, ";
            for (const char* change : {"list in place", "list replaced", "header in place"})
                QTest::newRow(QByteArray(when).append(change).constData()) << ahead << QString::fromLatin1(change);
        }
    }

    void settledFilesChangedAreParsedAgain()
    {
        QFETCH(bool, ahead);
        QFETCH(QString, change);
        const qint64 usualDelay = ItemCatalogFiles::settleDelayMs();
        // A short delay lets files count as settled soon, which keeps the wait below brief.
        ItemCatalogFiles::setSettleDelayMs(300);
        // Puts the usual delay back from its destructor. A failed QVERIFY returns from the middle
        // of the test, and a plain call at the end would then be passed over, leaving 300 ms for
        // later tests.
        struct Restore
        {
            qint64 ms;
            ~Restore() { ItemCatalogFiles::setSettleDelayMs(ms); }
        } restore {usualDelay};

        const QString csv = writeCsv("5,Espada,1.0,1,0,0,0,0,0\n");
        // A header of its own, numbered like the list just written, so the changes below do not
        // touch the one the other tests share.
        const QString header = tmp.filePath(QStringLiteral("Effect_%1.h").arg(counter));
        QVERIFY(TestFiles::write(header, "#define EF_AC 3\n"));
        // Once the files have been left alone long enough, a read keeps their
        // stats (on the local file systems tests run on).
        QTRY_VERIFY_WITH_TIMEOUT(ItemCatalogFiles::read(csv, header).stamped, 20000);
        ItemCatalog c;
        if (ahead)
            ItemCatalog::prefetch(csv, header);
        else
            QVERIFY(c.load(csv, header));
        // A second catalogue reads the files before they change and must still get the old name.
        ItemCatalog unchanged;
        QVERIFY(unchanged.load(csv, header));
        QCOMPARE(unchanged.itemLabel(5), QStringLiteral("[5] Espada"));

        // The same size, and the modification time the file had.
        auto rewrite = [](const QString& path, const QByteArray& bytes, const QString& from) {
            // The times are taken before the write, because path and from can be the same file and
            // writing would replace them.
            struct stat st;
            if (::stat(QFile::encodeName(from).constData(), &st) != 0 || !TestFiles::write(path, bytes))
                return false;
            // utimensat expects the access time first and the modification time second. It sets
            // those two but not the status change time, which the system moves on by itself.
            const timespec times[2] = {st.st_atim, st.st_mtim};
            return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
        };
        if (change == QLatin1String("list in place")) {
            QVERIFY(rewrite(csv, "5,Adaga_,1.0,1,0,0,0,0,0\n", csv));
        } else if (change == QLatin1String("list replaced")) {
            // The new contents are written beside the list and then renamed over it, so the path
            // leads to another file with the same size and modification time.
            const QString other = csv + QStringLiteral(".new");
            QVERIFY(rewrite(other, "5,Adaga_,1.0,1,0,0,0,0,0\n", csv));
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(csv).constData()), 0);
        } else {
            // "EF_AC 4" is as long as "EF_AC 3", so the size stays the same here too.
            QVERIFY(rewrite(header, "#define EF_AC 4\n", header));
        }
        QVERIFY(c.load(csv, header));
        // The side that was left alone is checked as well: a changed header must not disturb the
        // item, nor a changed list the code.
        if (change == QLatin1String("header in place")) {
            QCOMPARE(c.registry.indexForName(QStringLiteral("EF_AC")), 4);
            QCOMPARE(c.itemLabel(5), QStringLiteral("[5] Espada"));
        } else {
            QCOMPARE(c.registry.indexForName(QStringLiteral("EF_AC")), 3);
            QCOMPARE(c.itemLabel(5), QStringLiteral("[5] Adaga_"));
        }
    }

    // A file being written while it is read, or written just before, is
    // not known by its stat: its bytes are compared.
    void freshFilesAreNotStamped()
    {
        const QString csv = writeCsv("5,Espada,1.0,1,0,0,0,0,0\n");
        QVERIFY(!ItemCatalogFiles::read(csv, headerPath).stamped);
        // A file that does not exist has no stat to be known by, so the pair is not stamped
        // either.
        QVERIFY(!ItemCatalogFiles::read(tmp.filePath(QStringLiteral("gone.csv")), headerPath).stamped);
    }

    // A long list is parsed in runs side by side: the items come out whole
    // and in file order, the first of a doubled id found first.
    void longListKeepsFileOrder()
    {
        QByteArray csv;
        const int count = 40000;
        // The value i % 7 ties an effect to its line, so an item that received a neighbour's
        // effects would be noticed.
        for (int i = 1; i <= count; ++i)
            csv += QByteArray::number(i) + ",Item" + QByteArray::number(i) + ",1.0,1,0,0,0,0,0,EF_AC," + QByteArray::number(i % 7) + "\n";
        csv += "77,Segundo,1.0,1,0,0,0,0,0\n";
        const ItemCatalog c = loadedWith(csv);
        QCOMPARE(c.items.size(), count + 1);
        for (int i = 0; i < count; ++i) {
            // Position i holds id i + 1, since ids start at 1. A run put in the wrong place would
            // break this at its first item.
            QCOMPARE(c.items.at(i).id, i + 1);
            QCOMPARE(c.items.at(i).effects.size(), 1);
            QCOMPARE(c.items.at(i).effects.first().value, (i + 1) % 7);
        }
        QCOMPARE(c.items.last().name, QStringLiteral("Segundo"));
        QCOMPARE(c.itemLabel(77), QStringLiteral("[77] Item77"));
        QCOMPARE(c.itemLabel(count), QStringLiteral("[%1] Item%1").arg(count));
    }

    // A long list is cut into parts decoded side by side: a part begins
    // just after a line feed, so names outside ASCII, every kind of line
    // end and a byte order mark at the start of a line far into the file
    // (a character there, which no id starts with) read as in one piece.
    void longListReadsAsOnePiece()
    {
        QByteArray csv = "\xEF\xBB\xBF";
        const QByteArray ends[] = {"\n", "\r\n", "\r"};
        QList<int> ids;
        const int count = 60000;
        for (int i = 1; i <= count; ++i) {
            // Lines whose number divides by 100 have no mark in front and are kept, which leaves
            // 600 items with ids from 100 to 60000.
            const bool kept = i % 100 == 0;
            if (!kept)
                csv += "\xEF\xBB\xBF";
            // The line ending follows i % 3, and the kept lines meet all three: 100 ends in CR LF,
            // 200 in CR and 300 in LF. The accented letters take two bytes each, so a part that
            // began inside one would spoil the name.
            csv += QByteArray::number(i) + ",Po\xC3\xA7\xC3\xA3o_" + QByteArray::number(i) + ",1.0,1,0,0,0,0,0,EF_AC,"
                   + QByteArray::number(i % 7) + ends[i % 3];
            if (kept)
                ids << i;
        }
        const ItemCatalog c = loadedWith(csv);
        QList<int> got;
        for (const GameItem& item : c.items)
            got << item.id;
        QCOMPARE(got, ids);
        for (const GameItem& item : c.items) {
            QCOMPARE(item.name, QString::fromUtf8("Poção_%1").arg(item.id));
            QCOMPARE(item.effects.size(), 1);
            QCOMPARE(item.effects.first().value, item.id % 7);
        }
    }

    // Lookups by id through the id table follow items added after the load.
    void idLookupFollowsAddedItems()
    {
        ItemCatalog c = loadedWith("3,Tres,1.0,1,0,0,0,0,0\n");
        // parseLine appends to a catalogue that has already been loaded. The new id must be found
        // without another load, and the old one must still be.
        QVERIFY(c.parseLine(QStringLiteral("9,Nove,1.0,1,0,0,0,0,0")));
        QCOMPARE(c.itemLabel(9), QStringLiteral("[9] Nove"));
        QCOMPARE(c.itemLabel(3), QStringLiteral("[3] Tres"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("ids");

        // The text is trimmed to "82" and matched against ids and names alike: 82, 182 and 820 by
        // id, 7 by its name Livro_82. Hits come in file order, not by how well they match, and 28
        // is no hit.
        QTest::newRow("id substring, blanks around") << "  82 " << 500 << QList<int>{82, 182, 820, 7};
        QTest::newRow("name any case") << "ESPADA" << 500 << QList<int>{1, 820};
        // Lower-case "poção" must find "POÇÃO_Azul", so case is folded beyond ASCII.
        QTest::newRow("accented name") << "poção" << 500 << QList<int>{5};
        // Espada_Longa and Arco fill the limit of two, and Cajado, which also holds an "a", is
        // left out.
        QTest::newRow("limit") << "a" << 2 << QList<int>{1, 82};
        // An empty text finds nothing, although it is contained in each name.
        QTest::newRow("empty") << "" << 500 << QList<int>{};
        QTest::newRow("blank") << "   " << 500 << QList<int>{};
        QTest::newRow("no hit") << "zzz" << 500 << QList<int>{};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QList<int>, ids);

        const ItemCatalog c = loadedWith("1,Espada_Longa,1.0,1,0,0,0,0,0\n"
                                         "82,Arco,1.0,1,0,0,0,0,0\n"
                                         "182,Cajado,1.0,1,0,0,0,0,0\n"
                                         "5,POÇÃO_Azul,1.0,1,0,0,0,0,0\n"
                                         "820,Espada_Curta,1.0,1,0,0,0,0,0\n"
                                         "7,Livro_82,1.0,1,0,0,0,0,0\n"
                                         "28,Elmo,1.0,1,0,0,0,0,0\n");
        QList<int> got;
        // The hits are pointers into the catalogue's items, so they are valid while it lives and
        // its list stays unchanged.
        for (const GameItem* item : c.searchItems(text, limit))
            got << item->id;
        QCOMPARE(got, ids);
    }

    void equipPos_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "0 — Consumível / uso / face";
        QTest::newRow("1") << 1 << "1 — Arma ou corpo base";
        QTest::newRow("2") << 2 << "2 — Armadura (peito)";
        QTest::newRow("3") << 3 << "3 — slot especial";
        QTest::newRow("4") << 4 << "4 — Calça";
        QTest::newRow("8") << 8 << "8 — Luva";
        QTest::newRow("16") << 16 << "16 — Bota";
        QTest::newRow("32") << 32 << "32 — Elmo";
        QTest::newRow("64") << 64 << "64 — Brinco";
        QTest::newRow("128") << 128 << "128 — Colar";
        // 192 is 128 + 64, the values of Colar and Brinco, but has a label of its own. A
        // combination without one, such as 3, falls back to "slot especial".
        QTest::newRow("192") << 192 << "192 — Montaria / pet";
        QTest::newRow("256") << 256 << "256 — Escudo";
        QTest::newRow("negative") << -1 << "-1 — slot especial";
    }

    void equipPos()
    {
        QFETCH(int, pos);
        QFETCH(QString, label);
        QCOMPARE(ItemCatalog::describeEquipPos(pos), label);
        // The item's own label and the static function must give the same text.
        GameItem item;
        item.pos = pos;
        QCOMPARE(item.equipPosLabel(), label);
    }

    void bonusSummary()
    {
        // EF_NONE with 0 or -2 is left out of the summary, which makes the first one empty; with 5
        // it is shown. Other effects appear with a negative value too, and "ef_ac" is written as
        // EF_AC.
        const ItemCatalog c = loadedWith("1,A,1.0,1,0,0,0,0,0,EF_NONE,0,EF_NONE,-2\n"
                                         "2,B,1.0,1,0,0,0,0,0,EF_NONE,5,EF_DAMAGE,30,ef_ac,-1\n");
        QCOMPARE(c.items.size(), 2);
        QCOMPARE(c.items.at(0).bonusSummary(c.registry), QString());
        QCOMPARE(c.items.at(1).bonusSummary(c.registry),
                 QStringLiteral("EF_NONE [0]: 5 · EF_DAMAGE [2]: 30 · EF_AC [3]: -1"));
    }

    // A CR-only file keeps every line (the second item's effects stay its
    // own), and a CR inside a line ends it instead of vanishing.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("effectCounts");

        QTest::newRow("CR only") << QByteArray("1,A,1.0,1,0,0,0,0,0,EF_AC,5\r2,B,1.0,1,0,0,0,0,0,EF_DAMAGE,7\r")
                                 << QList<int>{1, 2} << QList<int>{1, 1};
        QTest::newRow("CR LF and CR mixed")
            << QByteArray("1,A,1.0,1,0,0,0,0,0\r\n2,B,1.0,1,0,0,0,0,0,EF_AC,1\r3,C,1.0,1,0,0,0,0,0\n")
            << QList<int>{1, 2, 3} << QList<int>{0, 1, 0};
        // The CR cuts the line in two. The first half keeps EF_AC and ends in a lone "EF_DA",
        // which makes no effect; the second, "MAGE,7", is too short for an item. Were the CR just
        // removed, EF_DAMAGE would appear as a second effect.
        QTest::newRow("CR inside a line") << QByteArray("1,A,1.0,1,0,0,0,0,0,EF_AC,5,EF_DA\rMAGE,7\n")
                                          << QList<int>{1} << QList<int>{1};
    }

    void lineEnds()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, effectCounts);
        const ItemCatalog c = loadedWith(csv);
        QList<int> gotIds, gotCounts;
        for (const GameItem& item : c.items) {
            gotIds << item.id;
            gotCounts << int(item.effects.size());
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotCounts, effectCounts);
    }

    void searchWithoutRoomFindsNothing_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        // The lowest int has no positive counterpart, so code that negates the limit or subtracts
        // from it would overflow.
        QTest::newRow("most negative") << std::numeric_limits<int>::min();
    }

    void searchWithoutRoomFindsNothing()
    {
        QFETCH(int, limit);
        const ItemCatalog c = loadedWith("1,Espada,1.0,1,0,0,0,0,0\n2,Espada_2,1.0,1,0,0,0,0,0\n");
        QVERIFY(c.searchItems(QStringLiteral("espada"), limit).isEmpty());
        // With room for one the same text does find an item, so the empty result above comes from
        // the limit.
        QCOMPARE(c.searchItems(QStringLiteral("espada"), 1).size(), 1);
    }

    // The search index built at load answers exactly as a scan of every
    // item would, names holding the index's own separator included.
    void searchMatchesPlainScan()
    {
        ItemCatalog c;
        QVERIFY(c.registry.loadFromHeader(headerPath));
        // Mixed case, accented letters, a digit that also occurs in ids and, last, U+FFFF, the
        // index's separator.
        const QString letters = QStringLiteral("aBcÉç_9\uFFFF");
        // A fixed seed gives the same names and ids on each run, so a failure can be repeated.
        quint32 seed = 99;
        // A linear congruential generator giving 0 to n - 1. Unsigned arithmetic wraps without
        // undefined behaviour, and the upper bits are used because the low bits of such a
        // generator repeat quickly.
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(n));
        };
        const QStringList needles{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("9"),
                                  QStringLiteral("ç_"), QStringLiteral("1"), QStringLiteral("é9"),
                                  QStringLiteral("\uFFFF"), QStringLiteral("5\uFFFFa"), QStringLiteral("zz")};
        // Compares the search with a direct scan of ids and names. Hits are turned into positions
        // in the list, so order and repeated ids are checked too.
        auto check = [&] {
            for (const QString& needle : needles) {
                QList<int> expected;
                for (int i = 0; i < c.items.size(); ++i) {
                    const GameItem& item = c.items.at(i);
                    if (QString::number(item.id).contains(needle.toLower())
                        || item.name.toLower().contains(needle.toLower()))
                        expected << i;
                }
                // Limits of 1 and 7 cut the hits short, and 100000 lets all of them through. In
                // each case the search must return the first part of the full scan.
                for (const int limit : {1, 7, 100000}) {
                    QList<int> got;
                    for (const GameItem* item : c.searchItems(needle, limit))
                        got << int(item - c.items.constData());
                    QCOMPARE(got, expected.mid(0, limit));
                }
            }
        };
        // First names without the index's separator (one scan of the whole
        // text), then some with it (item by item).
        for (int phase = 0; phase < 2; ++phase) {
            // Adds 200 items per phase, so the second check meets 400. An index made for the first
            // 200 would then miss the rest.
            for (int i = 0; i < 200; ++i) {
                QString name;
                for (int k = 1 + next(6); k > 0; --k)
                    name += letters.at(next(phase == 0 ? letters.size() - 1 : letters.size()));
                c.items.append(GameItem{});
                // Ids lie between 1 and 60, fewer than the items added, so some are bound to
                // repeat.
                c.items.last().id = 1 + next(60);
                c.items.last().name = name;
            }
            check();
        }
        // findById gives the first item of an id, also for items added after the index was built.
        for (int id = 0; id <= 62; ++id) {
            const GameItem* first = nullptr;
            for (const GameItem& item : c.items) {
                if (item.id == id) {
                    first = &item;
                    break;
                }
            }
            QCOMPARE(c.findById(id), first);
        }
        QVERIFY(c.parseLine(QStringLiteral("9001,Novo,1.0,1,0,0,0,0,0")));
        QCOMPARE(c.findById(9001), &c.items.last());
        QCOMPARE(c.searchItems(QStringLiteral("9001"), 5).size(), 1);
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file, and
// moc's code needs the full class before it.
QEL_TEST_MAIN(tst_ItemCatalog)
#include "tst_ItemCatalog.moc"
