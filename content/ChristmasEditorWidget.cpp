/*
 * Edits one text file of the game server as raw text. A reload turns the file into a state, a text
 * and a placeholder, and showText moves these into the editor; until the page is built they wait
 * in the members for the builder's callback. The state decides what a save may do: an unreadable
 * file blocks it, while a missing one is created by it. A save takes its text from the editor, not
 * from loadedText, which is emptied once shown.
 */
#include "ChristmasEditorWidget.h"

#include "ApplyPipeline.h"
#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "Latin1Text.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

ChristmasEditorWidget::ChristmasEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: from the
    // file read by then.
    firstShow = new FirstShowBuilder(this, [this] {
        // setupUi has to come first: showText returns at once while editor is null, and the text
        // of a reload made before the build would stay unseen.
        setupUi();
        showText();
    });
    firstShow->buildUnlessDeferred();
}

void ChristmasEditorWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // One line wherever the page is wide enough; wrapped when the window is
    // at its narrowest, so the line never pushes the page past its area.
    auto* help = new WrappedLabel(QStringLiteral("Natal (Data/ChristmasMission.txt). "
                                                 "Formato: # Missao / Id= / Title= / MobName_N= / MobTotal_N= / Reward_N="),
                                  this);
    layout->addWidget(help);

    editor = new QPlainTextEdit(this);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    editor->setFont(mono);
    // The application sheet has no rule for plain-text editors: the page's
    // dark look, as the event pages use whatever the theme.
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #0d0d14; color: #e0e0f0; border: 1px solid #2a2a42; "
                                         "border-radius: 8px; padding: 6px; selection-background-color: #4a6090; }"));
    layout->addWidget(editor, 1);

    auto* buttons = new QHBoxLayout;
    auto* reloadButton = new QPushButton(QStringLiteral("Recarregar"), this);
    reloadButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    auto* saveButton = new QPushButton(QStringLiteral("Salvar ChristmasMission.txt"), this);
    saveButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    buttons->addWidget(reloadButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);

    connect(reloadButton, &QPushButton::clicked, this, &ChristmasEditorWidget::onReloadText);
    connect(saveButton, &QPushButton::clicked, this, &ChristmasEditorWidget::onSave);
}

void ChristmasEditorWidget::setGameServerPath(const QString& gameServerDir)
{
    // Made absolute, so a relative folder keeps naming the same file if the working folder changes
    // later.
    filePath = QFileInfo(QDir(gameServerDir).filePath(QStringLiteral("Data/ChristmasMission.txt"))).absoluteFilePath();
    onReloadText();
}

void ChristmasEditorWidget::reload()
{
    onReloadText();
}

void ChristmasEditorWidget::onReloadText()
{
    // Cleared before the file is looked at, so each branch below sets just what belongs to its own
    // outcome.
    readError.clear();
    loadedText.clear();
    placeholder.clear();

    if (filePath.isEmpty()) {
        state = FileState::NoPath;
        showText();
        emit statusMessage(QStringLiteral("ChristmasMission.txt: pasta do GameServer nao definida."), true);
        return;
    }
    // Missing is told apart from unreadable before the read, because a save may create the first
    // but must not overwrite the second.
    if (!QFileInfo::exists(filePath)) {
        state = FileState::Missing;
        placeholder = QStringLiteral("Arquivo ainda nao existe. Salvar cria:\n") + filePath;
        showText();
        emit statusMessage(QStringLiteral("ChristmasMission.txt nao encontrado: %1 (salvar cria o arquivo)").arg(filePath),
                           true);
        return;
    }
    QString text;
    if (!Latin1Text::read(filePath, &text, &readError)) {
        // Never shown as an empty file that a save would write over.
        state = FileState::Unreadable;
        placeholder = QStringLiteral("Nao foi possivel ler este arquivo:\n") + readError;
        showText();
        emit statusMessage(QStringLiteral("ChristmasMission.txt ilegivel: ") + readError, true);
        return;
    }
    state = FileState::Loaded;
    loadedText = text;
    showText();
    emit statusMessage(QStringLiteral("ChristmasMission carregado."), false);
}

// Does nothing before the build and so keeps loadedText for later. Afterwards it replaces the
// editor's whole content, unsaved edits included.
void ChristmasEditorWidget::showText()
{
    if (!editor)
        return;
    editor->clear();
    // An unreadable file is shown read-only, never as an empty text.
    editor->setReadOnly(state == FileState::Unreadable);
    // A placeholder shows only in an empty editor, so the reason stands where the text of a
    // missing or unreadable file would be.
    editor->setPlaceholderText(placeholder);
    if (state == FileState::Loaded)
        editor->setPlainText(loadedText);
    // The editor holds the text from now on.
    loadedText.clear();
}

void ChristmasEditorWidget::onSave()
{
    if (state == FileState::Unreadable) {
        Dialogs::warning(this, QStringLiteral("Natal"),
                         QStringLiteral("%1 nao pode ser lido; nada foi gravado por cima dele.\n%2\n\n"
                                        "Corrija o arquivo e use Recarregar.")
                             .arg(filePath, readError));
        return;
    }
    // A save can be called before the page was shown. Building it now creates editor and fills it
    // from loadedText, so the file's own text is written back.
    firstShow->ensureBuilt();
    QByteArray bytes;
    QString why;
    // The raw text keeps characters that toPlainText would change, such as non-breaking spaces. A
    // failed encoding returns before the file is touched.
    if (!Latin1Text::encode(Latin1Text::fromDocumentText(editor->document()->toRawText()), &bytes, &why)) {
        Dialogs::warning(this, QStringLiteral("Natal"), why);
        return;
    }
    ApplyResult result = ApplyPipeline::writeWithBackup(filePath, bytes);
    result.reloadHint = ApplyPipeline::reloadHintFor(QStringLiteral("christmasmission"));
    if (!result.ok) {
        Dialogs::warning(this, QStringLiteral("Natal"), result.message);
        return;
    }
    // The file now holds the editor's text, so a Missing state ends without a reread. The old
    // placeholder would otherwise come back once the operator empties the editor.
    state = FileState::Loaded;
    placeholder.clear();
    editor->setPlaceholderText(QString());
    Dialogs::information(this, QStringLiteral("Natal"), result.message + QStringLiteral("\n\nGM: ") + result.reloadHint);
    emit statusMessage(QStringLiteral("ChristmasMission.txt salvo."), false);
}
