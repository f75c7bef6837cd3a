#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "ItemEditorPage.h"
#include "ItemsUnifiedPage.h"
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
