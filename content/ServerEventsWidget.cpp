#include "ServerEventsWidget.h"

#include <QLabel>
#include <QVBoxLayout>

ServerEventsWidget::ServerEventsWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Runtime e gameconfig"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
