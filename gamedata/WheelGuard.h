#pragma once

#include <QObject>

class QAbstractSpinBox;

// Keeps a mouse wheel that passes over a spin box in a scrolling form from
// changing its value: the box takes focus only by click or Tab, and a wheel
// event reaches it only while it has focus; otherwise the event goes on to
// the scroll area, which scrolls.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    static void install(QAbstractSpinBox* spin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
