/*
 * Places its items from left to right and starts a new line when the next one does not fit. One
 * routine, arrange(), both measures and places, so the height heightForWidth() promises for a
 * width is the one setGeometry() then uses. A stretch sits in the same list as the other items but
 * gets no place of its own: it marks where a line's spare width goes. The layout owns its items,
 * and each change to the list calls invalidate() so that sizes are worked out again.
 */
#include "ButtonRowLayout.h"

#include <QSpacerItem>
#include <QWidget>

namespace {

// Any spacer counts, also one that came through addItem(); its own size is not looked at in this
// layout.
bool isStretch(QLayoutItem* item)
{
    return item->spacerItem() != nullptr;
}

} // namespace

ButtonRowLayout::ButtonRowLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ButtonRowLayout::~ButtonRowLayout()
{
    // takeAt() gives null once the list is empty, which ends the loop. QLayout leaves deleting the
    // items to its subclass; the widgets they wrap belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ButtonRowLayout::addStretch()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void ButtonRowLayout::addItem(QLayoutItem* item)
{
    items.append(item);
    invalidate();
}

int ButtonRowLayout::count() const
{
    return int(items.size());
}

QLayoutItem* ButtonRowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index past the end must be
    // answered and not asserted.
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem* ButtonRowLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    // Ownership passes to the caller.
    QLayoutItem* item = items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations ButtonRowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool ButtonRowLayout::hasHeightForWidth() const
{
    return true;
}

int ButtonRowLayout::heightForWidth(int width) const
{
    // The height of 0 is a filler: arrange() uses only the rectangle's origin and width.
    return arrange(QRect(0, 0, width, 0), false);
}

int ButtonRowLayout::gap() const
{
    const int s = spacing();
    // spacing() can be negative when no single value is set; 6 px then serves between items and
    // between lines alike.
    return s >= 0 ? s : 6;
}

QSize ButtonRowLayout::minimumSize() const
{
    // As narrow as the widest item, each on a line of its own.
    QSize size;
    // The size hint counts as well as the minimum, because arrange() gives items their hint's
    // width: with hints of 80 and 120 the layout asks for 120.
    for (QLayoutItem* item : items) {
        if (!item->isEmpty() && !isStretch(item))
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ButtonRowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : items) {
        if (item->isEmpty() || isStretch(item))
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = qMax(height, hint.height());
        ++shown;
    }
    // Only shown items have gaps between them: three of 50 px with a gap of 6 make 150 + 12 = 162.
    if (shown > 1)
        width += (shown - 1) * gap();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void ButtonRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills lines greedily; returns the height used.
int ButtonRowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const int spacing = gap();

    struct Line
    {
        QList<QLayoutItem*> items;
        int used = 0;
        int height = 0;
        int stretchAt = -1; // index in items before which the free room goes
    };
    QList<Line> lines(1);
    for (QLayoutItem* item : items) {
        Line* line = &lines.last();
        // A spacer counts as empty: test for the stretch first.
        if (isStretch(item)) {
            // Only the first stretch of a line counts. After two items it stores 2, so the room
            // goes before the third; if none follows, the index is never reached and the line
            // stays at the left.
            if (line->stretchAt < 0)
                line->stretchAt = int(line->items.size());
            continue;
        }
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // With 200 px, a gap of 6 and hints of 90, 80 and 60, the sums are 90, 176 and 242: the
        // third item wraps. The first item of a line is taken however wide it is.
        const int needed = line->items.isEmpty() ? hint.width() : line->used + spacing + hint.width();
        if (!line->items.isEmpty() && needed > area.width()) {
            // What follows a stretch that did not fit goes on, right-aligned.
            const bool afterStretch = line->stretchAt == line->items.size();
            if (afterStretch)
                line->stretchAt = -1;
            lines.append(Line());
            // Fetched again, since append() may move the lines in memory.
            line = &lines.last();
            if (afterStretch)
                line->stretchAt = 0;
        }
        line->used = line->items.isEmpty() ? hint.width() : line->used + spacing + hint.width();
        line->height = qMax(line->height, hint.height());
        line->items.append(item);
    }

    int y = area.top();
    int total = 0;
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines.at(l);
        // Happens when no item is shown; the height is then just the margins.
        if (line.items.isEmpty())
            continue;
        if (total > 0) {
            y += spacing;
            total += spacing;
        }
        if (apply) {
            // Never negative, even when a single item is wider than the area; such an item is cut
            // to the area's width below.
            const int free = qMax(0, area.width() - line.used);
            int x = area.left();
            for (int i = 0; i < line.items.size(); ++i) {
                if (i == line.stretchAt)
                    x += free;
                QLayoutItem* item = line.items.at(i);
                const QSize hint = item->sizeHint();
                const int w = qMin(hint.width(), area.width());
                // Centred in its line: an item 24 px high in a line of 30 sits 3 px lower.
                item->setGeometry(QRect(x, y + (line.height - hint.height()) / 2, w, hint.height()));
                x += w + spacing;
            }
        }
        y += line.height;
        total += line.height;
    }
    return total + m.top() + m.bottom();
}
