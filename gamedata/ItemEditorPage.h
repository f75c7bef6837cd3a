#pragma once

#include <QWidget>

// Page "Editar Itens": a plain page with its title until its editor is in place.
class ItemEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit ItemEditorPage(QWidget* parent = nullptr);
};
