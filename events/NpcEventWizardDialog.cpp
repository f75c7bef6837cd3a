/*
 * Asks for a name and a number of blocks and writes a new event template into the data folder. The
 * button leads to onCreate, which turns the typed name into a file name, refuses a target that is
 * already there or a missing folder, fills a model in memory and saves it. A refusal shows a
 * warning and leaves the dialog open for another try; success sets createdPath and accepts.
 */
#include "NpcEventWizardDialog.h"

#include "Dialogs.h"
#include "FormFields.h"
#include "MobRecord.h"
#include "NpcEventModel.h"
#include "QelTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Novo");

} // namespace

NpcEventWizardDialog::NpcEventWizardDialog(const QString& dataDir, QWidget* parent)
    : QDialog(parent)
    , dataDir(dataDir)
{
    setWindowTitle(QStringLiteral("Novo evento NPC"));
    resize(420, 180);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Cria Data/NPCEvento_<Nome>.txt com N blocos (levels 500+)."), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    // Captions as tall as the fields, so each reads level with its field.
    auto addRow = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The height is read once here, so a field must have its own before it is passed in.
        label->setMinimumHeight(field->minimumHeight());
        form->addRow(label, field);
    };
    nameEdit = new QLineEdit(this);
    nameEdit->setPlaceholderText(QStringLiteral("Ex: MeuEvento"));
    QelTheme::styleLineEdit(nameEdit, QelTheme::Plain);
    addRow(QStringLiteral("Nome do template"), nameEdit);
    // At least one block, as save refuses an empty model; ten blocks take levels 500 to 509.
    countSpin = FormFields::spinBox(this, 1, 10);
    countSpin->setValue(3);
    addRow(QStringLiteral("Quantidade de NPCs"), countSpin);
    layout->addLayout(form);

    auto* create = new QPushButton(QStringLiteral("Criar"), this);
    create->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    create->setDefault(true);
    layout->addWidget(create);
    connect(create, &QPushButton::clicked, this, &NpcEventWizardDialog::onCreate);
}

// "Meu Evento" becomes "NPCEvento_Meu_Evento.txt". An empty result means the name was refused,
// with the reason in error.
QString NpcEventWizardDialog::templateFileName(const QString& typed, QString* error)
{
    QString name = typed.trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("Informe um nome.");
        return QString();
    }
    // Checked before the prefix goes on, which would hide a leading ".".
    if (!MobRecord::isPlainFileName(name)) {
        if (error)
            *error = QStringLiteral("Nome invalido: \"%1\".\nO template fica na pasta Data: o nome nao pode ter \"/\", "
                                    "\"\\\", \"..\" nem caracteres de controle, nem comecar com \".\".")
                         .arg(name);
        return QString();
    }
    if (!name.startsWith(QLatin1String("NPCEvento_"), Qt::CaseInsensitive))
        name.prepend(QStringLiteral("NPCEvento_"));
    if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        name.append(QStringLiteral(".txt"));
    // Tested after the extension is added: "x.bak" holds ".bak." only once it has become
    // "NPCEvento_x.bak.txt".
    if (name.contains(QLatin1String(".bak."), Qt::CaseInsensitive)) {
        if (error)
            *error = QStringLiteral("Nome invalido: \"%1\".\nArquivos com \".bak.\" no nome sao backups e nao aparecem "
                                    "na lista de eventos. Escolha outro nome.")
                         .arg(name);
        return QString();
    }
    return name;
}

void NpcEventWizardDialog::onCreate()
{
    QString why;
    const QString name = templateFileName(nameEdit->text(), &why);
    if (name.isEmpty()) {
        Dialogs::warning(this, kTitle, why);
        return;
    }
    const QString target = QDir(dataDir).absoluteFilePath(name);
    const QFileInfo info(target);
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // keep save from replacing such a link.
    if (info.exists() || info.isSymLink()) {
        Dialogs::warning(this, kTitle, QStringLiteral("Arquivo ja existe:\n") + target);
        return;
    }
    // The template goes beside the live file: a Data folder that is not
    // there means the GameServer path is wrong, not that one should be made.
    if (!QFileInfo(dataDir).isDir()) {
        Dialogs::warning(this, kTitle,
                         QStringLiteral("Falha ao salvar.\nPasta nao encontrada: %1").arg(QDir(dataDir).absolutePath()));
        return;
    }

    // A model that never loaded has an empty lastError, so save does not refuse it on that
    // account. With a count of 3 the blocks get levels 500 to 502.
    NpcEventModel fresh;
    for (int i = 1; i <= countSpin->value(); ++i)
        fresh.addBlock(QStringLiteral("NPC %1").arg(i));
    QString backup;
    if (!fresh.save(target, &backup, &why)) {
        Dialogs::warning(this, kTitle, QStringLiteral("Falha ao salvar.\n") + why);
        return;
    }
    // Set before accept(), so the path is already there when the dialog reports success.
    createdPath = target;
    accept();
}
