#pragma once

#include <QStyledItemDelegate>

// Draws a cell's own text colour also while its row is selected, so a state
// such as "● Carregado" keeps the colour that tells it apart.
class EventStateDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
