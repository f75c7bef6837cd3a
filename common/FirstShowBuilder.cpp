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

FirstShowBuilder::FirstShowBuilder(QWidget* widget, std::function<void()> build)
    : QObject(widget)
    , widget(widget)
    , build(std::move(build))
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
    // Children made while the widget is already visible start hidden; the
    // ones the build did not hide on purpose are shown with it.
    if (widget->isVisible()) {
        const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) {
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
        // Laid out now, as a widget built before its showing is by the time
        // it is shown: what the widget does when shown sees its parts placed.
        if (QLayout* layout = widget->layout())
            layout->activate();
    }
}

bool FirstShowBuilder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget && event->type() == QEvent::Show)
        ensureBuilt();
    return QObject::eventFilter(watched, event);
}
