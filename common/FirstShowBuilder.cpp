#include "FirstShowBuilder.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

int deferrals = 0;

} // namespace

FirstShowBuilder::Deferral::Deferral()
{
    ++deferrals;
}

FirstShowBuilder::Deferral::~Deferral()
{
    --deferrals;
}

void FirstShowBuilder::buildUnlessDeferred()
{
    if (deferrals == 0)
        ensureBuilt();
}

FirstShowBuilder::FirstShowBuilder(QWidget* widget, std::function<void()> build, Order order)
    : QObject(widget)
    , widget(widget)
    , build(std::move(build))
    , order(order)
{
    widget->installEventFilter(this);
}

void FirstShowBuilder::ensureBuilt()
{
    if (built)
        return;
    built = true;
    widget->removeEventFilter(this);
    build();
    if (!widget->isVisible())
        return;
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (order != Order::LayOutThenShow) {
        // Children made while the widget is already visible start hidden;
        // the ones the build did not hide on purpose are shown with it.
        for (QWidget* child : children) {
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
        // Laid out now, as a widget built before its showing is by the time
        // it is shown: what the widget does when shown sees its parts placed.
        if (QLayout* layout = widget->layout())
            layout->activate();
        return;
    }
    // They go through what the widget's showing does for children made
    // before it: styled, laid out at their places, and only then shown, so
    // what a child does when shown (a text view keeping its cursor in sight)
    // sees its own size and style. The ones the build hid on purpose stay
    // hidden.
    QList<QWidget*> toShow;
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        child->ensurePolished();
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            toShow.append(child);
    }
    // Shown with the widget, as a child of a hidden widget is: the layout
    // counts them before they are on screen.
    for (QWidget* child : toShow)
        child->setAttribute(Qt::WA_WState_Hidden, false);
    if (QLayout* layout = widget->layout())
        layout->activate();
    for (QWidget* child : toShow)
        child->show();
}

bool FirstShowBuilder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget && event->type() == QEvent::Show)
        ensureBuilt();
    return QObject::eventFilter(watched, event);
}
