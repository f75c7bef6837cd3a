#include "TestMain.h"

#include "DemoWindowRelease.h"
#include "TestLook.h"
#include "EventListWidget.h"
#include "GameToolsPanel.h"
#include "QelTheme.h"
#include "ServerManager.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The part of a widget that shows in its window: cut by every parent's edges.
QRect inWindow(const QWidget* w)
{
    QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        r &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return r;
}

// Whether the widget shows whole, nothing of it scrolled or cut away.
bool wholeInView(const QWidget* w)
{
    return w->isVisible() && inWindow(w) == QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

QString geometryOf(const QWidget* w)
{
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    const QRect seen = inWindow(w);
    return QStringLiteral("%1 at %2,%3 %4x%5, in view %6,%7 %8x%9")
        .arg(w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName())
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
        .arg(seen.x()).arg(seen.y()).arg(seen.width()).arg(seen.height());
}

} // namespace

// The events hub's sections in the main window, on the demo release, at the
// start size and at the smallest window, in both themes: what each section
// is for shows without scrolling.
class tst_HubSectionsInView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;


    // The window in a theme at a size, showing a section of the hub.
    static void showSection(ServerManager& window, int mode, const QSize& size, const QString& key)
    {
        QelTheme::apply(*qApp, QelTheme::Mode(mode));
        window.showPage(QStringLiteral("events"));
        window.eventsHub()->showSection(key);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(size);
        QTRY_COMPARE(window.size(), size);
        QTest::qWait(30);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QString error;
        QVERIFY2(DemoWindowRelease::writeAndUse(folder.filePath(QStringLiteral("release")), &error), qPrintable(error));
    }

    void cleanup() { qApp->setStyleSheet(QString()); }

    // Fault: at 1100 x 740 the template table showed three of the demo's
    // five templates and most of the fourth (and at 1200 x 790 the
    // positions took the room of the last rows).
    void everyTemplateInView_data()
    {
        TestLook::modeAndSizeRows();
        // Between the two the rows come first too, before the positions.
        QTest::newRow("dark 1200x790") << int(QelTheme::Dark) << QSize(1200, 790);
    }
    void everyTemplateInView()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        ServerManager window;
        showSection(window, mode, size, QStringLiteral("events"));
        auto* list = window.eventsHub()->findChild<EventListWidget*>();
        QVERIFY(list && list->isVisible());
        auto* table = list->findChild<QTableWidget*>(QStringLiteral("eventTable"));
        auto* spawns = list->findChild<QTableWidget*>(QStringLiteral("spawnTable"));
        QVERIFY(table && spawns);
        QCOMPARE(table->rowCount(), 5);
        auto report = [&] {
            QStringList rows;
            for (int r = 0; r < table->rowCount(); ++r)
                rows << QString::number(table->rowHeight(r));
            QStringList parts;
            for (QWidget* w : list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                parts << QStringLiteral("%1 %2:%3").arg(QLatin1String(w->metaObject()->className()))
                             .arg(w->y()).arg(w->height());
            return QStringLiteral("page %1x%2; rows %3; viewport %4; %5")
                .arg(list->width()).arg(list->height()).arg(rows.join(QLatin1Char(' ')))
                .arg(table->viewport()->height()).arg(parts.join(QStringLiteral(", ")));
        };
        for (int r = 0; r < table->rowCount(); ++r) {
            const QRect cell = table->visualItemRect(table->item(r, 0));
            QVERIFY2(cell.top() >= 0 && cell.bottom() < table->viewport()->height(),
                     qPrintable(QStringLiteral("row %1: ").arg(r) + report()));
        }
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        QVERIFY2(wholeInView(table), qPrintable(geometryOf(table)));
        // The selected template's positions: the header and the first row.
        QVERIFY(spawns->rowCount() >= 1);
        QVERIFY2(wholeInView(spawns), qPrintable(geometryOf(spawns)));
        const QRect first = spawns->visualItemRect(spawns->item(0, 0));
        QVERIFY2(first.top() >= 0 && first.bottom() < spawns->viewport()->height(), qPrintable(report()));
        // Nothing of the page on top of another part or cut by its edge.
        const QList<QWidget*> parts = list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(list->rect().contains(parts.at(i)->geometry()), qPrintable(report()));
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts.at(i)->geometry().intersects(parts.at(j)->geometry()), qPrintable(report()));
        }
        // The rows keep their height for a description on two lines.
        for (int r = 0; r < table->rowCount(); ++r)
            QVERIFY(table->rowHeight(r) >= 36);
    }
};

QEL_TEST_MAIN(tst_HubSectionsInView)
#include "tst_HubSectionsInView.moc"
