#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>

#include "ItemEditorPage.h"
#include "ItemsPage.h"
#include "ItemsUnifiedPage.h"
#include "QelTheme.h"
#include "ServerManager.h"
#include "TestFiles.h"
#include "TestMain.h"

// The main window hosts the items page (3) and the stand-alone item editor
// (6): only the items page's editor tab reaches the general log, once per
// message, under "Itens".
class tst_ItemPagesInWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Programs the window's other pages may start: stand-ins that fail.
        const QString bin = tmp.filePath(QStringLiteral("bin"));
        for (const char* tool : {"docker", "wine", "wine64", "pkill"})
            QVERIFY(TestFiles::writeScript(bin + QLatin1Char('/') + QLatin1String(tool), "exit 1\n"));
        qputenv("PATH", (bin + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    }

    // The pages build their widgets when first shown: switching to them
    // shows them whole.
    void pagesAppearWhenOpened()
    {
        ServerManager w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* items = w.page(3);
        QWidget* editor = w.page(6);
        QVERIFY(!items->findChild<QTabWidget*>());
        w.selectPage(3);
        QTest::qWait(20);
        auto* tabs = items->findChild<QTabWidget*>();
        QVERIFY(tabs && tabs->isVisible());
        QVERIFY(tabs->currentWidget()->isVisible());
        QVERIFY(tabs->currentWidget()->width() > 400);
        auto* browserTable = items->findChild<QTableView*>(QStringLiteral("itemTable"));
        QVERIFY(browserTable && browserTable->isVisible());
        w.selectPage(6);
        QTest::qWait(20);
        auto* editorTable = editor->findChild<QTableView*>(QStringLiteral("itemTable"));
        QVERIFY(editorTable && editorTable->isVisible());
        QVERIFY(editorTable->height() > 100);
    }

    // At the window's minimum size both pages fit their width: nothing is
    // squeezed below what it needs (the catalogue scrolls vertically).
    void pagesFitTheSmallestWindow()
    {
        ServerManager w;
        w.resize(w.minimumSize());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const int page : {3, 6}) {
            w.selectPage(page);
            QTest::qWait(20);
            QWidget* shown = w.page(page);
            if (auto* items = qobject_cast<ItemsUnifiedPage*>(shown))
                items->itemEditorPage()->setupUI(); // the editor tab too
            QVERIFY2(shown->minimumSizeHint().width() <= w.pages()->width(),
                     qPrintable(QStringLiteral("page %1 needs %2 of %3").arg(page)
                                    .arg(shown->minimumSizeHint().width()).arg(w.pages()->width())));
        }
        QCOMPARE(w.width(), 1100);
    }

    void catalogueShowsItsRows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::newRow("1320x860") << QSize(1320, 860) << 10;
        QTest::newRow("1100x740") << QSize(1100, 740) << 5;
    }

    // Fault: the catalogue sat in a scroll area under its help text: about
    // three rows showed at the start size and none at the smallest, and the
    // detail's effects table cut "Significado" and hid "Valor".
    void catalogueShowsItsRows()
    {
        QFETCH(QSize, size);
        QFETCH(int, rows);
        const QString gs = tmp.filePath(QStringLiteral("GameServer"));
        QByteArray list;
        for (int id = 1; id <= 40; ++id)
            list += QByteArray::number(id) + ",Item_" + QByteArray::number(id) + ",1.0,10,0,100,1,0,0,EF_DAMAGE,"
                    + QByteArray::number(id) + ",EF_AC,3\n";
        QVERIFY(TestFiles::write(gs + QStringLiteral("/ItemList.csv"), list));
        QVERIFY(TestFiles::write(gs + QStringLiteral("/ItemEffect.h"), "#define EF_NONE 0\n#define EF_DAMAGE 2\n#define EF_AC 3\n"));
        {
            QSettings store(QStringLiteral("ZRProject"), QStringLiteral("QEL"));
            store.setValue(QStringLiteral("gameServerPath"), gs);
            store.sync();
        }
        QelTheme::apply(*qApp, QelTheme::Dark);
        ServerManager w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(size);
        w.selectPage(3);
        QTest::qWait(20);
        auto* items = qobject_cast<ItemsUnifiedPage*>(w.page(3));
        items->catalogPage()->reload();
        QTest::qWait(20);
        QCOMPARE(w.size(), size);
        QVERIFY(!items->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly));
        auto* table = items->findChild<QTableView*>(QStringLiteral("itemTable"));
        QVERIFY(table && table->isVisible());
        // Whole rows in view, inside the window.
        auto whole = [table] {
            int n = 0;
            for (int r = 0; r < table->model()->rowCount(); ++r) {
                const int top = table->rowViewportPosition(r);
                if (top >= 0 && top + table->rowHeight(r) <= table->viewport()->height())
                    ++n;
            }
            return n;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(whole() >= rows, qPrintable(QString::number(whole())), 5000);
        QVERIFY(w.rect().contains(QRect(table->mapTo(&w, QPoint(0, 0)), table->size())));

        // An item with effects: both last columns of the effects table show.
        table->selectRow(0);
        auto* effects = items->findChild<QTableWidget*>(QStringLiteral("effectsTable"));
        QVERIFY(effects && effects->rowCount() == 2);
        QHeaderView* header = effects->horizontalHeader();
        for (int c : {3, 4}) {
            // At the smallest size the meaning may be shortened, not hidden.
            const int least = (c == 3 && size.width() < 1320) ? 40 : header->sectionSizeHint(c);
            QVERIFY2(header->sectionSize(c) >= least, qPrintable(QStringLiteral("%1: %2").arg(c).arg(header->sectionSize(c))));
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= effects->viewport()->width(),
                     qPrintable(QString::number(c)));
        }
        qApp->setStyleSheet(QString());
    }

    // Fault: at 1100x740 the editor's form scrolled sideways and the table
    // showed only ID and Nome; at 1320x860 the table had half the form's
    // width and cut "Preco"; the tab's search field read "Buscar no…".
    void editorSharesThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("page");
        QTest::newRow("page 1320x860") << QSize(1320, 860) << 6;
        QTest::newRow("page 1100x740") << QSize(1100, 740) << 6;
        QTest::newRow("tab 1320x860") << QSize(1320, 860) << 3;
        QTest::newRow("tab 1100x740") << QSize(1100, 740) << 3;
    }
    void editorSharesThePage()
    {
        QFETCH(QSize, size);
        QFETCH(int, page);
        QelTheme::apply(*qApp, QelTheme::Dark);
        ServerManager w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(size);
        w.selectPage(page);
        QTest::qWait(20);
        ItemEditorPage* editor = qobject_cast<ItemEditorPage*>(w.page(6));
        if (page == 3) {
            auto* items = qobject_cast<ItemsUnifiedPage*>(w.page(3));
            editor = items->itemEditorPage();
            items->findChild<QTabWidget*>()->setCurrentWidget(editor);
            QTest::qWait(20);
        }
        QCOMPARE(w.size(), size);
        auto* table = editor->findChild<QTableView*>(QStringLiteral("itemTable"));
        auto* form = editor->findChild<QScrollArea*>();
        QVERIFY(table && form && table->isVisible());
        // The form needs no sideways scrolling.
        QVERIFY2(!form->horizontalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("form needs %1 of %2").arg(form->widget()->minimumSizeHint().width())
                                .arg(form->viewport()->width())));
        QVERIFY2(form->widget()->width() <= form->viewport()->width(), qPrintable(QString::number(form->widget()->width())));
        // The table shows ID, Nome, Level and Preco whole.
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < 4; ++c)
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= table->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 of %2, form %3 min %4").arg(c).arg(table->viewport()->width()).arg(form->width()).arg(form->minimumWidth())));
        // Where the form leaves room for it, the table has as much as the
        // form (the tab at 1320x860 is just too narrow for both halves).
        if (size.width() >= 1320 && page == 6)
            QVERIFY2(qAbs(table->width() - form->width()) <= 12,
                     qPrintable(QStringLiteral("%1 / %2").arg(table->width()).arg(form->width())));
        // The search field shows its whole text.
        QLineEdit* search = nullptr;
        for (QLineEdit* e : editor->findChildren<QLineEdit*>())
            if (e->placeholderText() == QStringLiteral("Buscar nome ou ID..."))
                search = e;
        QVERIFY(search && search->isVisible());
        QVERIFY2(search->width() >= search->fontMetrics().horizontalAdvance(search->placeholderText()) + 28,
                 qPrintable(QString::number(search->width())));
        qApp->setStyleSheet(QString());
    }

    void onlyTheItemsPageReports()
    {
        ServerManager w;
        auto* items = qobject_cast<ItemsUnifiedPage*>(w.page(3));
        auto* editor = qobject_cast<ItemEditorPage*>(w.page(6));
        QVERIFY(items);
        QVERIFY(editor);
        QVERIFY(items->itemEditorPage() != editor);

        const QString missing = tmp.filePath(QStringLiteral("nao-existe.csv"));
        w.generalLog()->clear();
        items->itemEditorPage()->loadCsv(missing);
        const QStringList lines = w.generalLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("] Itens: Erro: ")), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(missing));

        // The stand-alone page reports on its own status line only.
        w.generalLog()->clear();
        editor->loadCsv(missing);
        QVERIFY(w.generalLog()->toPlainText().isEmpty());
        const auto* status = editor->findChild<QLabel*>(QStringLiteral("statusLabel"));
        QVERIFY(status->text().contains(missing));
        QVERIFY(status->styleSheet().contains(QLatin1String("#e74c3c")));
    }
};

QEL_TEST_MAIN(tst_ItemPagesInWindow)
#include "tst_ItemPagesInWindow.moc"
