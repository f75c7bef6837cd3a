#include "ItemsUnifiedPage.h"

#include <QLabel>
#include <QVBoxLayout>

ItemsUnifiedPage::ItemsUnifiedPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    auto* title = new QLabel(QStringLiteral("Itens — catalogo + edicao CSV/bin"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);
    layout->addStretch(1);
}
