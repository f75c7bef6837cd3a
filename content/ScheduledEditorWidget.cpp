/*
 * Shows the commands of Data/Scheduled.xml in a table and saves them, with the model's list as the
 * source for both. Table row n stands for model.commands[n]: cell edits go straight into the
 * model, while adding and removing change the model first and then rebuild the table. updating is
 * set while the code itself fills or restores cells, so those writes are not taken for edits. A
 * path, commands and an error text may arrive before the widgets exist; the first-show builder
 * displays them later.
 */
#include "ScheduledEditorWidget.h"

#include "ApplyPipeline.h"
#include "WrappedLabel.h"
#include "XmlFileSave.h"
#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "QelTheme.h"
#include "StatusLine.h"

#include <QAbstractItemDelegate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

ScheduledEditorWidget::ScheduledEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: from the
    // file read by then.
    firstShow = new FirstShowBuilder(this, [this] {
        setupUi();
        // A load before the first showing could only store its error, as there was no label; it is
        // displayed now that setupUi has made one.
        if (!errorText.isEmpty())
            showError(errorText);
        rebuildTable();
    });
    firstShow->buildUnlessDeferred();
}

void ScheduledEditorWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new WrappedLabel(QStringLiteral("Agenda (Data/Scheduled.xml). Dispara comandos /admin na data/hora. "
                                                   "Apos salvar: /admin +reload scheduled"),
                                    this);
    header->setStyleSheet(QStringLiteral("color:#9898b0;"));
    layout->addWidget(header);

    statusLabel = new WrappedLabel(this);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLabel->setStyleSheet(StatusLine::styleSheet(StatusLine::Kind::Error, QStringLiteral("font-size:12px;")));
    statusLabel->hide();
    layout->addWidget(statusLabel);

    // The column order is fixed by number in rebuildTable and onCellChanged: 0 to 3 are month,
    // day, hour and minute, 4 is the command. A change here has to be made in both.
    table = new QTableWidget(0, 5, this);
    table->setAccessibleName(QStringLiteral("Agenda"));
    table->setHorizontalHeaderLabels({QStringLiteral("Mes"), QStringLiteral("Dia"), QStringLiteral("Hora"),
                                      QStringLiteral("Min"), QStringLiteral("Comando")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Adicionar"), this);
    auto* remove = new QPushButton(QStringLiteral("Remover"), this);
    auto* save = new QPushButton(QStringLiteral("Salvar Scheduled.xml"), this);
    add->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    remove->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    save->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &ScheduledEditorWidget::onAdd);
    connect(remove, &QPushButton::clicked, this, &ScheduledEditorWidget::onRemove);
    connect(save, &QPushButton::clicked, this, &ScheduledEditorWidget::onSave);
    // cellChanged is sent for changes made by code as well as by the operator, which is why
    // onCellChanged tests updating.
    connect(table, &QTableWidget::cellChanged, this, &ScheduledEditorWidget::onCellChanged);
}

void ScheduledEditorWidget::setGameServerPath(const QString& gameServerDir)
{
    // A relative folder is refused like an empty one, since it would depend on the working
    // directory. The cleared path makes reload return at once.
    if (gameServerDir.trimmed().isEmpty() || QDir::isRelativePath(gameServerDir)) {
        filePath.clear();
        loadFailed = false;
        showError(QStringLiteral("Pasta do GameServer nao configurada."));
        return;
    }
    filePath = QDir::cleanPath(QDir(gameServerDir).absoluteFilePath(QStringLiteral("Data/Scheduled.xml")));
    reload();
}

void ScheduledEditorWidget::reload()
{
    if (filePath.isEmpty())
        return;
    const bool ok = model.load(filePath);
    // A missing file does not count as a failed load, because saving may create it. A file that
    // exists but did not load sets the flag, which onSave hands to the refusal check.
    loadFailed = !ok && !model.fileMissing;
    if (ok) {
        errorText.clear();
        if (statusLabel)
            statusLabel->hide();
    } else {
        // The note that the file will be created goes to the page's own line; the status message
        // carries the plain error.
        showError(model.fileMissing ? model.lastError + QStringLiteral(" (sera criado ao salvar)") : model.lastError);
        emit statusMessage(model.lastError, true);
    }
    rebuildTable();
}

void ScheduledEditorWidget::showError(const QString& text)
{
    // Stored even without a label, so the builder can show it once the page is made.
    errorText = text;
    if (!statusLabel)
        return;
    statusLabel->setText(text);
    statusLabel->show();
}

void ScheduledEditorWidget::rebuildTable()
{
    if (!table)
        return;
    // Each setItem below sends cellChanged; without the guard, onCellChanged would treat the cells
    // being filled as edits.
    const QScopedValueRollback<bool> guard(updating, true);
    table->setRowCount(0);
    for (int row = 0; row < model.commands.size(); ++row) {
        const ScheduledCommand& c = model.commands.at(row);
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(QString::number(c.month)));
        table->setItem(row, 1, new QTableWidgetItem(QString::number(c.day)));
        table->setItem(row, 2, new QTableWidgetItem(QString::number(c.hour)));
        table->setItem(row, 3, new QTableWidgetItem(QString::number(c.min)));
        table->setItem(row, 4, new QTableWidgetItem(c.commandline));
    }
}

// Each edit goes into the model at once. A number cell that does not hold
// an integer shows the stored value again.
void ScheduledEditorWidget::onCellChanged(int row, int col)
{
    if (updating || row < 0 || row >= model.commands.size())
        return;
    // The item can be null for a cell that was never filled.
    QTableWidgetItem* item = table->item(row, col);
    if (!item)
        return;
    ScheduledCommand& c = model.commands[row];
    if (col == 4) {
        c.commandline = item->text();
        return;
    }
    // Picks the record's field for a number column; another column gives null and is ignored.
    int* field = col == 0 ? &c.month : col == 1 ? &c.day : col == 2 ? &c.hour : col == 3 ? &c.min : nullptr;
    if (!field)
        return;
    bool ok = false;
    // " 12 " is stored as 12, while "7x" fails and falls through to the restore below. No range is
    // checked, so 45 is accepted as a day.
    const int v = item->text().trimmed().toInt(&ok, 10);
    if (ok) {
        *field = v;
        return;
    }
    // setText sends cellChanged again; the guard keeps that from re-entering this method's edit
    // path.
    const QScopedValueRollback<bool> guard(updating, true);
    item->setText(QString::number(*field));
}

// A cell still open in its editor is written into the table (and so into
// the model) before rows move or the file is written.
void ScheduledEditorWidget::commitOpenEditor()
{
    if (!table)
        return;
    // indexWidget returns the editor open on the current cell, or null when there is none. The
    // view listens to these delegate signals: commitData puts the text into the table, which runs
    // onCellChanged, and closeEditor then removes the editor. The commit must come first, as
    // closing alone would drop the typed text.
    if (QWidget* editor = table->indexWidget(table->currentIndex())) {
        emit table->itemDelegate()->commitData(editor);
        emit table->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ScheduledEditorWidget::onAdd()
{
    // Rebuilding the table removes every row, so text still in an open editor has to reach the
    // model before that.
    commitOpenEditor();
    // The new record starts as January 1 at 00:00, with sourceIndex -1 marking it as not read from
    // the file.
    ScheduledCommand c;
    c.commandline = QStringLiteral("+boss status 1");
    model.commands.append(c);
    rebuildTable();
}

void ScheduledEditorWidget::onRemove()
{
    commitOpenEditor();
    const int row = table ? table->currentRow() : -1;
    if (row < 0 || row >= model.commands.size())
        return;
    // Later commands move up one row but keep their sourceIndex, which ties each to its element in
    // the file whatever its row.
    model.commands.removeAt(row);
    rebuildTable();
}

// Reports a failed save both in a dialog and as a status message; an empty message is replaced so
// that neither appears blank.
void ScheduledEditorWidget::fail(const QString& message)
{
    const QString text = message.isEmpty() ? QStringLiteral("Falha ao gravar %1").arg(filePath) : message;
    Dialogs::warning(this, QStringLiteral("Agenda"), text);
    emit statusMessage(text, true);
}

// Commits the open cell, asks whether the file may be written, then writes. A non-empty refusal
// ends the save before anything is written.
void ScheduledEditorWidget::onSave()
{
    commitOpenEditor();
    const QString refused = XmlFileSave::refusal(filePath, loadFailed, model.lastError);
    if (!refused.isEmpty()) {
        fail(refused);
        return;
    }

    // The callback saves to the path it is handed, not to filePath, because the write goes by way
    // of a temporary name: "Scheduled.xml.tmp" in the same folder.
    ApplyResult result = XmlFileSave::throughTemporary(
        filePath, filePath + QStringLiteral(".tmp"),
        [this](const QString& path, QString* error) { return model.save(path, error); });
    result.reloadHint = ApplyPipeline::reloadHintFor(QStringLiteral("scheduled"));
    if (!result.ok) {
        fail(result.message);
        return;
    }
    Dialogs::information(this, QStringLiteral("Agenda"), result.message + QStringLiteral("\n\nGM: ") + result.reloadHint);
    emit statusMessage(QStringLiteral("Scheduled.xml salvo."), false);
}
