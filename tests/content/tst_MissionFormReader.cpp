#include "TestMain.h"

#include "MissionFormReader.h"
#include "MissionInfo.h"

namespace {

MissionFormCell cell(const QString& text, bool edited = false)
{
    MissionFormCell c;
    c.text = text;
    c.present = true;
    c.edited = edited;
    return c;
}

MissionFormRow formRow(int origin, const QList<MissionFormCell>& cells)
{
    MissionFormRow r;
    r.origin = origin;
    r.cells = cells;
    return r;
}

MissionInfo sampleMission()
{
    MissionInfo m;
    m.id = 7;
    m.name = QStringLiteral("Lobos");
    m.classes = {2, 3}; // the form shows only the first
    m.minLevel = -4;    // shown as it is
    m.maxLevel = 399;
    m.gold = 5000000000LL;
    m.exp = 12;
    MissionMobReq wolf;
    wolf.index = 3;
    wolf.name = QStringLiteral("Lobo");
    wolf.total = 10;
    MissionMobReq bear;
    bear.index = 5;
    bear.name = QStringLiteral("Urso");
    bear.total = 2;
    m.mobs = {wolf, bear};
    MissionRewardItem item;
    item.index = 2;
    item.amount = 1;
    item.itemId = 412;
    item.ef0 = 1;
    item.efv0 = 9;
    item.ef1 = 60; // not on screen
    item.efv1 = 61;
    m.freeItems = {item};
    m.sourceIndex = 4;
    return m;
}

// The form as the editor fills it from sampleMission().
MissionForm filledForm()
{
    MissionForm f;
    f.id = 7;
    f.name = QStringLiteral("Lobos");
    f.classChoice = 1;
    f.classNumber = 2;
    f.minLevel = -4;
    f.maxLevel = 399;
    f.gold = QStringLiteral("5000000000");
    f.exp = QStringLiteral("12");
    f.mobs = {formRow(0, {cell("Lobo"), cell("10")}), formRow(1, {cell("Urso"), cell("2")})};
    f.freeItems = {formRow(0, {cell("412"), cell("1"), cell("1"), cell("9")})};
    return f;
}

} // namespace

Q_DECLARE_METATYPE(MissionFormRow)

class tst_MissionFormReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A form nobody touched gives the mission back as it was: the further
    // classes, the 64-bit gold, the hidden effect pairs, the indexes.
    void untouchedFormKeepsTheMission()
    {
        const MissionInfo read = sampleMission();
        MissionInfo m = read;
        MissionFormReader::apply(read, filledForm(), filledForm(), &m);
        QCOMPARE(m.classes, read.classes);
        QCOMPARE(m.gold, read.gold);
        QCOMPARE(m.minLevel, -4);
        QCOMPARE(m.mobs, read.mobs);
        QCOMPARE(m.freeItems, read.freeItems);
        QCOMPARE(m.sourceIndex, 4);
    }

    // Each changed field is taken; the others stay as read.
    void changedFields()
    {
        const MissionInfo read = sampleMission();
        MissionForm now = filledForm();
        now.name = QStringLiteral("Ursos");
        now.classChoice = 3;
        now.classNumber = 4;
        now.maxLevel = 200;
        now.exp = QStringLiteral(" -9000000000 ");
        MissionInfo m = read;
        MissionFormReader::apply(read, filledForm(), now, &m);
        QCOMPARE(m.name, QStringLiteral("Ursos"));
        QCOMPARE(m.classes, (QList<int>{4}));
        QCOMPARE(m.maxLevel, 200);
        QCOMPARE(m.exp, -9000000000LL);
        QCOMPARE(m.id, 7);
        QCOMPARE(m.minLevel, -4);
        QCOMPARE(m.gold, 5000000000LL);
    }

    // A reward field that holds no number keeps the value the mission has
    // now, not the one it was read with.
    void rewardWhileTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("sign only") << QStringLiteral("-");
        QTest::newRow("too large") << QStringLiteral("9999999999999999999");
    }

    void rewardWhileTyped()
    {
        QFETCH(QString, text);
        const MissionInfo read = sampleMission();
        MissionForm now = filledForm();
        now.gold = text;
        MissionInfo m = read;
        m.gold = 77; // taken from an earlier edit
        MissionFormReader::apply(read, filledForm(), now, &m);
        QCOMPARE(m.gold, 77LL);
    }

    // Monster rows: an edited cell is taken, a blank edited name drops the
    // row, a new row gets its position as index unless a kept row has it.
    void mobRows()
    {
        MissionInfo read = sampleMission();
        read.mobs[1].index = 2;
        MissionForm now = filledForm();
        now.mobs = {formRow(1, {cell("Urso"), cell("x", true)}),          // total edited to no number
                    formRow(0, {cell("  ", true), cell("10")}),           // name cleared
                    formRow(-1, {cell(" Orc ", true), cell("4", true)}),  // new: position 2
                    formRow(-1, {cell("Troll", true), cell("1", true)})}; // new: position 3
        MissionInfo m = read;
        MissionFormReader::apply(read, filledForm(), now, &m);
        QCOMPARE(m.mobs.size(), 3);
        QCOMPARE(m.mobs.at(0).index, 2);
        QCOMPARE(m.mobs.at(0).name, QStringLiteral("Urso"));
        QCOMPARE(m.mobs.at(0).total, 0);
        QCOMPARE(m.mobs.at(1).name, QStringLiteral("Orc"));
        QCOMPARE(m.mobs.at(1).total, 4);
        QCOMPARE(m.mobs.at(1).index, 3);
        QCOMPARE(m.mobs.at(2).name, QStringLiteral("Troll"));
        QCOMPARE(m.mobs.at(2).index, 4);
    }

    // Free-item rows keep their hidden effect pairs; an edited ID below 1
    // drops the row; a missing amount cell of a new row reads as 1.
    void freeItemRows_data()
    {
        QTest::addColumn<MissionFormRow>("row");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QList<int>>("values"); // index amount itemId ef0 efv0 ef1 efv1
        QTest::newRow("value edited") << formRow(0, {cell("412"), cell("1"), cell("1"), cell("30", true)}) << true
                                      << QList<int>{2, 1, 412, 1, 30, 60, 61};
        QTest::newRow("id edited") << formRow(0, {cell(" 500 ", true), cell("1"), cell("1"), cell("9")}) << true
                                   << QList<int>{2, 1, 500, 1, 9, 60, 61};
        QTest::newRow("id cleared") << formRow(0, {cell("0", true), cell("1"), cell("1"), cell("9")}) << false
                                    << QList<int>{};
        QTest::newRow("new") << formRow(-1, {cell("77", true), cell("3", true), cell("2", true), cell("5", true)})
                             << true << QList<int>{0, 3, 77, 2, 5, 0, 0};
        MissionFormCell missing;
        QTest::newRow("new, amount missing") << formRow(-1, {cell("77", true), missing, cell("0", true), cell("0", true)})
                                             << true << QList<int>{0, 1, 77, 0, 0, 0, 0};
        QTest::newRow("new, id text") << formRow(-1, {cell("abc", true), cell("1", true), cell("0", true), cell("0", true)})
                                      << false << QList<int>{};
    }

    void freeItemRows()
    {
        QFETCH(MissionFormRow, row);
        QFETCH(bool, kept);
        QFETCH(QList<int>, values);
        const MissionInfo read = sampleMission();
        MissionForm now = filledForm();
        now.freeItems = {row};
        MissionInfo m = read;
        MissionFormReader::apply(read, filledForm(), now, &m);
        QCOMPARE(m.freeItems.size(), kept ? 1 : 0);
        if (!kept)
            return;
        const MissionRewardItem& i = m.freeItems.first();
        QCOMPARE((QList<int>{i.index, i.amount, i.itemId, i.ef0, i.efv0, i.ef1, i.efv1}), values);
    }
};

QEL_TEST_MAIN(tst_MissionFormReader)
#include "tst_MissionFormReader.moc"
