/*
 * Factories that give form widgets their shared look and behaviour, plus readers that turn table
 * cells into numbers. The factories set a widget up and return it with the given parent, which
 * owns it under Qt's rules.
 */
#include "FormFields.h"

#include "DecimalText.h"
#include "QelTheme.h"
#include "WheelGuard.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

QSpinBox* FormFields::spinBox(QWidget* parent, int minimum, int maximum, const QString& accessibleName)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    // Set after the range, since setValue clamps to it: 5 to 10 starts at 5, -10 to -1 at -10, and
    // -5 to 5 at 0.
    spin->setValue(minimum <= 0 && maximum >= 0 ? 0 : minimum);
    QelTheme::styleSpinBox(spin);
    WheelGuard::install(spin);
    if (!accessibleName.isEmpty())
        spin->setAccessibleName(accessibleName);
    return spin;
}

QComboBox* FormFields::comboBox(QWidget* parent, const QString& accessibleName)
{
    auto* combo = new QComboBox(parent);
    QelTheme::styleComboBox(combo);
    WheelGuard::install(combo);
    if (!accessibleName.isEmpty())
        combo->setAccessibleName(accessibleName);
    return combo;
}

QTableWidget* FormFields::table(QWidget* parent, const QStringList& headers, int rows)
{
    auto* table = new QTableWidget(rows, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidget* FormFields::listTable(QWidget* parent, const QStringList& headers)
{
    // The class name is needed here: the local variable is already in scope in its own initialiser
    // and hides the method.
    QTableWidget* table = FormFields::table(parent, headers);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

QPushButton* FormFields::button(const QString& text, const QString& styleSheet, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(styleSheet);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

int FormFields::cellNumber(const QTableWidgetItem* item, bool* ok)
{
    if (!item) {
        if (ok)
            *ok = false;
        return 0;
    }
    return DecimalText::cell(item->text(), ok);
}

int FormFields::cellNumber(const QTableWidget* table, int row, int column, bool* ok)
{
    // item() gives null for a cell that was never filled; the overload above turns that into 0
    // with *ok false, which tells it from a typed 0.
    return cellNumber(table->item(row, column), ok);
}
