#include "LegibleTextFilter.h"

#include "QelTheme.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>

void LegibleTextFilter::installOn(QApplication& app)
{
    if (app.findChild<LegibleTextFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new LegibleTextFilter(&app));
}

void LegibleTextFilter::adjust(QLabel* label)
{
    static const QRegularExpression colour(QStringLiteral("(?:^|[;\\s{])color\\s*:"));
    const QString sheet = label->styleSheet();
    if (sheet.isEmpty() || !colour.match(sheet).hasMatch())
        return;
    const QColor ground = QelTheme::groundBehind(label);
    if (!ground.isValid())
        return;
    QPalette p = label->palette();
    const QColor given = p.color(QPalette::Active, QPalette::WindowText);
    const QColor shown = QelTheme::legibleOn(given, ground);
    if (shown == given)
        return;
    p.setColor(QPalette::Active, QPalette::WindowText, shown);
    p.setColor(QPalette::Inactive, QPalette::WindowText, shown);
    label->setPalette(p);

}

bool LegibleTextFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The sheet gives the label its colour through the label's palette, at
    // each styling: every change of that palette is looked at (the shade set
    // here is legible, so it changes nothing more).
    const QEvent::Type type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::Polish) && watched->isWidgetType()) {
        static bool adjusting = false;
        if (auto* label = qobject_cast<QLabel*>(watched); label && !adjusting) {
            adjusting = true;
            adjust(label);
            adjusting = false;
        }
    }
    return QObject::eventFilter(watched, event);
}
