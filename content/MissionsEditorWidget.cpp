#include "MissionsEditorWidget.h"

#include <QLabel>
#include <QVBoxLayout>

MissionsEditorWidget::MissionsEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Missoes diarias"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
