#include "NpcEventWizardDialog.h"

#include "QelTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NpcEventWizardDialog::NpcEventWizardDialog(const QString& dataDir, QWidget* parent)
    : QDialog(parent)
    , dataDir(dataDir)
{
    setWindowTitle(QStringLiteral("Novo evento NPC"));
    resize(420, 180);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("O assistente de novo template ainda nao esta disponivel."), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
