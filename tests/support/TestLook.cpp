/*
 * Computes WCAG luminance and contrast, samples pixels of a rendered widget and supplies shared
 * mode and size rows.
 */
#include "TestLook.h"

#include "QelTheme.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

double TestLook::luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double TestLook::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter; white on black gives 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TestLook::pixel(QWidget* widget, const QPoint& at)
{
    const QImage image = widget->grab().toImage();
    // On a scaled screen the image has more pixels than the widget has units: at ratio 2, (10, 5)
    // is read at (20, 10).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)));
}

void TestLook::modeAndSizeRows()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("dark 1320x860") << int(QelTheme::Dark) << QSize(1320, 860);
    QTest::newRow("dark 1100x740") << int(QelTheme::Dark) << QSize(1100, 740);
    QTest::newRow("light 1320x860") << int(QelTheme::Light) << QSize(1320, 860);
    QTest::newRow("light 1100x740") << int(QelTheme::Light) << QSize(1100, 740);
}
