#pragma once

#include <QTableWidget>

// The drop page's slot table: one column (the item name) takes whatever
// width the others leave in the viewport, down to a minimum, so every
// column stays in view without a sideways scroll. The table asks for at
// least that much width, so a splitter gives it the room before its other
// side. Until the table is first laid out the columns keep the widths they
// were given.
class DropSlotTable : public QTableWidget
{
    Q_OBJECT

public:
    DropSlotTable(int rows, int columns, QWidget* parent = nullptr);
    ~DropSlotTable() override;

    void setFillColumn(int column, int minimumWidth);
    // Every column at its width, the fill column at its minimum, the
    // vertical scroll bar and the frame.
    QSize minimumSizeHint() const override;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void fitFillColumn();
    int otherColumnsWidth() const;

    int fillColumn = -1;
    int fillMinimum = 0;
    bool fitting = false;
};
