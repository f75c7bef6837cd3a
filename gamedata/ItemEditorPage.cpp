#include "ItemEditorPage.h"

#include <QLabel>
#include <QVBoxLayout>

ItemEditorPage::ItemEditorPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    auto* title = new QLabel(QStringLiteral("Editar Itens"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);
    layout->addStretch(1);
}
