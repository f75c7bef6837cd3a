/*
 * Collects a name, level and position in a small form and turns them into a mob file under npc/
 * plus a generator entry in NPCGener.txt. The constructor ties the button to onCreate, which
 * checks the name, lets chooseTemplate pick the file to copy, patches its bytes in memory and
 * writes them, then appends the text from generatorBlock. The mob goes to disk before the
 * generator, so a failed second write has a file to undo. A caller learns the result from
 * createdName, set just on the two paths that end in accept().
 */
#include "NpcCreateWizardDialog.h"

#include "ApplyPipeline.h"
#include "Dialogs.h"
#include "FormFields.h"
#include "MobRecord.h"
#include "NpcSpawnInfo.h"
#include "QelTheme.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("NPC");

// Asked twice per creation: on the size in the folder listing and again on the bytes really read.
bool isTemplateSize(qint64 size)
{
    return size == 1040 || size == 824;
}

// QFileInfo::exists() follows links and is false when the target is gone; isSymLink() makes a
// dangling link count as taken too.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

NpcCreateWizardDialog::NpcCreateWizardDialog(const QString& gameServerPath, QWidget* parent)
    : QDialog(parent)
    , gameServerPath(gameServerPath)
{
    setWindowTitle(QStringLiteral("Criar NPC de evento"));
    resize(460, 240);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Copia um mob base, define Level 500–509 e adiciona spawn em NPCGener.txt."),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    // Captions as tall as the fields, so each reads level with its field.
    auto addRow = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumHeight(field->minimumHeight());
        form->addRow(label, field);
    };
    nameEdit = new QLineEdit(this);
    nameEdit->setPlaceholderText(QStringLiteral("Ex: Evento_NPC_1"));
    QelTheme::styleLineEdit(nameEdit, QelTheme::Plain);
    addRow(QStringLiteral("Nome do mob (arquivo)"), nameEdit);

    auto spin = [this](int low, int high, int value) {
        QSpinBox* box = FormFields::spinBox(this, low, high);
        // The box gets its range before its value because QSpinBox clamps setValue to the range in
        // force: under Qt's default 0..99, 500 would end up as 99.
        box->setValue(value);
        return box;
    };
    // onCreate uses this value without a check of its own, so the box's range is what keeps the
    // level within the ten event blocks; 503, for example, is block 3.
    levelSpin = spin(500, 509, 500);
    addRow(QStringLiteral("Level (bloco = Level-500)"), levelSpin);
    xSpin = spin(0, NpcSpawnInfo::kMaxCoordinate, 2100);
    addRow(QStringLiteral("StartX"), xSpin);
    ySpin = spin(0, NpcSpawnInfo::kMaxCoordinate, 2100);
    addRow(QStringLiteral("StartY"), ySpin);
    layout->addLayout(form);

    auto* create = new QPushButton(QStringLiteral("Criar NPC + spawn"), this);
    create->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    // Enter in a field presses this button, so it runs onCreate as a click does.
    create->setDefault(true);
    layout->addWidget(create);
    connect(create, &QPushButton::clicked, this, &NpcCreateWizardDialog::onCreate);
}

QString NpcCreateWizardDialog::chooseTemplate(const QString& npcDir)
{
    // A missing or empty folder gives an empty list, so the loop is skipped and the caller gets
    // the empty path it tests for.
    const QFileInfoList files =
        QDir(npcDir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // Both tests must hold: with "alfa" (900 bytes), "Beta" (1040), "delta.bak" (1040) and
        // "gama" (824), the result is Beta.
        if (!file.fileName().contains(QLatin1Char('.')) && isTemplateSize(file.size()))
            return file.absoluteFilePath();
    }
    return QString();
}

// The name is inserted as it stands, so a line break in it would add lines to the generator;
// callers must pass a checked name, as onCreate does.
QByteArray NpcCreateWizardDialog::generatorBlock(const QString& name, int x, int y)
{
    const QString sx = QString::number(x);
    const QString sy = QString::number(y);
    QString text;
    // The leading line break keeps the block off the last line of a file that doesn't end in one.
    text += QStringLiteral("\n// QEL Manager — NPC evento\n");
    text += QStringLiteral("#\t[AUTO]\n");
    text += QStringLiteral("\tMinuteGenerate:\t1\n");
    text += QStringLiteral("\tMaxNumMob:\t1\n");
    text += QStringLiteral("\tMinGroup:\t0\n");
    text += QStringLiteral("\tMaxGroup:\t0\n");
    text += QStringLiteral("\tLeader:\t\t") + name + QLatin1Char('\n');
    text += QStringLiteral("\tFollower:\t") + name + QLatin1Char('\n');
    text += QStringLiteral("\tRouteType:\t2\n");
    text += QStringLiteral("\tFormation:\t0\n");
    text += QStringLiteral("\tStartX:\t\t") + sx + QLatin1Char('\n');
    text += QStringLiteral("\tStartY:\t\t") + sy + QLatin1Char('\n');
    text += QStringLiteral("\tStartRange:\t0\n");
    text += QStringLiteral("\tStartWait:\t9\n");
    // The destination repeats the start and both ranges are 0, so an x of 2100 is written as
    // StartX and DestX alike.
    text += QStringLiteral("\tDestX:\t\t") + sx + QLatin1Char('\n');
    text += QStringLiteral("\tDestY:\t\t") + sy + QLatin1Char('\n');
    text += QStringLiteral("\tDestRange:\t0\n");
    text += QStringLiteral("\tDestWait:\t4\n\n");
    return text.toUtf8();
}

void NpcCreateWizardDialog::onCreate()
{
    // Trimming comes first, or outer blanks would turn into underscores: " Evento NPC 1 " becomes
    // "Evento_NPC_1", and a name of blanks alone is caught as empty.
    QString name = nameEdit->text().trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (name.isEmpty()) {
        Dialogs::warning(this, kTitle, QStringLiteral("Informe o nome."));
        return;
    }
    // The name is a file name inside npc/ and the Leader of the generator:
    // it must not reach another folder.
    if (!MobRecord::isPlainFileName(name)) {
        Dialogs::warning(this, kTitle,
                         QStringLiteral("Nome invalido: \"%1\".\nO mob fica na pasta npc: o nome nao pode ter \"/\", "
                                        "\"\\\", \"..\" nem caracteres de controle, nem comecar com \".\".")
                             .arg(name));
        return;
    }

    const QString npcDir = QDir(gameServerPath).absoluteFilePath(QStringLiteral("npc"));
    const QString target = QDir(npcDir).absoluteFilePath(name);
    // Nothing is written before the checks are through, so each early return up to the mob's write
    // leaves the disk as it was and the dialog open for another try.
    if (taken(target)) {
        Dialogs::warning(this, kTitle, QStringLiteral("Mob ja existe."));
        return;
    }
    const QString templatePath = chooseTemplate(npcDir);
    if (templatePath.isEmpty()) {
        Dialogs::warning(this, kTitle, QStringLiteral("Nenhum mob template encontrado em npc/."));
        return;
    }

    // The new record is the template's bytes with name and level patched,
    // written once: a failure leaves no file behind.
    QByteArray record;
    QString why;
    if (!SafeFile::read(templatePath, &record, &why)) {
        Dialogs::warning(this, kTitle, QStringLiteral("Falha ao copiar template.\n") + why);
        return;
    }
    // The file may have changed since it was listed, and the patches go to fixed offsets, so the
    // length is checked on the bytes in hand.
    if (!isTemplateSize(record.size())) {
        Dialogs::warning(this, kTitle,
                         QStringLiteral("Falha ao copiar template.\n%1 tem %2 bytes, e nao 1040 ou 824.")
                             .arg(templatePath, QString::number(record.size())));
        return;
    }
    MobRecord::setName(&record, name);
    MobRecord::setLevel(&record, levelSpin->value());
    if (!SafeFile::write(target, record, &why)) {
        Dialogs::warning(this, kTitle, QStringLiteral("Falha ao copiar template.\n") + why);
        return;
    }

    // NPCGener.txt is read whole, the generator appended in memory, and the
    // result written back after a backup. A file that is there but cannot
    // be read is left alone and the mob stays, as the message says.
    const QString generPath = QDir(gameServerPath).absoluteFilePath(QStringLiteral("NPCGener.txt"));
    QByteArray gener;
    // A missing NPCGener.txt is no error: gener stays empty and the new block becomes the whole
    // file.
    if (taken(generPath) && !SafeFile::read(generPath, &gener, &why)) {
        // The mob is on disk although it has no spawn, so its name is reported and the dialog
        // closes; a second try with that name would stop at the taken check.
        createdName = name;
        Dialogs::warning(this, kTitle, QStringLiteral("Mob criado, mas falha ao abrir NPCGener.txt\n") + why);
        accept();
        return;
    }
    // The existing content is kept as raw bytes and never decoded, so its encoding and line ends
    // pass through unchanged.
    gener += generatorBlock(name, xSpin->value(), ySpin->value());
    const ApplyResult written = ApplyPipeline::writeWithBackup(generPath, gener);
    if (!written.ok) {
        // No generator, so no mob: a retry starts from a clean npc/.
        QString text;
        // If removal fails, the name stays taken and blocks a retry under it, which is why that
        // message gives the full path.
        if (QFile::remove(target))
            text = QStringLiteral("Falha ao gravar NPCGener.txt: nenhum NPC foi criado (o mob %1 foi removido).\n")
                       .arg(name);
        else
            text = QStringLiteral("Falha ao gravar NPCGener.txt, e o mob %1 nao pode ser removido: remova-o a mao.\n")
                       .arg(target);
        Dialogs::warning(this, kTitle, text + written.message);
        return;
    }

    createdName = name;
    Dialogs::information(this, kTitle,
                         QStringLiteral("Mob %1 criado (Level %2).\nSpawn em %3,%4.\nUse /admin +reloadnpc")
                             .arg(name, QString::number(levelSpin->value()), QString::number(xSpin->value()),
                                  QString::number(ySpin->value())));
    accept();
}
