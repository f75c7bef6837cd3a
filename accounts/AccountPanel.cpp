#include "AccountPanel.h"

#include <QLabel>
#include <QVBoxLayout>

AccountPanel::AccountPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    auto* title = new QLabel(QStringLiteral("Contas"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);
    layout->addStretch(1);
}
