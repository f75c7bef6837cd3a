/*
 * Keeps one chosen column of a table as wide as the space its visible neighbours leave. A viewport
 * resize triggers the refit, which sums the other columns and gives the rest to the fill column;
 * the minimum size hint uses the same sum, so both leave out hidden columns.
 */
#include "DropSlotTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

DropSlotTable::DropSlotTable(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{
}

DropSlotTable::~DropSlotTable() = default;

void DropSlotTable::setFillColumn(int column, int minimumWidth)
{
    fillColumn = column;
    fillMinimum = minimumWidth;
    // The fill column takes the spare width; nothing is left to stretch.
    horizontalHeader()->setStretchLastSection(false);
}

bool DropSlotTable::viewportEvent(QEvent* event)
{
    const bool handled = QTableWidget::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitFillColumn();
    return handled;
}

int DropSlotTable::otherColumnsWidth() const
{
    int others = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (c != fillColumn && !isColumnHidden(c))
            others += columnWidth(c);
    }
    return others;
}

QSize DropSlotTable::minimumSizeHint() const
{
    QSize hint = QTableWidget::minimumSizeHint();
    if (fillColumn < 0 || fillColumn >= columnCount())
        return hint;
    const int width = otherColumnsWidth() + fillMinimum + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    hint.setWidth(qMax(hint.width(), width));
    return hint;
}

void DropSlotTable::fitFillColumn()
{
    if (fitting || fillColumn < 0 || fillColumn >= columnCount())
        return;
    // With the others at 200 and a minimum of 150, a viewport of 500 gives 300, while one of 300
    // gives 150 rather than 100.
    const int width = qMax(fillMinimum, viewport()->width() - otherColumnsWidth());
    if (width == columnWidth(fillColumn))
        return;
    // Setting the width can toggle a scroll bar and resize the viewport, which would re-enter here
    // through viewportEvent.
    const QScopedValueRollback<bool> guard(fitting, true);
    setColumnWidth(fillColumn, width);
}
