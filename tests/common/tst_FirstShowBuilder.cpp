#include "TestMain.h"

#include "FirstShowBuilder.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Notes its size when it is shown.
class SizeAtShow : public QLabel
{
public:
    using QLabel::QLabel;
    QSize atShow;

protected:
    void showEvent(QShowEvent* event) override
    {
        atShow = size();
        QLabel::showEvent(event);
    }
};

} // namespace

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

    // Built at the first show with the layout first, the children are at
    // their places when they are shown, as children made before the showing
    // are; shown first, they get their show at the size of a fresh widget.
    void layOutThenShowPlacesChildrenBeforeTheirShow_data()
    {
        QTest::addColumn<bool>("layOutFirst");
        QTest::newRow("lay out, then show") << true;
        QTest::newRow("show, then lay out") << false;
    }

    void layOutThenShowPlacesChildrenBeforeTheirShow()
    {
        QFETCH(bool, layOutFirst);
        QWidget page;
        page.resize(400, 300);
        SizeAtShow* child = nullptr;
        new FirstShowBuilder(
            &page,
            [&] {
                auto* layout = new QVBoxLayout(&page);
                layout->setContentsMargins(0, 0, 0, 0);
                child = new SizeAtShow(QStringLiteral("a"), &page);
                layout->addWidget(child);
            },
            layOutFirst ? FirstShowBuilder::Order::LayOutThenShow : FirstShowBuilder::Order::ShowThenLayOut);
        page.show();
        QVERIFY(child && child->isVisible());
        QCOMPARE(child->size(), page.size());
        if (layOutFirst)
            QCOMPARE(child->atShow, page.size());
        else
            QVERIFY(child->atShow != page.size());
    }
};

QEL_TEST_MAIN(tst_FirstShowBuilder)
#include "tst_FirstShowBuilder.moc"
