#pragma once

#include <QWidget>

// Page "Itens — catalogo + edicao CSV/bin": a plain page with its title until its editor is in place.
class ItemsUnifiedPage : public QWidget
{
    Q_OBJECT

public:
    explicit ItemsUnifiedPage(QWidget* parent = nullptr);

    // The catalogue tab loads only from its own button; nothing to do here.
    void reload() {}

Q_SIGNALS:
    void logMessage(const QString& msg);
};
