/*
 * Feeds a five-item catalogue to ItemBrowserModel and checks the text of its cells, the search
 * filter, sorting and persistent indexes. The tests read the model only through its public rows
 * and columns, mostly by comparing the ID column with an expected order. Filter and sort order are
 * separate states that must both survive a change of the other.
 */
#include <QTest>

#include "ItemBrowserModel.h"
#include "ItemCatalog.h"
#include "TestMain.h"

namespace {

ItemCatalog catalogue()
{
    // The registry is filled by hand, without a header file, and before any line is parsed so that
    // parseLine() can resolve the EF_ names. The two maps must mirror each other.
    ItemCatalog c;
    c.registry.byIndex = {{0, QStringLiteral("EF_NONE")}, {2, QStringLiteral("EF_DAMAGE")}};
    c.registry.byName = {{QStringLiteral("EF_NONE"), 0}, {QStringLiteral("EF_DAMAGE"), 2}};
    // File order differs from id order, so a sort that falls back to file order can be told from
    // one that falls back to ids.
    const char* const lines[] = {
        "824,Arco_Longo,1.0,10,0,900,1,0,0,EF_DAMAGE,5",
        "9,arco_curto,1.0,0,0,0,1,0,0",
        "1824,Escudo,1.0,100,0,50,256,0,0",
        "30,Poção,1.0,-1,0,1000,0,0,0,EF_NONE,3",
        "8240,Elmo_824,1.0,7,0,25,32,0,0",
    };
    for (const char* line : lines)
        c.parseLine(QString::fromUtf8(line));
    return c;
}

QStringList column(const ItemBrowserModel& m, int c)
{
    QStringList cells;
    for (int r = 0; r < m.rowCount(); ++r)
        cells << m.index(r, c).data().toString();
    return cells;
}

} // namespace

class tst_ItemBrowserModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells()
    {
        // The model is handed a pointer, so the catalogue is declared first and is destroyed after
        // the model.
        const ItemCatalog c = catalogue();
        ItemBrowserModel m;
        m.setCatalog(&c);
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(m.columnCount(), 6);
        const QStringList headers{"ID", "Nome", "Nível", "Preço", "Pos", "ADDs (resumo)"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(m.headerData(i, Qt::Horizontal).toString(), headers.at(i));
        // Sorted by id ascending, by value.
        QCOMPARE(column(m, 0), (QStringList{"9", "30", "824", "1824", "8240"}));
        // Levels of 0 (item 9) and -1 (item 30) both show as a dash, as does the price of 0 in the
        // next column.
        QCOMPARE(column(m, 2), (QStringList{"—", "—", "10", "100", "7"}));
        QCOMPARE(column(m, 3), (QStringList{"—", "1000", "900", "50", "25"}));
        QCOMPARE(column(m, 4), (QStringList{"1", "0", "1", "256", "32"}));
        QCOMPARE(column(m, 5), (QStringList{"", "EF_NONE [0]: 3", "EF_DAMAGE [2]: 5", "", ""}));
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        // The match may lie anywhere in the id: 824 also finds 1824 and 8240.
        QTest::newRow("824 in ids and names") << "824" << QStringList{"824", "1824", "8240"};
        QTest::newRow("blanks and case") << "  ARCO " << QStringList{"9", "824"};
        QTest::newRow("accent") << "POÇ" << QStringList{"30"};
        QTest::newRow("blank is everything") << "   " << QStringList{"9", "30", "824", "1824", "8240"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, text);
        const ItemCatalog c = catalogue();
        ItemBrowserModel m;
        m.setCatalog(&c);
        m.setFilterText(text);
        QTEST(column(m, 0), "ids");
        QCOMPARE(m.shownCount(), m.rowCount());
    }

    void sortsByValueAndKeepsTheFilter_data()
    {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("id descending") << 0 << int(Qt::DescendingOrder)
                                       << QStringList{"8240", "1824", "824", "30", "9"};
        // Item 30 has level -1 and item 9 has level 0, yet 9 comes first: the two count as equal,
        // and 9 stands earlier in the file.
        QTest::newRow("level ascending, ties in file order")
            << 2 << int(Qt::AscendingOrder) << QStringList{"9", "30", "8240", "824", "1824"};
        // By text "900" would come before "1000"; by value item 30 leads.
        QTest::newRow("price descending") << 3 << int(Qt::DescendingOrder)
                                          << QStringList{"30", "824", "1824", "8240", "9"};
        QTest::newRow("name ignoring case") << 1 << int(Qt::AscendingOrder)
                                            << QStringList{"9", "824", "8240", "1824", "30"};
        // Items 824 and 9 share pos 1 and keep their file order, which is the reverse of their id
        // order.
        QTest::newRow("pos") << 4 << int(Qt::AscendingOrder) << QStringList{"30", "824", "9", "8240", "1824"};
    }

    void sortsByValueAndKeepsTheFilter()
    {
        QFETCH(int, sortColumn);
        QFETCH(int, order);
        const ItemCatalog c = catalogue();
        ItemBrowserModel m;
        m.setCatalog(&c);
        m.sort(sortColumn, Qt::SortOrder(order));
        QTEST(column(m, 0), "ids");
        // A new search keeps the order.
        m.setFilterText(QStringLiteral("824"));
        QStringList expected;
        QFETCH(QStringList, ids);
        // The expected rows are the sorted ids that contain 824. Looking at ids is enough, because
        // the one name with 824 in it belongs to item 8240.
        for (const QString& id : ids) {
            if (id.contains(QStringLiteral("824")))
                expected << id;
        }
        QCOMPARE(column(m, 0), expected);
    }

    void sortKeepsTheSelectedItem()
    {
        const ItemCatalog c = catalogue();
        ItemBrowserModel m;
        m.setCatalog(&c);
        // By ascending price the rows become 9, 8240, 1824, 824, 30, so the index must move from
        // row 2 to row 3 along with its item.
        const QPersistentModelIndex selected(m.index(2, 1)); // item 824
        m.sort(3, Qt::AscendingOrder);
        QVERIFY(selected.isValid());
        QCOMPARE(m.index(selected.row(), 0).data().toString(), QStringLiteral("824"));
        QCOMPARE(selected.column(), 1);
    }

    void withoutCatalogue()
    {
        // Without a catalogue the calls must be harmless, and asking for a row that does not exist
        // gives a null item.
        ItemBrowserModel m;
        m.setCatalog(nullptr);
        m.setFilterText(QStringLiteral("a"));
        m.sort(2, Qt::DescendingOrder);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.itemAt(0), nullptr);
    }
};

QEL_TEST_MAIN(tst_ItemBrowserModel)
#include "tst_ItemBrowserModel.moc"
