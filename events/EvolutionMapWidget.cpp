#include "EvolutionMapWidget.h"

#include "QelTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EvolutionMapWidget::EvolutionMapWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Evolucao do personagem"), this);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("Abrir template Progressao (NPCEvento)"), this);
    open->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    row->addWidget(open);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(open, &QPushButton::clicked, this, &EvolutionMapWidget::openProgressaoTemplate);
}
