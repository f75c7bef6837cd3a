#include "EventListWidget.h"

#include <QLabel>
#include <QVBoxLayout>

EventListWidget::EventListWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Visao geral — templates e ativacao"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
