/*
 * Lists the scripts held by the model, shows the selected one as plain text and writes the edited
 * text over its file after a backup. A list row is used directly as an index into model.files, so
 * the list has to be refilled whenever the model is scanned again. A scan may come before the
 * widgets exist: fileList stays null until the first-show builder runs, and the list is then
 * filled from what the model holds by that time. Typed text stays in the editor until a save
 * succeeds, and selecting a row loads the model's copy into the editor.
 */
#include "NpcQuestEditorWidget.h"

#include "ApplyPipeline.h"
#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "ItemCatalog.h"
#include "Latin1Text.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>

NpcQuestEditorWidget::NpcQuestEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: from the
    // scripts read by then.
    firstShow = new FirstShowBuilder(this, [this] {
        setupUi();
        // fillList selects the first row, which runs onSelect; quiet stops that call from sending
        // the script's read error a second time, and the guard restores the old value on leaving
        // the lambda.
        const QScopedValueRollback<bool> silence(quiet, true);
        fillList();
    });
    firstShow->buildUnlessDeferred();
}

// Must run before fillList, which uses the list and relies on the currentRowChanged connection
// made at the end to bring the first script into the editor.
void NpcQuestEditorWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // One line wherever the page is wide enough; wrapped when the window is
    // at its narrowest, so the line never pushes the page past its area.
    auto* help = new WrappedLabel(QStringLiteral("Quest NPC (Quests/*.c). Condicoes: LEVEL, EVOLUTION, ITEM, EQITEM... "
                                                 "Apos salvar: /admin +reload npcquest"),
                                  this);
    layout->addWidget(help);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    fileList = new QListWidget(splitter);
    editor = new QPlainTextEdit(splitter);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    editor->setFont(mono);
    // The application sheet has no rule for plain-text editors: the page's
    // dark look, as the event pages use whatever the theme.
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #0d0d14; color: #e0e0f0; border: 1px solid #2a2a42; "
                                         "border-radius: 8px; padding: 6px; selection-background-color: #4a6090; }"));
    splitter->addWidget(fileList);
    splitter->addWidget(editor);
    // With a factor of 0 for the list and 3 for the editor, extra width goes to the editor.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    auto* validateButton = new QPushButton(QStringLiteral("Validar IDs de itens"), this);
    validateButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    auto* saveButton = new QPushButton(QStringLiteral("Salvar arquivo"), this);
    saveButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    buttons->addWidget(validateButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);

    connect(fileList, &QListWidget::currentRowChanged, this, &NpcQuestEditorWidget::onSelect);
    connect(validateButton, &QPushButton::clicked, this, &NpcQuestEditorWidget::onValidate);
    connect(saveButton, &QPushButton::clicked, this, &NpcQuestEditorWidget::onSave);
}

// fileList is still null when the page was never built, hence the test before disconnecting.
NpcQuestEditorWidget::~NpcQuestEditorWidget()
{
    // The list outlives the page's members while the children are deleted.
    if (fileList)
        fileList->disconnect(this);
}

// The catalogue's items are read at each validation rather than copied here, so a catalogue filled
// later counts without another call.
void NpcQuestEditorWidget::setCatalog(ItemCatalog* itemCatalog)
{
    catalog = itemCatalog;
}

void NpcQuestEditorWidget::setGameServerPath(const QString& gameServerDir)
{
    // "/srv/gs" gives "/srv/gs/Quests"; the absolute form keeps later reloads independent of the
    // working directory.
    questsDir = QFileInfo(QDir(gameServerDir).filePath(QStringLiteral("Quests"))).absoluteFilePath();
    reload();
}

// Scans first, refreshes the list if it is built, and sends the summary last, so the summary
// follows any read error that selecting the first script has sent.
void NpcQuestEditorWidget::reload()
{
    model.scan(questsDir);
    if (fileList) {
        fillList();
    } else if (!model.files.isEmpty() && !model.files.first().readError.isEmpty()) {
        // What selecting the first script says once the list is built.
        emit statusMessage(model.files.first().readError, true);
    }
    const int count = int(model.files.size());
    if (count > 0) {
        const int unreadable = model.unreadableCount();
        if (unreadable > 0) {
            QStringList names;
            for (const NpcQuestFile& f : model.files) {
                if (!f.readError.isEmpty())
                    names << f.fileName;
            }
            // The names are substituted last, so a "%1" inside a file name is not taken for a
            // placeholder. Three scripts with b.c unreadable give "Quests: 3 arquivos, 1
            // ilegiveis: b.c".
            emit statusMessage(QStringLiteral("Quests: %1 arquivos, %2 ilegiveis: %3")
                                   .arg(count)
                                   .arg(unreadable)
                                   .arg(names.join(QStringLiteral(", "))),
                               true);
        } else {
            emit statusMessage(QStringLiteral("Quests: %1 arquivos").arg(count), false);
        }
        return;
    }
    // With no scripts listed, lastError tells a missing folder from an existing one that holds no
    // *.c file; both are reported as errors.
    if (!model.lastError.isEmpty())
        emit statusMessage(model.lastError, true);
    else
        emit statusMessage(QStringLiteral("Nenhum .c em Quests/"), true);
}

void NpcQuestEditorWidget::fillList()
{
    fileList->clear();
    for (const NpcQuestFile& f : model.files) {
        // Passing the list as parent appends the item, which keeps the rows in the order of
        // model.files. Unreadable scripts get a row too, as leaving one out would shift the index
        // of those after it.
        auto* item = new QListWidgetItem(f.fileName, fileList);
        if (!f.readError.isEmpty()) {
            item->setForeground(QColor(QStringLiteral("#e74c3c")));
            item->setToolTip(f.readError);
        }
    }
    // Selecting row 0 reaches onSelect through the signal. An empty list has no row to select, so
    // onSelect is called directly to clear the editor.
    if (fileList->count() > 0)
        fileList->setCurrentRow(0);
    else
        onSelect();
}

// Reads the current row from the list instead of taking it from the signal, which lets fillList
// call it without a selection change.
void NpcQuestEditorWidget::onSelect()
{
    const int row = fileList->currentRow();
    if (row < 0 || row >= model.files.size()) {
        editor->clear();
        // Undoes the read-only state and the placeholder an unreadable script may have left
        // behind.
        editor->setReadOnly(false);
        editor->setPlaceholderText(QString());
        return;
    }
    const NpcQuestFile& f = model.files.at(row);
    editor->setPlainText(f.text);
    // A script that could not be read is never shown as an empty script
    // that a save would then write over the file.
    const bool unreadable = !f.readError.isEmpty();
    editor->setReadOnly(unreadable);
    editor->setPlaceholderText(unreadable ? QStringLiteral("Nao foi possivel ler este arquivo:\n") + f.readError : QString());
    if (unreadable && !quiet)
        emit statusMessage(f.readError, true);
}

// toRawText keeps no-break spaces, which toPlainText would turn into ordinary ones, but it marks
// paragraph ends with U+2029 instead of a newline, so its result goes through Latin1Text before it
// is checked or saved.
QString NpcQuestEditorWidget::editorText() const
{
    firstShow->ensureBuilt();
    return Latin1Text::fromDocumentText(editor->document()->toRawText());
}

// Checks the text now in the editor, saved or not. Without a catalogue the known set is empty and
// the model reports nothing, which is why the message for no findings also mentions an empty
// catalogue.
void NpcQuestEditorWidget::onValidate()
{
    QSet<int> known;
    if (catalog) {
        for (const GameItem& item : catalog->items)
            known.insert(item.id);
    }
    const QStringList missing = model.validateItemIds(editorText(), known);
    if (!missing.isEmpty())
        Dialogs::warning(this, QStringLiteral("Validacao"),
                         QStringLiteral("IDs nao encontrados no ItemList:\n") + missing.join(QStringLiteral(", ")));
    else
        Dialogs::information(this, QStringLiteral("Validacao"), QStringLiteral("Nenhum ID suspeito (ou catalogo vazio)."));
}

void NpcQuestEditorWidget::onSave()
{
    // The list and the editor are null until the page is built, and both are used below.
    firstShow->ensureBuilt();
    const int row = fileList->currentRow();
    if (row < 0 || row >= model.files.size())
        return;
    // A reference into the model, not a copy: the assignment to f.text after the write has to
    // reach the stored script.
    NpcQuestFile& f = model.files[row];
    if (!f.readError.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Quest"),
                         QStringLiteral("%1 nao pode ser lido; nada foi gravado por cima dele.\n%2\n\n"
                                        "Corrija o arquivo e recarregue a secao.")
                             .arg(f.path, f.readError));
        return;
    }
    // Encoding comes before the write, so a text that encode refuses leaves the file untouched.
    const QString text = editorText();
    QByteArray bytes;
    QString why;
    if (!Latin1Text::encode(text, &bytes, &why)) {
        Dialogs::warning(this, QStringLiteral("Quest"), why);
        return;
    }
    ApplyResult result = ApplyPipeline::writeWithBackup(f.path, bytes);
    result.reloadHint = ApplyPipeline::reloadHintFor(QStringLiteral("npcquest"));
    if (!result.ok) {
        Dialogs::warning(this, QStringLiteral("Quest"), result.message);
        return;
    }
    // Updated after a successful write and not before: selecting this row again then shows the
    // saved text, while a failed save leaves the model with the text it had.
    f.text = text;
    Dialogs::information(this, QStringLiteral("Quest"), result.message + QStringLiteral("\n\nGM: ") + result.reloadHint);
    emit statusMessage(QStringLiteral("Quest salva."), false);
}
