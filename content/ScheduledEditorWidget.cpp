#include "ScheduledEditorWidget.h"

#include <QLabel>
#include <QVBoxLayout>

ScheduledEditorWidget::ScheduledEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Agenda (Scheduled)"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
