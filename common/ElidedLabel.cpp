/*
 * Keeps the whole text apart from what the label displays, and works out the displayed text again
 * after each new text or resize.
 */
#include "ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    full = text;
    setToolTip(text);
    updateShown();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShown();
}

void ElidedLabel::updateShown()
{
    // Without any width yet there is nothing to elide to, so the whole text stands.
    const int room = contentsRect().width();
    setText(room > 0 ? fontMetrics().elidedText(full, Qt::ElideMiddle, room) : full);
}
