#include "ChristmasEditorWidget.h"

#include <QLabel>
#include <QVBoxLayout>

ChristmasEditorWidget::ChristmasEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Missoes de Natal"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
