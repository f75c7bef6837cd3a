#include "TestMain.h"

#include "NpcEventBlock.h"
#include "NpcEventFormReader.h"

#include <climits>

namespace {

NpcEventBlock sampleBlock()
{
    NpcEventBlock b;
    b.label = QStringLiteral("Etapa");
    b.level = 502;
    b.goldRequired = -5; // the gold field shows 0
    b.npcName = QStringLiteral("  Obrigado!  ");
    b.requiredItems = {EventRequiredItem{412, 0}, EventRequiredItem{9, 3}};
    EventItemReward r;
    r.itemId = 700;
    r.ef1 = 1;
    r.v1 = 2;
    r.rate = 100;
    r.subIndex = 4; // not on screen
    b.rewards = {r, EventItemReward{}}; // the second only holds a place
    return b;
}

NpcEventFormRow row(const QStringList& cells, int source)
{
    NpcEventFormRow r;
    r.cells = cells;
    r.source = source;
    return r;
}

// The form as the editor fills it from sampleBlock().
NpcEventForm filledForm()
{
    NpcEventForm f;
    f.gold = 0;
    f.speech = QStringLiteral("  Obrigado!  ");
    f.required = {row({"412", "1"}, 0), row({"9", "3"}, 1)};
    f.rewards = {row({"700", "1", "2", "0", "0", "0", "0", "100"}, 0), row({"0", "0", "0", "0", "0", "0", "0", "0"}, 1)};
    return f;
}

} // namespace

class tst_NpcEventFormReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A screen nobody touched gives the block back as it was read: the
    // negative gold, the amount 0, the untrimmed speech, the hidden key
    // number and the place holder prize.
    void untouchedFormKeepsTheBlock()
    {
        const NpcEventBlock read = sampleBlock();
        NpcEventBlock b = read;
        QVERIFY(NpcEventFormReader::apply(read, 0, filledForm(), &b));
        QCOMPARE(b, read);
        QCOMPARE(b.rewards.first().subIndex, 4);
    }

    // Edited values are taken from the screen, each by its rule.
    void editedValues_data()
    {
        QTest::addColumn<int>("gold");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<int>("goldRequired");
        QTest::addColumn<QString>("npcName");
        QTest::newRow("gold") << 250 << QStringLiteral("  Obrigado!  ") << 250 << QStringLiteral("  Obrigado!  ");
        QTest::newRow("gold at the top") << INT_MAX << QStringLiteral("  Obrigado!  ") << INT_MAX
                                         << QStringLiteral("  Obrigado!  ");
        QTest::newRow("speech trimmed") << 0 << QStringLiteral(" Volte sempre \n") << -5 << QStringLiteral("Volte sempre");
    }

    void editedValues()
    {
        QFETCH(int, gold);
        QFETCH(QString, speech);
        QFETCH(int, goldRequired);
        QFETCH(QString, npcName);
        const NpcEventBlock read = sampleBlock();
        NpcEventForm f = filledForm();
        f.gold = gold;
        f.speech = speech;
        NpcEventBlock b = read;
        QVERIFY(NpcEventFormReader::apply(read, 0, f, &b));
        QCOMPARE(b.goldRequired, goldRequired);
        QCOMPARE(b.npcName, npcName);
        QCOMPARE(b.requiredItems, read.requiredItems);
        QCOMPARE(b.rewards, read.rewards);
        QCOMPARE(b.label, read.label);
        QCOMPARE(b.level, read.level);
    }

    // A changed gold that does not fit refuses the write-back and leaves
    // the block as it was.
    void goldOutOfRangeIsRefused()
    {
        const NpcEventBlock read = sampleBlock();
        NpcEventForm f = filledForm();
        f.gold = -1;
        f.speech = QStringLiteral("outra");
        NpcEventBlock b = read;
        QString error;
        QVERIFY(!NpcEventFormReader::apply(read, 0, f, &b, &error));
        QCOMPARE(b, read);
        QCOMPARE(error, QStringLiteral("Gold -1 fora do intervalo 0 a %1.").arg(INT_MAX));
    }

    // Required rows: an untouched row keeps its entry; an edited or new one
    // is read from its cells (ID below 1 drops the row, Qtd not above 0 is 1).
    void requiredRows_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("itemId");
        QTest::addColumn<int>("amount");
        QTest::newRow("untouched, amount read as 0") << QStringList{"412", "1"} << 0 << true << 412 << 0;
        QTest::newRow("amount edited") << QStringList{"412", "2"} << 0 << true << 412 << 2;
        QTest::newRow("id edited, blanks") << QStringList{" 77 ", "1"} << 0 << true << 77 << 1;
        QTest::newRow("amount zero") << QStringList{"77", "0"} << -1 << true << 77 << 1;
        QTest::newRow("amount negative") << QStringList{"77", "-4"} << -1 << true << 77 << 1;
        QTest::newRow("amount text") << QStringList{"77", "x"} << -1 << true << 77 << 1;
        QTest::newRow("amount cell missing") << QStringList{"77"} << -1 << true << 77 << 1;
        QTest::newRow("id zero") << QStringList{"0", "5"} << -1 << false << 0 << 0;
        QTest::newRow("id text") << QStringList{"abc", "5"} << 0 << false << 0 << 0;
        QTest::newRow("id too large") << QStringList{"2147483648", "5"} << -1 << false << 0 << 0;
        QTest::newRow("source out of range") << QStringList{"412", "1"} << 7 << true << 412 << 1;
    }

    void requiredRows()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, source);
        QFETCH(bool, kept);
        QFETCH(int, itemId);
        QFETCH(int, amount);
        const NpcEventBlock read = sampleBlock();
        NpcEventForm f = filledForm();
        f.required = {row(cells, source)};
        NpcEventBlock b = read;
        QVERIFY(NpcEventFormReader::apply(read, 0, f, &b));
        QCOMPARE(b.requiredItems.size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(b.requiredItems.first(), (EventRequiredItem{itemId, amount}));
    }

    // Reward rows: an untouched row (the place holder too) keeps its entry
    // with its hidden key number; an edited one keeps that number; a new row
    // enters when its ID or Rate is above 0.
    void rewardRows_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QList<int>>("values"); // id, ef1, v1, ef2, v2, ef3, v3, rate, subIndex
        QTest::newRow("untouched") << QStringList{"700", "1", "2", "0", "0", "0", "0", "100"} << 0 << true
                                   << QList<int>{700, 1, 2, 0, 0, 0, 0, 100, 4};
        QTest::newRow("place holder") << QStringList{"0", "0", "0", "0", "0", "0", "0", "0"} << 1 << true
                                      << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("rate edited") << QStringList{"700", "1", "2", "0", "0", "0", "0", "300"} << 0 << true
                                     << QList<int>{700, 1, 2, 0, 0, 0, 0, 300, 4};
        QTest::newRow("effects edited") << QStringList{"700", "3", "4", "5", "6", "7", "8", "100"} << 0 << true
                                        << QList<int>{700, 3, 4, 5, 6, 7, 8, 100, 4};
        QTest::newRow("place holder cleared") << QStringList{"0", "1", "0", "0", "0", "0", "0", "0"} << 1 << false
                                              << QList<int>{};
        QTest::newRow("new, rate only") << QStringList{"0", "0", "0", "0", "0", "0", "0", "100"} << -1 << true
                                        << QList<int>{0, 0, 0, 0, 0, 0, 0, 100, 0};
        QTest::newRow("new, id only, cells missing") << QStringList{"55"} << -1 << true
                                                     << QList<int>{55, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("new, texts") << QStringList{"x", "y", "", "", "", "", "", "z"} << -1 << false << QList<int>{};
    }

    void rewardRows()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, source);
        QFETCH(bool, kept);
        QFETCH(QList<int>, values);
        const NpcEventBlock read = sampleBlock();
        NpcEventForm f = filledForm();
        f.rewards = {row(cells, source)};
        NpcEventBlock b = read;
        QVERIFY(NpcEventFormReader::apply(read, 0, f, &b));
        QCOMPARE(b.rewards.size(), kept ? 1 : 0);
        if (!kept)
            return;
        const EventItemReward& r = b.rewards.first();
        QCOMPARE((QList<int>{r.itemId, r.ef1, r.v1, r.ef2, r.v2, r.ef3, r.v3, r.rate, r.subIndex}), values);
    }

    // Rows are taken in screen order: a moved or removed row moves or
    // removes its entry.
    void rowsInScreenOrder()
    {
        const NpcEventBlock read = sampleBlock();
        NpcEventForm f = filledForm();
        f.required = {f.required.at(1), row({"5", "2"}, -1), f.required.at(0)};
        f.rewards = {f.rewards.at(1)};
        NpcEventBlock b = read;
        QVERIFY(NpcEventFormReader::apply(read, 0, f, &b));
        QCOMPARE(b.requiredItems,
                 (QList<EventRequiredItem>{EventRequiredItem{9, 3}, EventRequiredItem{5, 2}, EventRequiredItem{412, 0}}));
        QCOMPARE(b.rewards, (QList<EventItemReward>{EventItemReward{}}));
    }
};

QEL_TEST_MAIN(tst_NpcEventFormReader)
#include "tst_NpcEventFormReader.moc"
