/*
 * Checks how MissionsModel reads a missions XML file into MissionInfo records and writes those
 * records back. Load tests turn a record into one line of text with describe() and compare that
 * line; save tests compare bytes, because what was not edited must come out as it went in. Tests
 * on realistic data go through loadDemo(), which writes the demo file into a temporary directory,
 * keeps its bytes and loads it. A model that has loaded a file writes by updating that document,
 * while one that has loaded nothing, or failed to, starts a new one. The tests build their own
 * models and directories, so they share constants and helpers but no state.
 */
#include "TestMain.h"

#include "DemoRelease.h"
#include "InPlaceXmlDocument.h"
#include "MissionsModel.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Gives an item as nine numbers in a fixed order: index, amount, itemId, then the three ef/efv
// pairs. An item with only itemId 5 set and an amount of 1 becomes (0,1,5,0,0,0,0,0,0), and an
// empty list becomes [].
QString items(const QList<MissionRewardItem>& list)
{
    QStringList out;
    for (const MissionRewardItem& i : list)
        out << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
                   .arg(i.index)
                   .arg(i.amount)
                   .arg(i.itemId)
                   .arg(i.ef0)
                   .arg(i.efv0)
                   .arg(i.ef1)
                   .arg(i.efv1)
                   .arg(i.ef2)
                   .arg(i.efv2);
    return QLatin1Char('[') + out.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// One line per mission, so a failing comparison shows what differs.
QString describe(const MissionInfo& m)
{
    // The lists are joined to strings first, so that each one fills a single marker of the final
    // line, however many entries it has.
    QStringList classes;
    for (int c : m.classes)
        classes << QString::number(c);
    QStringList mobs;
    for (const MissionMobReq& r : m.mobs)
        mobs << QStringLiteral("(%1,%2,%3)").arg(r.index).arg(r.name).arg(r.total);
    QStringList drops;
    for (const MissionDropReq& r : m.drops)
        drops << QStringLiteral("(%1,%2,%3)").arg(r.index).arg(r.id).arg(r.total);
    // Each arg() call fills the lowest marker still left, and QString reads %10 to %12 as
    // two-digit markers, so the calls must stay in the order of the numbers. The expected strings
    // in the tests repeat this layout exactly; a change here means a change in all of them.
    return QStringLiteral("id=%1 name='%2' type=%3 classes=[%4] lv=%5-%6 mobs=[%7] drops=[%8] gold=%9 exp=%10 "
                          "free=%11 pass=%12")
        .arg(m.id)
        .arg(m.name)
        .arg(m.type)
        .arg(classes.join(QLatin1Char(',')))
        .arg(m.minLevel)
        .arg(m.maxLevel)
        .arg(mobs.join(QLatin1Char(' ')))
        .arg(drops.join(QLatin1Char(' ')))
        .arg(m.gold)
        .arg(m.exp)
        .arg(items(m.freeItems))
        .arg(items(m.passItems));
}

// What describe() gives for a mission element without children. The upper level is 399 here
// because there is no reqs element at all; the rows below show that an existing reqs without
// maxLevel reads as 0 instead.
const char kEmpty[] = "id=0 name='' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";

// The lines of `after` that are not in `before`, and those of `before` gone
// from `after`, once the common first and last lines are set aside.
struct Change
{
    // Lines found only in the text before the edit, in file order. Empty when the edit just added
    // lines.
    QList<QByteArray> removed;
    QList<QByteArray> added;
};

// Cuts the equal lines from the front, then from the back, and returns what is left of both texts.
// Lines A B C against A X C give removed {B} and added {X}. What is left is one continuous range,
// so two edits far apart would also report the equal lines between them; the tests therefore make
// one edit per comparison.
Change changedLines(const QByteArray& before, const QByteArray& after)
{
    QList<QByteArray> a = before.split('\n');
    QList<QByteArray> b = after.split('\n');
    // The isEmpty() checks come first because first() needs a non-empty list. Equal texts empty
    // both lists here, and the result is two empty lists.
    while (!a.isEmpty() && !b.isEmpty() && a.first() == b.first()) {
        a.removeFirst();
        b.removeFirst();
    }
    // Works on what the first loop left, so no line is matched twice. For a a against a, the first
    // loop uses up the only line of the second text and one a stays as removed.
    while (!a.isEmpty() && !b.isEmpty() && a.last() == b.last()) {
        a.removeLast();
        b.removeLast();
    }
    return {a, b};
}

// Writes the demo missions file under the directory and returns its bytes. A failure comes back as
// an empty array and the error text is dropped, so callers must check for emptiness, as loadDemo()
// does.
QByteArray demoMissions(const QTemporaryDir& dir)
{
    DemoOptions options;
    // The temporary directory stands for the release root, which is why the file is read back from
    // GameServer/Data below it.
    options.root = dir.path();
    QString error;
    if (!writeDemoMissions(options, &error))
        return QByteArray();
    return TestFiles::read(dir.filePath(QStringLiteral("GameServer/Data/Missions.xml")));
}

// The demo file loaded into a model.
bool loadDemo(const QTemporaryDir& dir, MissionsModel* model, QByteArray* bytes)
{
    *bytes = demoMissions(dir);
    // The bytes are read before the model loads, so tests can compare toXml() with the file as it
    // was on disk. An empty array ends the check early and load() is not tried.
    return !bytes->isEmpty() && model->load(dir.filePath(QStringLiteral("GameServer/Data/Missions.xml")));
}

// A new mission with every part filled.
MissionInfo fullMission()
{
    // The record behind kFullMission: any change to a value here must be made there too. Both
    // loading and writing are checked with it, so the values are chosen to be awkward where that
    // matters.
    MissionInfo m;
    m.id = 5;
    // Holds the characters &, < and >, which must be escaped in the XML and come back unescaped on
    // loading.
    m.name = QStringLiteral("Lobos & <Aranhas>");
    m.type = 2;
    m.classes = {2, 3};
    m.minLevel = 10;
    m.maxLevel = 90;
    m.mobs = {{0, QStringLiteral("LoboCinzento"), 30}};
    m.drops = {{0, 44, 5}};
    // Larger than 2147483647, so it would not survive a 32-bit field on the way in or out.
    m.gold = 3000000000LL;
    m.exp = -1;
    MissionRewardItem free;
    free.index = 0;
    free.amount = 2;
    free.itemId = 5;
    free.ef0 = 7;
    free.efv0 = 5;
    free.ef1 = 39;
    free.efv1 = 3;
    // The ef2 and efv2 fields are not set above and are written as 0. passItems stays empty, so
    // the written form also covers a reward part with an empty items element.
    m.freeItems = {free};
    return m;
}

// The exact bytes of a new document holding fullMission(): one space of indentation per depth,
// elements without content closed in place, and a final line break. addAndRemoveMissions() also
// cuts the mission out of this text, so the indentation before the mission element matters there.
const char kFullMission[] = "<?xml version=\"1.0\"?>\n"
                            "<missions>\n"
                            " <mission>\n"
                            "  <id>5</id>\n"
                            "  <name>Lobos &amp; &lt;Aranhas&gt;</name>\n"
                            "  <type>2</type>\n"
                            "  <reqs>\n"
                            "   <classes>\n"
                            "    <class>2</class>\n"
                            "    <class>3</class>\n"
                            "   </classes>\n"
                            "   <minLevel>10</minLevel>\n"
                            "   <maxLevel>90</maxLevel>\n"
                            "  </reqs>\n"
                            "  <quest>\n"
                            "   <mob index=\"0\" name=\"LoboCinzento\" total=\"30\"/>\n"
                            "   <drop index=\"0\" id=\"44\" total=\"5\"/>\n"
                            "  </quest>\n"
                            "  <rewards>\n"
                            "   <gold>3000000000</gold>\n"
                            "   <exp>-1</exp>\n"
                            "   <free>\n"
                            "    <items>\n"
                            "     <item index=\"0\" amount=\"2\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" efv1=\"3\" "
                            "ef2=\"0\" efv2=\"0\"/>\n"
                            "    </items>\n"
                            "   </free>\n"
                            "   <pass>\n"
                            "    <items/>\n"
                            "   </pass>\n"
                            "  </rewards>\n"
                            " </mission>\n"
                            "</missions>\n";

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. The column names declared there must match the names given to
// QFETCH, and so must the types.
class tst_MissionsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one mission element and the describe() line it must load as. loadTable() puts
    // the element into a missions root.
    void loadTable_data()
    {
        // The XML is wrapped in QByteArray explicitly because Qt Test stores a plain string
        // literal streamed into a row as a QString, which suits the second column but not this
        // one.
        QTest::addColumn<QByteArray>("mission");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no children") << QByteArray("<mission/>") << QString::fromLatin1(kEmpty);
        // The default upper level of 399 applies only when reqs is absent. Once the element
        // exists, a missing minLevel or maxLevel reads as 0, hence 0-0 here and 5-0 in the next
        // row.
        QTest::newRow("empty reqs") << QByteArray("<mission><reqs/></mission>")
                                    << "id=0 name='' type=0 classes=[] lv=0-0 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
        QTest::newRow("reqs without maxLevel")
            << QByteArray("<mission><reqs><minLevel>5</minLevel></reqs></mission>")
            << "id=0 name='' type=0 classes=[] lv=5-0 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
        // The class list is neither sorted nor stripped of duplicates, and a level of 2000 is not
        // cut down to 399.
        QTest::newRow("classes kept as written")
            << QByteArray("<mission><reqs><classes><class>7</class><class>2</class><class>2</class></classes>"
                          "<minLevel>1</minLevel><maxLevel>2000</maxLevel></reqs></mission>")
            << "id=0 name='' type=0 classes=[7,2,2] lv=1-2000 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
        // The whole text has to be a decimal integer. 7x does not read as 7, nor 12e3 as 12000,
        // nor 0x10 as 16; each gives 0, and the load still succeeds.
        QTest::newRow("bad numbers read as 0")
            << QByteArray("<mission><id>abc</id><type>7x</type><reqs><minLevel>1.5</minLevel><maxLevel></maxLevel>"
                          "</reqs><rewards><gold>12e3</gold><exp>0x10</exp></rewards></mission>")
            << "id=0 name='' type=0 classes=[] lv=0-0 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
        // Blanks around a number are ignored, but those in a name belong to the name and are kept.
        QTest::newRow("blanks around numbers")
            << QByteArray("<mission><id> 42 </id><name>  dois espacos  </name></mission>")
            << "id=42 name='  dois espacos  ' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
        // 2147483648 is one more than a signed 32-bit integer can hold and reads as 0 instead of
        // wrapping to a negative id. The lowest value, -2147483648, still fits.
        QTest::newRow("32-bit limits")
            << QByteArray("<mission><id>2147483648</id><type>-2147483648</type></mission>")
            << "id=0 name='' type=-2147483648 classes=[] lv=0-399 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
        // The gold value needs more than 32 bits, and the exp value is the largest signed 64-bit
        // integer.
        QTest::newRow("64-bit rewards")
            << QByteArray("<mission><rewards><gold>3000000000</gold><exp>9223372036854775807</exp></rewards></mission>")
            << "id=0 name='' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=3000000000 exp=9223372036854775807 "
               "free=[] pass=[]";
        // One past the 64-bit limit reads as 0, just like other bad text. A negative reward is a
        // valid number and stays negative.
        QTest::newRow("beyond 64 bits")
            << QByteArray("<mission><rewards><gold>9223372036854775808</gold><exp>-5</exp></rewards></mission>")
            << "id=0 name='' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=0 exp=-5 free=[] pass=[]";
        // A mob without attributes is still an entry, with index 0, an empty name and total 0.
        // Dropping it would shift the entries after it.
        QTest::newRow("requirements, missing attributes")
            << QByteArray("<mission><quest><mob index=\"3\" name=\"Orc\" total=\"9\"/><mob/>"
                          "<drop index=\"1\" id=\"44\"/></quest></mission>")
            << "id=0 name='' type=0 classes=[] lv=0-399 mobs=[(3,Orc,9) (0,,0)] drops=[(1,44,0)] gold=0 exp=0 "
               "free=[] pass=[]";
        // A missing amount reads as 1, while the other missing attributes read as 0. An amount
        // written as 0 stays 0, so absent and zero must be told apart; a negative amount is kept
        // as well, and the bad index x reads as 0.
        QTest::newRow("items, missing attributes")
            << QByteArray("<mission><rewards><free><items><item itemId=\"5\"/><item amount=\"0\" ef2=\"9\"/>"
                          "<item index=\"x\" amount=\"-3\" itemId=\"7\"/></items></free>"
                          "<pass><items><item index=\"1\" amount=\"2\" itemId=\"11\" ef0=\"1\" efv0=\"2\" ef1=\"3\" "
                          "efv1=\"4\" ef2=\"5\" efv2=\"6\"/></items></pass></rewards></mission>")
            << "id=0 name='' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=0 exp=0 "
               "free=[(0,1,5,0,0,0,0,0,0) (0,0,0,0,0,0,0,9,0) (0,-3,7,0,0,0,0,0,0)] pass=[(1,2,11,1,2,3,4,5,6)]";
        // Items count only inside an items element. The item placed directly in pass is ignored.
        QTest::newRow("free without items")
            << QByteArray("<mission><rewards><gold>1</gold><free/><pass><item itemId=\"1\"/></pass></rewards></mission>")
            << "id=0 name='' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=1 exp=0 free=[] pass=[]";
        QTest::newRow("first of repeated children")
            << QByteArray("<mission><id>1</id><id>2</id><name>a</name><name>b</name></mission>")
            << "id=1 name='a' type=0 classes=[] lv=0-399 mobs=[] drops=[] gold=0 exp=0 free=[] pass=[]";
    }

    void loadTable()
    {
        QFETCH(QByteArray, mission);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(TestFiles::write(path, "<?xml version=\"1.0\"?>\n<missions>" + mission + "</missions>\n"));
        MissionsModel model;
        QVERIFY2(model.load(path), qPrintable(model.lastError));
        // A successful load must leave no error text behind.
        QVERIFY(model.lastError.isEmpty());
        QCOMPARE(model.missions.size(), 1);
        QCOMPARE(describe(model.missions.first()), expected);
        // sourceIndex is the record's position among the mission elements that were loaded; this
        // file has one, so it is 0.
        QCOMPARE(model.missions.first().sourceIndex, 0);
    }

    // Only direct mission children of the root count, whatever its name.
    void rootAndOtherChildren()
    {
        // The mission with id 2 sits inside grupo, so it is skipped and ids 1 and 3 are loaded
        // from a root named lista.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(TestFiles::write(path, "<lista><mission><id>1</id></mission><grupo><mission><id>2</id></mission>"
                                       "</grupo><!-- c --><mission><id>3</id></mission></lista>"));
        MissionsModel model;
        QVERIFY(model.load(path));
        QCOMPARE(model.missions.size(), 2);
        QCOMPARE(model.missions.at(0).id, 1);
        QCOMPARE(model.missions.at(1).id, 3);
        // The nested mission and the comment do not count towards the position: id 3 is the second
        // direct mission child and gets 1.
        QCOMPARE(model.missions.at(1).sourceIndex, 1);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << "missing" << "Arquivo nao encontrado: " << true;
        QTest::newRow("folder") << "folder" << "Falha ao abrir " << false;
        // A plain open of a pipe for reading waits until something opens it for writing. Nothing
        // does so here, so load() has to refuse the path without waiting, or the test would hang.
        QTest::newRow("fifo") << "fifo" << "Falha ao abrir " << false;
        QTest::newRow("not well-formed") << "broken" << "XML invalido (3:" << false;
        QTest::newRow("empty file") << "empty" << "XML invalido (" << false;
    }

    void loadFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(bool, missing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        // The kind named missing matches no branch, so nothing is created at the path.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("broken"))
            QVERIFY(TestFiles::write(path, "<missions>\n<mission>\n</missions>\n"));
        else if (kind == QLatin1String("empty"))
            QVERIFY(TestFiles::write(path, ""));

        MissionsModel model;
        // A record is put in beforehand so that the check below proves that a failed load clears
        // the list and does not merely leave it empty.
        model.missions.append(MissionInfo());
        QVERIFY(!model.load(path));
        QVERIFY(model.missions.isEmpty());
        QCOMPARE(model.fileMissing, missing);
        QVERIFY2(model.lastError.startsWith(prefix), qPrintable(model.lastError));
        // Messages about opening the file end with its path, while those about its XML give a
        // position, so the path is checked only for the former.
        if (kind != QLatin1String("broken") && kind != QLatin1String("empty"))
            QVERIFY(model.lastError.endsWith(path));
    }

    // A file written from scratch is exactly the written form.
    void freshDocumentBytes()
    {
        // This model has loaded nothing, so it writes a new document. With no missions the root is
        // closed in place.
        MissionsModel model;
        QCOMPARE(model.toXml(), QByteArray("<?xml version=\"1.0\"?>\n<missions/>\n"));
        model.missions.append(fullMission());
        QCOMPARE(model.toXml(), QByteArray(kFullMission));

        // A mission made without requirements or items writes its defaults.
        MissionsModel plain;
        // The defaults of MissionInfo show in the output: the upper level is 399 and all the parts
        // are present though empty, unlike a loaded mission, which gets only the parts that
        // changed.
        plain.missions.append(MissionInfo());
        QCOMPARE(plain.toXml(), QByteArray("<?xml version=\"1.0\"?>\n<missions>\n <mission>\n  <id>0</id>\n  <name/>\n"
                                           "  <type>0</type>\n  <reqs>\n   <classes/>\n   <minLevel>0</minLevel>\n"
                                           "   <maxLevel>399</maxLevel>\n  </reqs>\n  <quest/>\n  <rewards>\n"
                                           "   <gold>0</gold>\n   <exp>0</exp>\n   <free>\n    <items/>\n   </free>\n"
                                           "   <pass>\n    <items/>\n   </pass>\n  </rewards>\n </mission>\n"
                                           "</missions>\n"));
    }

    // After a failed load the model starts a new document.
    void failedLoadSavesFresh()
    {
        // The file breaks off after a comment and an open mission. Neither may turn up in the
        // output, which must equal the one from a model that never loaded anything.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(TestFiles::write(path, "<missions><!-- c --><mission>"));
        MissionsModel model;
        QVERIFY(!model.load(path));
        model.missions.append(fullMission());
        QCOMPARE(model.toXml(), QByteArray(kFullMission));
    }

    void saveWritesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        MissionsModel model;
        model.missions.append(fullMission());
        // Filled in advance to show that a successful save does not touch the error string.
        QString error = QStringLiteral("untouched");
        QVERIFY(model.save(path, &error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QCOMPARE(TestFiles::read(path), QByteArray(kFullMission));

        // A second model reads the file back, which also proves that the escaped name returns to
        // its original text.
        MissionsModel again;
        QVERIFY(again.load(path));
        QCOMPARE(describe(again.missions.first()), describe(fullMission()));
    }

    void saveIntoMissingFolderFails()
    {
        // The Data folder is not created here, and save() must not create it either; it fails and
        // names the path.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data/Missions.xml.tmp_qel"));
        MissionsModel model;
        QString error;
        QVERIFY(!model.save(path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao gravar %1").arg(path)), qPrintable(error));
        QVERIFY(!QFile::exists(path));
        // The error pointer may be null: the save fails in the same way, just without a message.
        QVERIFY(model.save(path, nullptr) == false);
    }

    // Loading and saving without an edit gives the file back byte for byte.
    void demoRoundTrip()
    {
        QTemporaryDir dir;
        MissionsModel model;
        QByteArray bytes;
        QVERIFY(loadDemo(dir, &model, &bytes));
        // Later tests rely on this content: they edit the mission at position 1, with id 12, and
        // expect its exact values in the lines that change.
        QCOMPARE(model.missions.size(), 3);
        QCOMPARE(describe(model.missions.at(1)),
                 QStringLiteral("id=12 name='Guardioes de Arch e Celestial' type=1 classes=[2,3] lv=150-250 "
                                "mobs=[(0,GolemRubro,15) (1,TrollRubro,10)] drops=[(0,44,5)] gold=3500000000 "
                                "exp=9000000000 free=[(0,1,5,7,5,39,3,0,0) (1,3,29,0,0,0,0,0,0)] "
                                "pass=[(0,1,11,40,2,0,0,0,0)]"));
        // The bytes can match because the demo file already has the layout the model writes. A
        // compact file comes out indented instead, as in missingPartsAreAddedInPlace().
        QCOMPARE(model.toXml(), bytes);
    }

    // Each edit changes the lines of the edited element and nothing else.
    void editChangesOnlyItsElement_data()
    {
        // The edit column picks the branch in the test slot, and the other two hold the one line
        // expected to go and the one expected to appear. An empty array means no line on that
        // side.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("removed");
        QTest::addColumn<QByteArray>("added");
        QTest::newRow("gold") << "gold" << QByteArray("   <gold>3500000000</gold>")
                              << QByteArray("   <gold>4000000000</gold>");
        QTest::newRow("name") << "name" << QByteArray("  <name>Guardioes de Arch e Celestial</name>")
                              << QByteArray("  <name>Guardioes &amp; Cia</name>");
        // The item carries a bound attribute that describe() does not show. It must stay in its
        // place after the attributes the model writes, with only the amount changed.
        QTest::newRow("item amount keeps unknown attribute")
            << "amount"
            << QByteArray("     <item index=\"0\" amount=\"1\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" efv1=\"3\" "
                          "ef2=\"0\" efv2=\"0\" bound=\"1\"/>")
            << QByteArray("     <item index=\"0\" amount=\"4\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" efv1=\"3\" "
                          "ef2=\"0\" efv2=\"0\" bound=\"1\"/>");
        QTest::newRow("one class less") << "classes" << QByteArray("    <class>3</class>") << QByteArray();
        QTest::newRow("mob total") << "mob" << QByteArray("   <mob index=\"1\" name=\"TrollRubro\" total=\"10\"/>")
                                   << QByteArray("   <mob index=\"1\" name=\"TrollRubro\" total=\"11\"/>");
        QTest::newRow("new mob")
            << "newmob" << QByteArray() << QByteArray("   <mob index=\"2\" name=\"OrcCinzento\" total=\"3\"/>");
        QTest::newRow("level") << "level" << QByteArray("   <maxLevel>250</maxLevel>")
                               << QByteArray("   <maxLevel>260</maxLevel>");
        // Each remaining entry keeps the element it was read from, with the
        // attributes the editor does not know.
        QTest::newRow("first free item removed")
            << "removefree"
            << QByteArray("     <item index=\"0\" amount=\"1\" itemId=\"5\" ef0=\"7\" efv0=\"5\" ef1=\"39\" efv1=\"3\" "
                          "ef2=\"0\" efv2=\"0\" bound=\"1\"/>")
            << QByteArray();
        // The mob that stays keeps index 1. The model does not renumber entries; if it did, a
        // second line would change and the comparison would fail.
        QTest::newRow("first mob removed") << "removemob"
                                           << QByteArray("   <mob index=\"0\" name=\"GolemRubro\" total=\"15\"/>")
                                           << QByteArray();
    }

    void editChangesOnlyItsElement()
    {
        // A row whose edit name matches no branch would leave the model unedited, and the
        // comparison would fail because each row expects at least one changed line.
        QFETCH(QString, edit);
        QFETCH(QByteArray, removed);
        QFETCH(QByteArray, added);
        QTemporaryDir dir;
        MissionsModel model;
        QByteArray bytes;
        QVERIFY(loadDemo(dir, &model, &bytes));
        // A reference, so the edits below reach the model itself and not a copy.
        MissionInfo& m = model.missions[1];
        if (edit == QLatin1String("gold"))
            m.gold = 4000000000LL;
        else if (edit == QLatin1String("name"))
            m.name = QStringLiteral("Guardioes & Cia");
        else if (edit == QLatin1String("amount"))
            m.freeItems[0].amount = 4;
        else if (edit == QLatin1String("classes"))
            m.classes = {2};
        else if (edit == QLatin1String("mob"))
            m.mobs[1].total = 11;
        else if (edit == QLatin1String("newmob"))
            m.mobs.append({2, QStringLiteral("OrcCinzento"), 3});
        else if (edit == QLatin1String("level"))
            m.maxLevel = 260;
        else if (edit == QLatin1String("removefree"))
            m.freeItems.removeAt(0);
        else if (edit == QLatin1String("removemob"))
            m.mobs.removeAt(0);
        const Change change = changedLines(bytes, model.toXml());
        // An empty column becomes an empty list, not a list with one empty line, because
        // changedLines() returns no entries for a side without changes.
        QCOMPARE(change.removed, removed.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{removed});
        QCOMPARE(change.added, added.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{added});
    }

    // An entry removed between two others, one added after them: every
    // entry that stays keeps its own element's unknown attributes.
    void removedEntryLeavesTheOthersTheirElements()
    {
        // The first and third entries have an extra attribute and the middle one does not. After B
        // is removed, C is the second record; if records were matched to elements by position, C
        // would be written into B's element and lose c="3".
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        const QByteArray xml = "<missions>\n <mission>\n  <quest>\n   <mob index=\"0\" name=\"A\" total=\"1\" a=\"1\"/>\n"
                               "   <mob index=\"1\" name=\"B\" total=\"2\"/>\n"
                               "   <mob index=\"2\" name=\"C\" total=\"3\" c=\"3\"/>\n"
                               "   <drop index=\"0\" id=\"44\" total=\"5\"/>\n  </quest>\n"
                               "  <rewards>\n   <free>\n    <items>\n"
                               "     <item index=\"0\" amount=\"1\" itemId=\"5\" x=\"0\"/>\n"
                               "     <item index=\"1\" amount=\"1\" itemId=\"6\"/>\n"
                               "     <item index=\"2\" amount=\"1\" itemId=\"7\" x=\"2\"/>\n"
                               "    </items>\n   </free>\n  </rewards>\n </mission>\n</missions>\n";
        QVERIFY(TestFiles::write(path, xml));
        MissionsModel model;
        QVERIFY(model.load(path));
        MissionInfo& m = model.missions[0];
        m.mobs.removeAt(1);
        // With D added there are three mobs again, as many as in the file, so an equal count must
        // not be taken to mean that the elements still match.
        m.mobs.append({3, QStringLiteral("D"), 4});
        m.freeItems.removeAt(1);
        QCOMPARE(model.toXml(),
                 QByteArray("<missions>\n <mission>\n  <quest>\n   <mob index=\"0\" name=\"A\" total=\"1\" a=\"1\"/>\n"
                            "   <mob index=\"2\" name=\"C\" total=\"3\" c=\"3\"/>\n"
                            "   <mob index=\"3\" name=\"D\" total=\"4\"/>\n"
                            "   <drop index=\"0\" id=\"44\" total=\"5\"/>\n  </quest>\n"
                            "  <rewards>\n   <free>\n    <items>\n"
                            "     <item index=\"0\" amount=\"1\" itemId=\"5\" x=\"0\"/>\n"
                            "     <item index=\"2\" amount=\"1\" itemId=\"7\" x=\"2\"/>\n"
                            "    </items>\n   </free>\n  </rewards>\n </mission>\n</missions>\n"));

        // A first mob in a quest that has only drops goes before them.
        QVERIFY(TestFiles::write(path, "<missions><mission><quest><drop index=\"0\" id=\"1\" total=\"1\"/></quest>"
                                       "</mission></missions>"));
        // The same model loads a second file, which replaces its records. The reference m belongs
        // to the old list and must not be used from here on, so the record is fetched again.
        QVERIFY(model.load(path));
        model.missions[0].mobs.append({0, QStringLiteral("A"), 1});
        // The compact input comes out indented, with the new mob directly before the drop.
        QVERIFY(model.toXml().contains("   <mob index=\"0\" name=\"A\" total=\"1\"/>\n   <drop "));
    }

    // A typed text holding a character XML does not allow is refused, naming
    // the field, the mission and the character; nothing is written.
    void controlCharacterRefusesTheSave_data()
    {
        // Field 0 is the mission name, 1 the name of the second mob already in the file, and 2 the
        // name of a newly added mob.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        // A \x escape takes in all the hexadecimal digits that follow it. The r after \x01 is not
        // one, so the escape ends there as intended.
        QTest::newRow("name U+0001") << 0 << QStringLiteral("Gua\x01rdioes") << QStringLiteral("\"Nome\"");
        QTest::newRow("name U+000B") << 0 << QStringLiteral("\x0B") << QStringLiteral("\"Nome\"");
        // The message counts rows from 1, so the mob at position 1 is linha 2 and the one added
        // after the two in the demo is linha 3.
        QTest::newRow("mob name U+001F") << 1 << QStringLiteral("Golem\x1F") << QStringLiteral("Nome do monstro (linha 2)");
        QTest::newRow("new mob U+0008") << 2 << QStringLiteral("\x08") << QStringLiteral("Nome do monstro (linha 3)");
    }

    void controlCharacterRefusesTheSave()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, named);
        QTemporaryDir dir;
        MissionsModel model;
        QByteArray bytes;
        QVERIFY(loadDemo(dir, &model, &bytes));
        MissionInfo& m = model.missions[1];
        if (field == 0)
            m.name = value;
        else if (field == 1)
            m.mobs[1].name = value;
        else
            m.mobs.append({2, value, 1});
        const QString target = dir.filePath(QStringLiteral("out.xml"));
        QString error;
        QVERIFY(!model.save(target, &error));
        // The expected character code is computed from the value itself: forbiddenCharacter()
        // finds the character and characterCode() gives its text, so each row needs only the value
        // and the field name.
        QVERIFY2(error.contains(named) && error.contains(QLatin1String("missao 12"))
                     && error.contains(InPlaceXmlDocument::characterCode(value, InPlaceXmlDocument::forbiddenCharacter(value)))
                     && error.contains(QLatin1String("Nada foi gravado")),
                 qPrintable(error));
        // The target is a path that did not exist before, so its absence shows that the refused
        // save left no file behind.
        QVERIFY(!QFile::exists(target));
        // Called without arguments, toXml() can report a refusal only by returning an empty array.
        QVERIFY(model.toXml().isEmpty());
    }

    // A value inside an element that holds other elements reads as all the
    // text inside; untouched it stays, changed it is refused by name.
    void valueWithChildElements_data()
    {
        // Field 0 is the id, 1 the name and 2 the gold. The second column is the label by which
        // the error must name the field.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("named");
        QTest::newRow("id") << 0 << QStringLiteral("\"ID\"");
        QTest::newRow("name") << 1 << QStringLiteral("\"Nome\"");
        QTest::newRow("gold") << 2 << QStringLiteral("\"Gold\"");
    }

    void valueWithChildElements()
    {
        QFETCH(int, field);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        // The text of inner elements is joined to the outer text: the id is 3 once the blanks are
        // ignored, the name is a plus c, and the gold is 1 plus 2 read as 12.
        const QByteArray xml = "<missions>\n <mission>\n  <id>\n   <x>3</x>\n  </id>\n  <name>a<b>c</b></name>\n"
                               "  <rewards>\n   <gold>1<k>2</k></gold>\n  </rewards>\n </mission>\n</missions>\n";
        QVERIFY(TestFiles::write(path, xml));
        MissionsModel model;
        QVERIFY(model.load(path));
        MissionInfo& m = model.missions[0];
        QCOMPARE(m.id, 3);
        QCOMPARE(m.name, QStringLiteral("ac"));
        QCOMPARE(m.gold, qint64(12));
        // Written back without an edit, the inner elements are all still there.
        QCOMPARE(model.toXml(), xml);
        m.minLevel = 4; // another field changes as usual
        QVERIFY(model.toXml().contains("<minLevel>4</minLevel>"));
        // Changing such a value would mean replacing the elements inside it, so each of these
        // edits must make the whole write fail.
        if (field == 0)
            m.id = 9;
        else if (field == 1)
            m.name = QStringLiteral("z");
        else
            m.gold = 5;
        QByteArray bytes;
        QString error;
        // This form of toXml() returns false and fills in the reason, and the output array has to
        // be empty then, not half written.
        QVERIFY(!model.toXml(&bytes, &error));
        QVERIFY(bytes.isEmpty());
        // The mission as the list shows it, with its new id.
        QVERIFY2(error.contains(named) && error.contains(field == 0 ? QLatin1String("missao 9") : QLatin1String("missao 3"))
                     && error.contains(QLatin1String("Nada foi gravado")),
                 qPrintable(error));
        // The target is the file that was loaded, so this also checks that a refused save does not
        // damage an existing file.
        QVERIFY(!model.save(path, &error));
        QCOMPARE(TestFiles::read(path), xml);
    }

    // The document type declaration stays as it was; a file that uses its
    // own entities is not written, and the reason is given.
    void doctype()
    {
        // The first half declares an entity without using it, and such a file can be edited and
        // written. The second half uses the entity in a name.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE missions [\n <!ENTITY evento \"Natal\">\n]>\n"
                               "<missions>\n <mission>\n  <id>1</id>\n  <name>Caca</name>\n </mission>\n</missions>\n";
        QVERIFY(TestFiles::write(path, xml));
        MissionsModel model;
        QVERIFY(model.load(path));
        QCOMPARE(model.toXml(), xml);
        model.missions[0].name = QStringLiteral("Lobos");
        // The expected bytes are made from a copy, since replace() changes the array it is called
        // on. Caca occurs once in the text, so exactly the name changes.
        QCOMPARE(model.toXml(), QByteArray(xml).replace("Caca", "Lobos"));

        const QByteArray used = QByteArray(xml).replace("<name>Caca</name>", "<name>Caca de &evento;</name>");
        QVERIFY(TestFiles::write(path, used));
        QVERIFY(model.load(path));
        // The model sees the expanded text, in which the reference &evento; can no longer be told
        // from typed text.
        QCOMPARE(model.missions[0].name, QStringLiteral("Caca de Natal"));
        QString error;
        // Nothing was edited, yet the save is refused: the reference alone is enough, and the
        // message names it.
        QVERIFY(!model.save(path, &error));
        QVERIFY2(error.contains(QLatin1String("&evento;")), qPrintable(error));
        QCOMPARE(TestFiles::read(path), used);
    }

    // A file nested far beyond any missions file is not read.
    void hostileNesting()
    {
        // The elements are all closed in the right order, so the file is well-formed XML and the
        // failure can come only from its depth.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QByteArray xml = "<missions>\n<mission>\n";
        for (int i = 0; i < 20000; ++i)
            xml += "<x>";
        for (int i = 0; i < 20000; ++i)
            xml += "</x>";
        xml += "\n</mission>\n</missions>\n";
        QVERIFY(TestFiles::write(path, xml));
        MissionsModel model;
        QVERIFY(!model.load(path));
        QVERIFY2(model.lastError.startsWith(QLatin1String("XML invalido (3:"))
                     && model.lastError.contains(QLatin1String("aninhados")),
                 qPrintable(model.lastError));
        QVERIFY(model.missions.isEmpty());
        QVERIFY(!model.fileMissing);
    }

    // A value the model read as 0 from bad text stays as written until it is
    // changed.
    void untouchedBadTextStays()
    {
        // The id 007 reads as 7, the type x as 0 and the level as 5 without its blanks. Writing
        // the values back from the record would change all three texts, so only values that differ
        // from what was read may be written.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<missions>\n <mission>\n  <id>007</id>\n  <type>x</type>\n"
                               "  <reqs>\n   <minLevel> 5 </minLevel>\n  </reqs>\n </mission>\n</missions>\n";
        QVERIFY(TestFiles::write(path, xml));
        MissionsModel model;
        QVERIFY(model.load(path));
        QCOMPARE(model.toXml(), xml);
        model.missions[0].maxLevel = 50; // reqs had no maxLevel: it is added after minLevel
        // Since reqs already exists, just the changed maxLevel is added. No classes element
        // appears, and the bad type and the blanks stay.
        QCOMPARE(model.toXml(), QByteArray("<?xml version=\"1.0\"?>\n<missions>\n <mission>\n  <id>007</id>\n"
                                           "  <type>x</type>\n  <reqs>\n   <minLevel> 5 </minLevel>\n"
                                           "   <maxLevel>50</maxLevel>\n  </reqs>\n </mission>\n</missions>\n"));
    }

    // A mission without reqs, quest or rewards gets the part in full form,
    // in its place among the children, once something in it changes.
    void missingPartsAreAddedInPlace()
    {
        // The unknown extra element stands between id and name to show that it keeps its place.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(TestFiles::write(path, "<missions><mission><id>1</id><extra/><name>a</name></mission></missions>"));
        MissionsModel model;
        QVERIFY(model.load(path));
        model.missions[0].minLevel = 10;
        model.missions[0].gold = 5;
        // One changed level brings in the whole reqs element and one changed gold the whole
        // rewards element, with defaults for the rest. There is no type or quest in the output
        // because nothing in them changed.
        QCOMPARE(model.toXml(), QByteArray("<missions>\n <mission>\n  <id>1</id>\n  <extra/>\n  <name>a</name>\n"
                                           "  <reqs>\n   <classes/>\n   <minLevel>10</minLevel>\n"
                                           "   <maxLevel>399</maxLevel>\n  </reqs>\n  <rewards>\n   <gold>5</gold>\n"
                                           "   <exp>0</exp>\n   <free>\n    <items/>\n   </free>\n   <pass>\n"
                                           "    <items/>\n   </pass>\n  </rewards>\n </mission>\n</missions>\n"));
    }

    // Added missions follow the one before them in full form; removed ones
    // go with their lines; the comments and unknown content stay.
    void addAndRemoveMissions()
    {
        QTemporaryDir dir;
        MissionsModel model;
        QByteArray bytes;
        QVERIFY(loadDemo(dir, &model, &bytes));
        // With the first mission gone, id 12 must come directly after the root's opening line, and
        // the new record goes behind the last one that was loaded.
        model.missions.removeAt(0);
        model.missions.append(fullMission());
        const QByteArray out = model.toXml();
        QVERIFY(out.startsWith("<?xml version=\"1.0\"?>\n<!-- Missoes diarias da release de demonstracao -->\n"
                               "<missions>\n <mission>\n  <id>12</id>\n"));
        QVERIFY(!out.contains("Caca aos Lobos"));
        // A comment and an element that the model has no field for must outlive the edits around
        // them, as must the bound attribute checked next.
        QVERIFY(out.contains("  <!-- repeticao lida por outra ferramenta do servidor -->\n  <repeat>diaria</repeat>\n"));
        QVERIFY(out.contains(" bound=\"1\"/>"));
        // The new mission, cut from the fresh document, closes the list.
        QByteArray fresh(kFullMission);
        // Drops the declaration and the opening root tag. The closing root tag stays in the text,
        // so the check below also proves that nothing follows the new mission.
        fresh = fresh.mid(fresh.indexOf(" <mission>"));
        QVERIFY(out.endsWith(fresh));

        MissionsModel again;
        const QString path = dir.filePath(QStringLiteral("again.xml"));
        QVERIFY(TestFiles::write(path, out));
        QVERIFY(again.load(path));
        // Three missions in the demo, less one removed, plus one added.
        QCOMPARE(again.missions.size(), 3);
        QCOMPARE(describe(again.missions.at(2)), describe(fullMission()));
    }

    // Removing every mission keeps the rest of the document.
    void emptyListKeepsTheRest()
    {
        QTemporaryDir dir;
        MissionsModel model;
        QByteArray bytes;
        QVERIFY(loadDemo(dir, &model, &bytes));
        model.missions.clear();
        // The comment before the root stays, and the root, now without children, is closed in
        // place.
        QCOMPARE(model.toXml(),
                 QByteArray("<?xml version=\"1.0\"?>\n<!-- Missoes diarias da release de demonstracao -->\n<missions/>\n"));
    }

    // Records in another order move their elements; a record copied twice
    // writes the second copy as a new mission.
    void reorderAndDuplicate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        QVERIFY(TestFiles::write(path, "<missions><mission><id>1</id></mission><!-- x --><mission><id>2</id></mission>"
                                       "<tail/></missions>"));
        MissionsModel model;
        QVERIFY(model.load(path));
        model.missions.swapItemsAt(0, 1);
        // The comment stays ahead of id 2, which it preceded in the file, and id 1 moves behind
        // both. The tail element remains last, after the missions.
        QCOMPARE(model.toXml(), QByteArray("<missions>\n <!-- x -->\n <mission>\n  <id>2</id>\n </mission>\n"
                                           " <mission>\n  <id>1</id>\n </mission>\n <tail/>\n</missions>\n"));
        // Copying the record copies its sourceIndex too, so two records now point to the same
        // element. After the swap, position 0 holds the mission with id 2.
        model.missions.append(model.missions.at(0));
        const QByteArray out = model.toXml();
        QCOMPARE(out.count("<id>2</id>"), 2);
        // One of the two keeps the short element from the file. The other is written in full,
        // which shows in the name and type lines that the file did not have.
        QVERIFY(out.contains("  <id>2</id>\n  <name/>\n  <type>0</type>\n"));
    }

    // The root is always written as missions; its other children stay.
    void rootIsRenamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Missions.xml"));
        // The root has another name and an attribute of its own; the name changes on writing,
        // while the attribute and the unknown child are kept.
        QVERIFY(TestFiles::write(path, "<lista versao=\"2\"><mission><id>1</id></mission><outro/></lista>"));
        MissionsModel model;
        QVERIFY(model.load(path));
        QCOMPARE(model.toXml(), QByteArray("<missions versao=\"2\">\n <mission>\n  <id>1</id>\n </mission>\n <outro/>\n"
                                           "</missions>\n"));
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs the matching .moc file included after
// it, so the include below has to stay at the end.
QEL_TEST_MAIN(tst_MissionsModel)
#include "tst_MissionsModel.moc"
