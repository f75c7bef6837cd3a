#pragma once

#include <QObject>

class QWidget;

// Keeps a mouse wheel that passes over a spin box or combo box in a scrolling
// form from changing its value: the widget takes focus only by click or Tab,
// and while it has no focus the wheel goes on to the widgets around it.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    static void install(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QObject* parent);
};
