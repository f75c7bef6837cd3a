#pragma once

#include <QWidget>

// Section "Evolucao" of the events hub: a titled page until the evolution
// reference is in place; its button already asks the hub to open the
// Progressao template.
class EvolutionMapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EvolutionMapWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    void openProgressaoTemplate();
};
