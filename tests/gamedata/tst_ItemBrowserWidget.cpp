/*
 * Drives the item browser as a user would, by typing, selecting, copying and double-clicking, and
 * then the two pages built around it. The widget tests share one catalogue loaded once from
 * fixture files, and find child widgets by object name, type or caption. The page tests instead go
 * through the stored GameServer path, which must be set before a reload. Messages are caught with
 * signal spies, and message boxes are looked up through Dialogs.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "Dialogs.h"
#include "ItemBrowserWidget.h"
#include "ItemCatalog.h"
#include "ItemEditorPage.h"
#include "ItemsPage.h"
#include "ItemsUnifiedPage.h"
#include "ProjectSettings.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

const char kHeader[] = "#define EF_NONE 0\n#define EF_DAMAGE 2\n#define EF_AC 3\n";
// Each line serves a case: lower-case effect name, no effects, index 0 with and without a value,
// markup in a name, and a second item with id 9.
const char kList[] = "824,Arco_Longo,12.3,40.10.0.5.0,1,900,1,0,0,EF_DAMAGE,30,ef_ac,7\n"
                     "9,Arco_Curto,1.0,0,0,0,1,0,0\n"
                     "1824,Escudo,1.0,100,0,50,256,0,0,EF_NONE,5,EF_NONE,0\n"
                     "8240,Elmo_<b>,1.0,7,0,25,3,0,0\n"
                     "9,Duplicado,1.0,1,0,1,1,0,0,EF_AC,1\n";

QStringList effectRows(const QTableWidget* table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        // A cell may have no item, as under a spanned cell; it then counts as empty text so that
        // the columns stay aligned.
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class tst_ItemBrowserWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    // Loaded once and handed to the widgets by pointer, so a test that changed it would affect
    // those after it.
    ItemCatalog catalog;

    QString gameServer() const { return tmp.filePath(QStringLiteral("GameServer")); }

    // The pages take their folder from this setting, not from an argument. sync() writes the value
    // out at once so that it is there for whoever reads the settings next. It outlasts the test
    // that stored it.
    void storeGameServer(const QString& path)
    {
        QSettings store(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
        store.setValue(QStringLiteral("gameServerPath"), path);
        store.sync();
    }

    static QTableView* view(ItemBrowserWidget& w) { return w.findChild<QTableView*>(QStringLiteral("itemTable")); }
    static QLineEdit* search(ItemBrowserWidget& w) { return w.findChild<QLineEdit*>(); }
    static QString count(ItemBrowserWidget& w) { return w.findChild<QLabel*>(QStringLiteral("countLabel"))->text(); }
    static QString title(ItemBrowserWidget& w) { return w.findChild<QLabel*>(QStringLiteral("SectionTitle"))->text(); }
    static QTableWidget* effects(ItemBrowserWidget& w)
    {
        return w.findChild<QTableWidget*>(QStringLiteral("effectsTable"));
    }
    static QString fields(ItemBrowserWidget& w)
    {
        return w.findChild<QTextBrowser*>(QStringLiteral("fieldsBrowser"))->toPlainText();
    }
    static QPushButton* copyButton(ItemBrowserWidget& w)
    {
        // This button is found by its caption, so changing that text makes the function return
        // null.
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Copiar ID"))
                return b;
        }
        return nullptr;
    }
    static void selectRow(ItemBrowserWidget& w, int row) { view(w)->selectRow(row); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(TestFiles::write(gameServer() + QStringLiteral("/ItemEffect.h"), kHeader));
        QVERIFY(TestFiles::write(gameServer() + QStringLiteral("/ItemList.csv"), kList));
        // Both files have to be on disk before this load, and the widget tests depend on its
        // result.
        QVERIFY(catalog.load(gameServer() + QStringLiteral("/ItemList.csv"), gameServer() + QStringLiteral("/ItemEffect.h")));
    }

    // Runs before each test function, so dialogs from an earlier test cannot satisfy or break a
    // check in a later one.
    void init() { Dialogs::clear(); }

    void countsAndStatus()
    {
        ItemBrowserWidget w;
        QSignalSpy status(&w, &ItemBrowserWidget::statusChanged);
        QCOMPARE(view(w)->model()->rowCount(), 0); // nothing until a catalogue is set
        QCOMPARE(title(w), QStringLiteral("Selecione um item na lista"));
        QVERIFY(!copyButton(w)->isEnabled());

        w.setCatalog(&catalog);
        QCOMPARE(w.totalCount(), 5);
        QCOMPARE(count(w), QStringLiteral("5 de 5 itens"));
        // The last message is the one that counts, since setting the catalogue may send more than
        // one.
        QCOMPARE(status.takeLast().first().toString(), QStringLiteral("Lista: 5 itens exibidos"));

        // Keys arrive one at a time, so the filter also runs for "8" and "82". Only the state
        // after the last key is checked: 824, 1824 and 8240 make 3 of 5.
        QTest::keyClicks(search(w), QStringLiteral("824"));
        QCOMPARE(count(w), QStringLiteral("3 de 5 itens"));
        QCOMPARE(w.shownCount(), 3);
        QCOMPARE(status.takeLast().first().toString(), QStringLiteral("Lista: 3 itens exibidos"));
        search(w)->setText(QStringLiteral("  ARCO "));
        QCOMPARE(count(w), QStringLiteral("2 de 5 itens"));

        // Taking the catalogue away must also stop the status messages: the search below changes
        // the label but sends nothing. The spy is cleared first so that the count covers the
        // search alone.
        w.setCatalog(nullptr);
        status.clear();
        search(w)->setText(QStringLiteral("a"));
        QCOMPARE(count(w), QStringLiteral("Catálogo não carregado"));
        QCOMPARE(w.totalCount(), 0);
        QCOMPARE(status.size(), 0);
    }

    void singleHitShowsItsDetails()
    {
        ItemBrowserWidget w;
        w.setCatalog(&catalog);
        // Only Arco_Longo matches, and a single hit is selected without a click, which fills the
        // title, the card and the effects table.
        search(w)->setText(QStringLiteral("longo"));
        QCOMPARE(w.selectedItemId(), 824);
        QCOMPARE(title(w), QStringLiteral("[824] Arco_Longo"));
        QVERIFY(copyButton(w)->isEnabled());
        const QString card = fields(w);
        QVERIFY2(card.contains(QStringLiteral("12.3 — índice do modelo 3D")), qPrintable(card));
        QVERIFY(card.contains(QStringLiteral("40.10.0.5.0 — Nível.STR.INT.DEX.CON")));
        QVERIFY(card.contains(QStringLiteral("1 — item único")));
        QVERIFY(card.contains(QStringLiteral("900 gold")));
        QVERIFY(card.contains(QStringLiteral("1 — Arma ou corpo base")));
        // The EF_ name as the CSV wrote it, lower case included.
        QCOMPARE(effectRows(effects(w)),
                 (QStringList{"1|2|EF_DAMAGE|Dano físico|30", "2|3|ef_ac|Defesa (AC)|7"}));

        // Both Arco items match. With more than one hit the selection is dropped, id 0 stands for
        // "none", and the details of the earlier item must not stay on screen.
        search(w)->setText(QStringLiteral("ar")); // several hits: nothing selected
        QCOMPARE(w.selectedItemId(), 0);
        QCOMPARE(title(w), QStringLiteral("Selecione um item na lista"));
        QVERIFY(!copyButton(w)->isEnabled());
        QCOMPARE(effects(w)->rowCount(), 0);
    }

    void effectRowsAndCardTexts()
    {
        ItemBrowserWidget w;
        w.setCatalog(&catalog);
        search(w)->setText(QStringLiteral("escudo"));
        // Index 0 with value 5 is listed, index 0 with value 0 is not.
        QCOMPARE(effectRows(effects(w)), QStringList{"1|0|EF_NONE|NONE|5"});
        QVERIFY(fields(w).contains(QStringLiteral("0 — comum")));
        QVERIFY(fields(w).contains(QStringLiteral("256 — Escudo")));

        search(w)->setText(QStringLiteral("elmo"));
        QCOMPARE(effects(w)->rowCount(), 1);
        QCOMPARE(effects(w)->item(0, 2)->text(), QStringLiteral("— sem ADDs no CSV —"));
        // An item without effects gets one row of explanation, stretched from column 2 over the
        // last three of the five columns.
        QCOMPARE(effects(w)->columnSpan(0, 2), 3);
        // The name is text, not markup.
        QVERIFY(fields(w).contains(QStringLiteral("Elmo_<b>")));
        QVERIFY(fields(w).contains(QStringLiteral("3 — slot especial")));
    }

    void duplicateIdShowsTheFirstItem()
    {
        ItemBrowserWidget w;
        w.setCatalog(&catalog);
        search(w)->setText(QStringLiteral("9"));
        // Both items of id 9, in file order: the second row is the duplicate.
        QCOMPARE(view(w)->model()->index(1, 1).data().toString(), QStringLiteral("Duplicado"));
        // The selected row is Duplicado, but the details show Arco_Curto: the first item with an
        // id stands for all rows that carry it.
        selectRow(w, 1);
        QCOMPARE(title(w), QStringLiteral("[9] Arco_Curto"));
    }

    void copyAndDoubleClick()
    {
        ItemBrowserWidget w;
        w.setCatalog(&catalog);
        QSignalSpy status(&w, &ItemBrowserWidget::statusChanged);
        QSignalSpy activated(&w, &ItemBrowserWidget::itemActivated);
        search(w)->setText(QStringLiteral("longo"));
        // A known text is put on the clipboard first, so finding 824 afterwards proves that the
        // click copied it.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        copyButton(w)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("824"));
        QCOMPARE(status.takeLast().first().toString(), QStringLiteral("ID 824 copiado"));

        w.show();
        // The window has to be on screen before the cell position is read and mouse events are
        // sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* table = view(w);
        const QPoint cell = table->visualRect(table->model()->index(0, 1)).center();
        // Item views accept a double click only on the cell that was pressed last, so a press on
        // the same cell has to come first.
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toInt(), 824);

        search(w)->setText(QStringLiteral("zzz")); // no row: copying does nothing
        status.clear();
        // With nothing selected the button is disabled and a click would do nothing, so the slot
        // is called by name to test its own guard. The name must stay in step with the widget.
        QMetaObject::invokeMethod(&w, "onCopyId");
        QCOMPARE(status.size(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("824"));
    }

    void headerSortsByValue()
    {
        ItemBrowserWidget w;
        w.setCatalog(&catalog);
        QTableView* table = view(w);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("9"));
        table->sortByColumn(3, Qt::DescendingOrder); // price
        QStringList prices;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            prices << table->model()->index(r, 3).data().toString();
        // The dash is a price of 0, so it ends up last in descending order.
        QCOMPARE(prices, (QStringList{"900", "50", "25", "1", "—"}));
        search(w)->setText(QStringLiteral("arco")); // the order stays
        // Under the starting id order item 9 would be on top. Item 824, at 900 gold, is there only
        // if the price order outlived the new search.
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("824"));
    }

    void catalogPageReloads()
    {
        storeGameServer(gameServer());
        ItemsPage page;
        QSignalSpy log(&page, &ItemsPage::logMessage);
        ItemBrowserWidget* browser = page.browserWidget();
        QCOMPARE(browser->totalCount(), 0); // nothing loads at construction

        page.reload();
        QCOMPARE(browser->totalCount(), 5);
        QCOMPARE(log.last().first().toString(), QStringLiteral("ItemList carregado: 5 itens"));
        // The page also passes on the browser's own status text, so the log holds more than the
        // summary checked above.
        QVERIFY(log.contains(QList<QVariant>{QStringLiteral("Lista: 5 itens exibidos")}));
        const QDir gs(gameServer());
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("pathLabel"))->text(),
                 QStringLiteral("CSV: %1 · EF: %2").arg(gs.absoluteFilePath(QStringLiteral("ItemList.csv")),
                                                        gs.absoluteFilePath(QStringLiteral("ItemEffect.h"))));
        QVERIFY(Dialogs::shown().isEmpty());

        // A failed reload after a good one leaves nothing of the old list.
        storeGameServer(tmp.filePath(QStringLiteral("nada")));
        page.reload();
        QCOMPARE(browser->totalCount(), 0);
        QCOMPARE(view(*browser)->model()->rowCount(), 0);
        QCOMPARE(count(*browser), QStringLiteral("Catálogo não carregado"));
        // Neither file exists in this folder, and the message names ItemEffect.h, so the header
        // has to be tried before the list.
        const QString error = QStringLiteral("Não foi possível ler: %1")
                                  .arg(QDir(tmp.filePath(QStringLiteral("nada"))).absoluteFilePath(QStringLiteral("ItemEffect.h")));
        QCOMPARE(log.last().first().toString(), QStringLiteral("Erro: ") + error);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("ItemList.csv"));
        QCOMPARE(Dialogs::last().text, error);

        // A list without a single item: said in words, not an empty box.
        const QString bare = tmp.filePath(QStringLiteral("semitens"));
        // The header is valid and the list holds only a comment line, so both files can be read
        // and the failure comes from the missing items alone. That needs a different message from
        // the one above.
        QVERIFY(TestFiles::write(bare + QStringLiteral("/ItemEffect.h"), "#define EF_DAMAGE 2\n"));
        QVERIFY(TestFiles::write(bare + QStringLiteral("/ItemList.csv"), "# vazio\n"));
        storeGameServer(bare);
        page.reload();
        const QString none = QStringLiteral("Nenhum item em %1").arg(QDir(bare).absoluteFilePath(QStringLiteral("ItemList.csv")));
        QCOMPARE(log.last().first().toString(), QStringLiteral("Erro: ") + none);
        QCOMPARE(Dialogs::last().text, none);
        // The stored path is put back, because the setting would otherwise still point at the
        // folder without items.
        storeGameServer(gameServer());
    }

    // The items page: the catalogue's texts reach no log, the editor's do.
    void unifiedPageForwardsOnlyTheEditor()
    {
        storeGameServer(gameServer());
        ItemsUnifiedPage page;
        QVERIFY(!page.findChild<QTabWidget*>()); // built when first shown or used
        page.setupUI();
        QSignalSpy log(&page, &ItemsUnifiedPage::logMessage);
        auto* tabs = page.findChild<QTabWidget*>();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Catalogo"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Editar / Exportar bin"));
        page.reload(); // does nothing
        // Still 0 after the page's own reload(): the catalogue loads only when its inner page is
        // told to, as on the next line.
        QCOMPARE(page.catalogPage()->browserWidget()->totalCount(), 0);
        page.catalogPage()->reload();
        // That reload did produce messages on the inner page, as the test above shows, so an empty
        // spy means they were held back.
        QCOMPARE(log.size(), 0);
        // A missing file is the quickest way to make the editor speak: it must yield one message,
        // and the outer page must pass it on.
        page.itemEditorPage()->loadCsv(tmp.filePath(QStringLiteral("nao-existe.csv")));
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().first().toString().startsWith(QStringLiteral("Erro: ")));
    }
};

// The moc include below has to follow the class, because a Q_OBJECT class defined in a source file
// needs its generated code compiled in that same file.
QEL_TEST_MAIN(tst_ItemBrowserWidget)
#include "tst_ItemBrowserWidget.moc"
