#include "NpcQuestEditorWidget.h"

#include <QLabel>
#include <QVBoxLayout>

NpcQuestEditorWidget::NpcQuestEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Quests NPC"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    layout->addStretch(1);
}
