/*
 * Once the base class has filled the style option, a cell's foreground brush replaces the
 * palette's selected-text colour, and the font turns bold.
 */
#include "EventStateDelegate.h"

#include <QBrush>

void EventStateDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A cell with no foreground of its own fails this test and keeps the usual selection look.
    if (foreground.canConvert<QBrush>() && (option->state & QStyle::State_Selected)) {
        const QBrush brush = foreground.value<QBrush>();
        option->palette.setBrush(QPalette::HighlightedText, brush);
        // Bold keeps the state readable on the selection's ground.
        option->font.setBold(true);
    }
}
