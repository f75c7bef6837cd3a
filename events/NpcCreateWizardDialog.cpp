#include "NpcCreateWizardDialog.h"

#include "QelTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NpcCreateWizardDialog::NpcCreateWizardDialog(const QString& gameServerPath, QWidget* parent)
    : QDialog(parent)
    , gameServerPath(gameServerPath)
{
    setWindowTitle(QStringLiteral("Criar NPC de evento"));
    resize(460, 240);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("O assistente de NPC de evento ainda nao esta disponivel."), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
