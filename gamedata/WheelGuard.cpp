#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QEvent>

void WheelGuard::install(QAbstractSpinBox* spin)
{
    if (!spin)
        return;
    spin->setFocusPolicy(Qt::StrongFocus);
    // One guard per box, owned by it, so it goes when the box goes.
    spin->installEventFilter(new WheelGuard(spin));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
        if (spin && !spin->hasFocus()) {
            // Not delivered to the box; left unaccepted, so its parents see it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
