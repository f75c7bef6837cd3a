#include "DropManagerWidget.h"

#include <QLabel>
#include <QVBoxLayout>

DropManagerWidget::DropManagerWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Drop de monstros"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
