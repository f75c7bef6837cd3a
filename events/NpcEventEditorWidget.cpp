#include "NpcEventEditorWidget.h"

#include "AppSettings.h"
#include "NpcEventModel.h"
#include "QelTheme.h"

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

NpcEventEditorWidget::NpcEventEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Editor — troca de itens do NPC. Ate o editor de blocos chegar, "
                                            "esta pagina mostra o texto que \"Salvar / Exportar\" grava."),
                             this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #7a7a98;"));
    layout->addWidget(label);
    preview = new QTextEdit(this);
    preview->setReadOnly(true);
    preview->setAcceptRichText(false);
    preview->setLineWrapMode(QTextEdit::NoWrap);
    QelTheme::styleTextArea(preview);
    layout->addWidget(preview, 1);
}

void NpcEventEditorWidget::setModel(NpcEventModel* eventModel)
{
    model = eventModel;
    showModel();
}

void NpcEventEditorWidget::showModel()
{
    if (!model) {
        preview->clear();
        return;
    }
    QByteArray text;
    QString error;
    if (model->writtenForm(&text, &error))
        preview->setPlainText(QString::fromUtf8(text));
    else
        preview->setPlainText(error);
}

bool NpcEventEditorWidget::exportToGameServer(QString* message)
{
    if (!model)
        return false;
    const QString path = AppSettings::instance()->npcEventoPath();
    QString backup;
    QString error;
    if (!model->save(path, &backup, &error)) {
        if (message)
            *message = QStringLiteral("Falha ao salvar NPCEvento.txt\n%1").arg(error);
        return false;
    }
    if (message) {
        *message = QStringLiteral("Salvo em:\n%1").arg(path);
        if (!backup.isEmpty())
            *message += QStringLiteral("\nBackup: %1").arg(backup);
        *message += QStringLiteral("\n\nNo jogo: /admin +reload npcevento");
    }
    return true;
}
