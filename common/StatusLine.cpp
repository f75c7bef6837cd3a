/*
 * Turns a status kind into a colour, the colour into a style sheet, and puts text and sheet on a
 * label; a null label is ignored.
 */
#include "StatusLine.h"

#include <QLabel>

QString StatusLine::colour(Kind kind)
{
    switch (kind) {
    case Kind::Modified: return QStringLiteral("#ff8c00");
    case Kind::Success: return QStringLiteral("#50b86c");
    case Kind::Error: return QStringLiteral("#e74c3c");
    case Kind::Plain: break;
    }
    return QStringLiteral("#7a7a98");
}

QString StatusLine::styleSheet(Kind kind, const QString& extraStyle)
{
    return styleSheet(colour(kind), extraStyle);
}

QString StatusLine::styleSheet(const QString& colour, const QString& extraStyle)
{
    const QString sheet = QStringLiteral("color: %1;").arg(colour);
    // With extraStyle "padding: 2px" a Plain sheet reads "color: #7a7a98; padding: 2px"; without
    // one it ends at the semicolon.
    return extraStyle.isEmpty() ? sheet : sheet + QLatin1Char(' ') + extraStyle;
}

void StatusLine::show(QLabel* label, const QString& text, Kind kind, const QString& extraStyle)
{
    if (!label)
        return;
    label->setText(text);
    label->setStyleSheet(styleSheet(kind, extraStyle));
}
