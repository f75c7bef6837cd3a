#pragma once

#include <QColor>
#include <QPoint>

class QWidget;

// Looking at what a widget draws in tests: sampled pixels and the contrast
// between two colours (WCAG ratio, 1 to 21; body text wants 4.5 or more).
class TestLook
{
public:
    static double luminance(const QColor& colour);
    static double contrast(const QColor& a, const QColor& b);
    // The colour `widget` draws at `at` (its own coordinates), children
    // included, as grabbed from the widget.
    static QColor pixel(QWidget* widget, const QPoint& at);
    // A test's rows "mode" (a QelTheme::Mode as int) and "size": both modes at
    // the window's start size and at its smallest.
    static void modeAndSizeRows();
};
