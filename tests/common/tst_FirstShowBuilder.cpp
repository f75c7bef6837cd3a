#include "TestMain.h"

#include "FirstShowBuilder.h"

#include <QLabel>
#include <QVBoxLayout>

class tst_FirstShowBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nothing is built until the widget is first shown; then the build runs
    // once, its children are on screen, and one it hid stays hidden.
    void buildsOnceOnFirstShow()
    {
        QWidget page;
        int builds = 0;
        QLabel* shown = nullptr;
        QLabel* hidden = nullptr;
        auto* builder = new FirstShowBuilder(&page, [&] {
            ++builds;
            shown = new QLabel(QStringLiteral("a"), &page);
            hidden = new QLabel(QStringLiteral("b"), &page);
            hidden->hide();
        });
        QCoreApplication::processEvents();
        QCOMPARE(builds, 0);
        QVERIFY(!builder->isBuilt());
        page.show();
        QCOMPARE(builds, 1);
        QVERIFY(builder->isBuilt());
        QVERIFY(shown->isVisible());
        QVERIFY(!hidden->isVisible());
        page.hide();
        page.show();
        builder->ensureBuilt();
        QCOMPARE(builds, 1);
    }

    // Code that needs the contents builds them before any showing, and the
    // first show then builds nothing more; children wait for the widget.
    void ensureBuiltBeforeShow()
    {
        QWidget page;
        int builds = 0;
        QLabel* child = nullptr;
        auto* builder = new FirstShowBuilder(&page, [&] {
            ++builds;
            auto* layout = new QVBoxLayout(&page);
            child = new QLabel(QStringLiteral("a"), &page);
            layout->addWidget(child);
        });
        builder->ensureBuilt();
        QCOMPARE(builds, 1);
        QVERIFY(!child->isVisible());
        page.show();
        QCOMPARE(builds, 1);
        QVERIFY(child->isVisible());
    }
};

QEL_TEST_MAIN(tst_FirstShowBuilder)
#include "tst_FirstShowBuilder.moc"
