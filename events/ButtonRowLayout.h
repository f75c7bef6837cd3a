#pragma once

#include <QLayout>
#include <QList>

// A row of buttons and small fields, left to right, that goes on onto a
// further line when its column is too narrow for all of them, so nothing is
// cut and no sideways scrolling is needed. A stretch added with addStretch()
// takes the room its line has left (what follows it sits at the right).
class ButtonRowLayout : public QLayout
{
public:
    explicit ButtonRowLayout(QWidget* parent = nullptr);
    ~ButtonRowLayout() override;

    void addStretch();

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    int gap() const;

    QList<QLayoutItem*> items;
};
