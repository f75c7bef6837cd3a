/*
 * Checks a table model of item entries through its public interface: what its cells show, which
 * rows a search text leaves visible, and how edits are stored or refused. The helpers build
 * entries whose numbers follow from the id, so expected cell texts can be worked out by hand. Two
 * of the tests are driven by data tables. Each test builds its own model, so none depends on what
 * another did or on the order they run in.
 */
#include <QSignalSpy>
#include <QTest>

#include "ItemEntryTableModel.h"
#include "TestMain.h"

namespace {

// Level, price and unique derive from the id: id 12 gives level 24, price 1200 and unique 0. The
// expected texts in the edit tests rely on these formulas, so changing one means changing those
// too.
ItemEntry entry(int id, const QString& name)
{
    ItemEntry e;
    e.id = id;
    e.name = name;
    e.level = id * 2;
    e.price = id * 100;
    e.unique = id % 2;
    return e;
}

// The order matters, because tests address entries by position. Ids and names overlap on purpose:
// "12" is found in the ids 12, 120 and -12 and in the name Arco_12, while ESPADA_Curta with id 7
// drops out.
QList<ItemEntry> sampleList()
{
    return {entry(12, QStringLiteral("Espada")), entry(3, QStringLiteral("Arco_12")), entry(120, QStringLiteral("Elmo")),
            entry(7, QStringLiteral("ESPADA_Curta")), entry(-12, QStringLiteral("Negativo"))};
}

// Reads through the model's indexes, so it returns only the rows the filter leaves visible, in
// display order.
QStringList shownNames(const ItemEntryTableModel& m)
{
    QStringList names;
    for (int r = 0; r < m.rowCount(); ++r)
        names << m.index(r, ItemEntryTableModel::NameColumn).data().toString();
    return names;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot ending in _data with the test of the
// same name, so the two must be renamed together.
class tst_ItemEntryTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells()
    {
        ItemEntryTableModel m;
        ItemEntry e = entry(5, QStringLiteral("Anel"));
        e.effects[0] = {2, 30};
        e.effects[1] = {0, 99}; // no effect: left out even with a value
        e.effects[4] = {43, -1};
        m.setEntries({e});
        QCOMPARE(m.columnCount(), 6);
        const QStringList headers{"ID", "Nome", "Level", "Preco", "Unique", "Efeitos"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(m.headerData(c, Qt::Horizontal).toString(), headers.at(c));
        const QStringList cells{"5", "Anel", "10", "500", "1", "2:30 43:-1"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(m.index(0, c).data().toString(), cells.at(c));
        QCOMPARE(m.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // An invalid variant means the model states no alignment for names, which leaves the
        // choice to the view.
        QVERIFY(!m.index(0, 1).data(Qt::TextAlignmentRole).isValid());
        QVERIFY(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(m.flags(m.index(0, ItemEntryTableModel::EffectsColumn)) & Qt::ItemIsEditable));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{"Espada", "Arco_12", "Elmo", "ESPADA_Curta", "Negativo"};
        QTest::newRow("id or name holds 12") << "12" << QStringList{"Espada", "Arco_12", "Elmo", "Negativo"};
        QTest::newRow("any case") << "ESPADA" << QStringList{"Espada", "ESPADA_Curta"};
        QTest::newRow("sign of an id") << "-1" << QStringList{"Negativo"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, text);
        ItemEntryTableModel m;
        m.setEntries(sampleList());
        m.setFilterText(text);
        QTEST(shownNames(m), "names");
        // Clearing the text must bring back all five entries, including those the previous filter
        // hid.
        m.setFilterText(QString());
        QCOMPARE(m.rowCount(), 5);
    }

    // Every change of the list applies the filter again: nothing stays
    // hidden because of what an older list or search held.
    void filterFollowsEveryChange()
    {
        ItemEntryTableModel m;
        m.setEntries(sampleList());
        m.setFilterText(QStringLiteral("espada"));
        QCOMPARE(m.rowCount(), 2);

        // Entry positions count the full list, not the visible rows: 2 is Elmo, which the filter
        // hides at this point. Renamed, it becomes visible row 1, between entries 0 and 3.
        ItemEntry renamed = m.entry(2);
        renamed.name = QStringLiteral("Espada_Nova");
        m.setEntry(2, renamed);
        QCOMPARE(shownNames(m), (QStringList{"Espada", "Espada_Nova", "ESPADA_Curta"}));
        QCOMPARE(m.entryIndexForRow(1), 2);
        QCOMPARE(m.rowForEntryIndex(2), 1);
        QCOMPARE(m.rowForEntryIndex(1), -1);

        // The new entry gets list position 5 although its name doesn't match, so it has no row and
        // the lookup gives -1.
        const int added = m.appendEntry(entry(500, QStringLiteral("Outro")));
        QCOMPARE(added, 5);
        QCOMPARE(m.rowForEntryIndex(added), -1);
        m.removeEntry(0);
        QCOMPARE(shownNames(m), (QStringList{"Espada_Nova", "ESPADA_Curta"}));

        m.setEntries({entry(1, QStringLiteral("Espada_Mini")), entry(2, QStringLiteral("Arco"))});
        QCOMPARE(shownNames(m), QStringList{"Espada_Mini"});
    }

    void edits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("shown"); // the cell afterwards

        QTest::newRow("id") << int(ItemEntryTableModel::IdColumn) << " 77 " << true << "77";
        QTest::newRow("negative level") << int(ItemEntryTableModel::LevelColumn) << "-4" << true << "-4";
        QTest::newRow("price") << int(ItemEntryTableModel::PriceColumn) << "2000000000" << true << "2000000000";
        QTest::newRow("unique") << int(ItemEntryTableModel::UniqueColumn) << "+3" << true << "3";
        QTest::newRow("name as typed") << int(ItemEntryTableModel::NameColumn) << " Nome novo " << true << " Nome novo ";
        QTest::newRow("text in level") << int(ItemEntryTableModel::LevelColumn) << "dez" << false << "24";
        QTest::newRow("empty price") << int(ItemEntryTableModel::PriceColumn) << "" << false << "1200";
        // This is 2 to the power of 32, which would become 0 if cut to 32 bits. The cell must keep
        // 12 instead.
        QTest::newRow("beyond 32 bits") << int(ItemEntryTableModel::IdColumn) << "4294967296" << false << "12";
        QTest::newRow("decimal point") << int(ItemEntryTableModel::UniqueColumn) << "1.5" << false << "0";
        QTest::newRow("comma in name") << int(ItemEntryTableModel::NameColumn) << "Espada, longa" << false << "Espada";
        QTest::newRow("effects") << int(ItemEntryTableModel::EffectsColumn) << "2:30" << false << "";
    }

    void edits()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QString, shown);

        ItemEntryTableModel m;
        m.setEntries(sampleList());
        m.setFilterText(QStringLiteral("12")); // row 0 is entry 0
        QSignalSpy edited(&m, &ItemEntryTableModel::entryEdited);
        QSignalSpy refused(&m, &ItemEntryTableModel::editRefused);
        // In the id case, neither 77 nor Espada matches "12" any more, yet row 0 must still show
        // the edited entry. A cell edit therefore must not hide its row at once.
        QCOMPARE(m.setData(m.index(0, column), text), stored);
        QCOMPARE(m.index(0, column).data().toString(), shown);
        QCOMPARE(edited.size(), stored ? 1 : 0);
        QCOMPARE(refused.size(), stored ? 0 : 1);
        if (stored)
            QCOMPARE(edited.first(), (QList<QVariant>{0, column}));
        else
            QVERIFY(!refused.first().at(2).toString().isEmpty());
    }

    void unchangedEditIsNoChange()
    {
        ItemEntryTableModel m;
        m.setEntries(sampleList());
        QSignalSpy edited(&m, &ItemEntryTableModel::entryEdited);
        // "024" reads as decimal 24, the level already stored for id 12. The edit counts as
        // accepted, but no signal may report a change.
        QVERIFY(m.setData(m.index(0, ItemEntryTableModel::LevelColumn), QStringLiteral("024")));
        QVERIFY(m.setData(m.index(0, ItemEntryTableModel::NameColumn), QStringLiteral("Espada")));
        QCOMPARE(edited.size(), 0);
    }
};

QEL_TEST_MAIN(tst_ItemEntryTableModel)
#include "tst_ItemEntryTableModel.moc"
