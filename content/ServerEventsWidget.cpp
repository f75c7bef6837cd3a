/*
 * Shows check boxes for the event flags held in eventConfig and a list of GM commands to copy to
 * the clipboard. The widgets may be built later than the page itself, so setGameServerPath() can
 * read the file while the widget pointers are still null; the build step then fills the label and
 * the table from what was read. A toggle goes into eventConfig at once and enables the save
 * button. A reload and a successful save both end in refresh(), which reads the file again,
 * rebuilds the table and disables the button.
 */
#include "ServerEventsWidget.h"

#include "Dialogs.h"
#include "FirstShowBuilder.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The commands stand here without the "/admin " prefix, which rebuildRuntimeList() and
// onRuntimeSelected() add. The strings are decoded as UTF-8. A new entry needs just its line here,
// because the count is derived from the array.
const ServerEventsWidget::RuntimeCommand ServerEventsWidget::runtimeCommands[] = {
    {"Missoes diarias ON", "+mission status 1"},
    {"Missoes diarias OFF", "+mission status 0"},
    {"Boss event ON", "+boss status 1"},
    {"Boss event OFF", "+boss status 0"},
    {"Espantalho (Natal) ON", "+espantalho status 1"},
    {"Espantalho (Natal) OFF", "+espantalho status 0"},
    {"Happy Harvest ON", "+happyharvest status 1"},
    {"Happy Harvest OFF", "+happyharvest status 0"},
    {"Bonus EXP x2", "+set bonusexp 2"},
    {"Bonus EXP off", "+set bonusexp 0"},
    {"Reload NPCEvento", "+reload evento"},
    {"Reload NPCEvento (alias)", "+reload npcevento"},
    {"Reload Missoes", "+reload missions"},
    {"Reload Agenda", "+reload scheduled"},
    {"Reload Natal", "+reload christmasmission"},
    {"Reload Quest NPC", "+reload npcquest"},
    {"Reload NPC/drop", "+reloadnpc"},
};
// Computed here because the class declares the array without a size, so sizeof works only after
// the definition above.
const int ServerEventsWidget::runtimeCommandCount = int(sizeof(runtimeCommands) / sizeof(runtimeCommands[0]));

namespace {
// Must match the order of the header labels set in setupUi().
enum Column { ColActive = 0, ColEvent = 1, ColDescription = 2 };
}

ServerEventsWidget::ServerEventsWidget(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: from the
    // file read by then.
    firstShow = new FirstShowBuilder(this, [this] {
        setupUi();
        // The command list lays out its rows now, at the size it has before
        // it is placed, as it did when the page was built with the hub: its
        // scroll bar then comes out as it always has.
        runtimeList->doItemsLayout();
        // A refresh() that ran before the widgets existed had no label to write to, so the path is
        // filled in now. If no folder was set yet, the label stays empty.
        if (fileRead)
            fileLabel->setText(fileLabelText());
        // Also makes up for an earlier refresh(), whose own rebuildTable() returned at once for
        // lack of a table.
        rebuildTable();
    });
    firstShow->buildUnlessDeferred();
}

QString ServerEventsWidget::fileLabelText() const
{
    return QStringLiteral("Arquivo: %1").arg(QDir(gameServerPath).filePath(QStringLiteral("gameconfig_v2.xml")));
}

void ServerEventsWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    helpLabel = new WrappedLabel(QStringLiteral("<b>Persistentes</b> em gameconfig_v2.xml (salvar + reiniciar zrsrv ou GM). "
                                                "<b>Runtime</b>: copie o comando e cole no jogo como GM (/admin ...)."),
                                 this);
    helpLabel->setTextFormat(Qt::RichText);
    helpLabel->setStyleSheet(QStringLiteral("color: #9898b0; padding: 4px 0 8px 0;"));
    layout->addWidget(helpLabel);

    fileLabel = new QLabel(this);
    fileLabel->setStyleSheet(QStringLiteral("color: #6a6a88; font-size: 11px;"));
    layout->addWidget(fileLabel);

    layout->addWidget(new QLabel(QStringLiteral("Flags XML (gameconfig_v2.xml)"), this));

    table = new QTableWidget(0, 3, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Ativo"), QStringLiteral("Evento"), QStringLiteral("Descricao")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The texts are read-only; the check boxes still react, because they are widgets placed in the
    // cells and not item data.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(ColActive, 70);
    table->setColumnWidth(ColEvent, 200);
    table->setMaximumHeight(180);
    // The application sheet leaves the check box frame to the style, which
    // draws none on the dark table: an unchecked flag would show nothing.
    table->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #7a7a98; border-radius: 3px; background: transparent; }"
        "QCheckBox::indicator:checked { background: #3498db; border-color: #5dade2; }"));
    layout->addWidget(table);

    auto* saveRow = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("Salvar alteracoes XML"), this);
    saveButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    // Stays disabled until onToggleChanged() reports a change.
    saveButton->setEnabled(false);
    auto* reloadButton = new QPushButton(QStringLiteral("Recarregar"), this);
    reloadButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    saveRow->addWidget(saveButton);
    saveRow->addStretch(1);
    saveRow->addWidget(reloadButton);
    layout->addLayout(saveRow);

    layout->addWidget(new QLabel(QStringLiteral("Comandos runtime (copiar para o jogo)"), this));

    runtimeList = new QListWidget(this);
    runtimeList->setMaximumHeight(160);
    layout->addWidget(runtimeList);

    auto* commandRow = new QHBoxLayout;
    commandField = new QLineEdit(this);
    commandField->setReadOnly(true);
    QelTheme::styleLineEdit(commandField);
    auto* copyButton = new QPushButton(QStringLiteral("Copiar"), this);
    copyButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#3498db")));
    commandRow->addWidget(commandField, 1);
    commandRow->addWidget(copyButton);
    layout->addLayout(commandRow);
    layout->addStretch(1);

    connect(saveButton, &QPushButton::clicked, this, &ServerEventsWidget::onSave);
    connect(reloadButton, &QPushButton::clicked, this, &ServerEventsWidget::onRefresh);
    connect(copyButton, &QPushButton::clicked, this, &ServerEventsWidget::onCopyCommand);
    connect(runtimeList, &QListWidget::currentRowChanged, this, &ServerEventsWidget::onRuntimeSelected);
    // Comes after the connections and after commandField exists: selecting the first row then
    // reaches onRuntimeSelected(), and the field starts with "/admin +mission status 1".
    rebuildRuntimeList();
}

// runtimeList tells whether setupUi() has run. It is null when the page is destroyed before it was
// built, and table is null then too.
ServerEventsWidget::~ServerEventsWidget()
{
    // The list and the table die with the page after its members are gone:
    // no handler of theirs may run on a half-destroyed page.
    if (!runtimeList)
        return;
    runtimeList->disconnect(this);
    for (QCheckBox* box : table->findChildren<QCheckBox*>())
        box->disconnect(this);
}

void ServerEventsWidget::setGameServerPath(const QString& path)
{
    // Stored first, since refresh() builds the file path from it. This may run before the widgets
    // are built.
    gameServerPath = path;
    refresh();
}

void ServerEventsWidget::rebuildRuntimeList()
{
    runtimeList->clear();
    for (int i = 0; i < runtimeCommandCount; ++i) {
        const QString label = QString::fromUtf8(runtimeCommands[i].label);
        const QString command = QString::fromUtf8(runtimeCommands[i].command);
        // Passing the list as parent already appends the item, so no addItem call follows.
        auto* item = new QListWidgetItem(QStringLiteral("%1 — /admin %2").arg(label, command), runtimeList);
        // The bare command is kept beside the display text, so that no one has to cut it out of
        // the label.
        item->setData(Qt::UserRole, command);
    }
    if (runtimeList->count() > 0)
        runtimeList->setCurrentRow(0);
}

void ServerEventsWidget::onRuntimeSelected()
{
    // The current item is null when the list is emptied; the field then keeps its text.
    const QListWidgetItem* item = runtimeList->currentItem();
    if (!item)
        return;
    commandField->setText(QStringLiteral("/admin ") + item->data(Qt::UserRole).toString());
}

void ServerEventsWidget::onCopyCommand()
{
    // Taken from the field and not from the list, so the copy is exactly what the operator sees,
    // prefix included.
    const QString text = commandField->text();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    Dialogs::information(this, QStringLiteral("Copiado"), QStringLiteral("Comando copiado:\n") + text);
}

void ServerEventsWidget::onRefresh()
{
    // Asks no question about unsaved toggles before the file is read again.
    refresh();
}

void ServerEventsWidget::refresh()
{
    const QString file = QDir(gameServerPath).filePath(QStringLiteral("gameconfig_v2.xml"));
    // Set before the load and kept when it fails: the label should name the file that was tried,
    // also when the widgets are built later.
    fileRead = true;
    if (fileLabel)
        fileLabel->setText(fileLabelText());
    if (!eventConfig.load(file)) {
        const QString text = eventConfig.lastError.isEmpty() ? QStringLiteral("Falha ao ler gameconfig_v2.xml")
                                                             : eventConfig.lastError;
        Dialogs::warning(this, QStringLiteral("Eventos do servidor"), text);
    }
    // Runs after a failed load as well, so the table always shows what eventConfig now holds.
    rebuildTable();
    if (saveButton)
        saveButton->setEnabled(false);
}

void ServerEventsWidget::rebuildTable()
{
    if (!table)
        return;
    // Dropping the rows also removes their cell widgets, and with them the old check boxes and
    // their connections.
    table->setRowCount(0);
    for (const ServerEventToggle& t : eventConfig.toggles) {
        const int row = table->rowCount();
        table->insertRow(row);

        // The box sits in a plain widget whose layout centres it in the column; onToggleChanged()
        // therefore has to search inside the cell.
        auto* cell = new QWidget(table);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setAlignment(Qt::AlignCenter);
        auto* box = new QCheckBox(cell);
        // Set before toggled is connected below; otherwise filling the table would run
        // onToggleChanged() and enable saving with nothing changed.
        box->setChecked(t.enabled);
        // Ties the box to its flag by id, so the handler does not depend on row order.
        box->setProperty("eventId", t.id);
        cellLayout->addWidget(box);
        table->setCellWidget(row, ColActive, cell);
        connect(box, &QCheckBox::toggled, this, &ServerEventsWidget::onToggleChanged);

        const QString tip = t.description + QStringLiteral("\n\nGM: ") + t.note;
        auto* title = new QTableWidgetItem(t.title);
        title->setData(Qt::UserRole, t.id);
        title->setToolTip(tip);
        if (!t.enabled)
            title->setForeground(QColor(QStringLiteral("#9898b0")));
        table->setItem(row, ColEvent, title);

        auto* description = new QTableWidgetItem(t.description);
        description->setToolTip(tip);
        table->setItem(row, ColDescription, description);
    }
}

// Copies the state of every box instead of asking which one sent the signal. Boxes that did not
// change write back the value their flag already has.
void ServerEventsWidget::onToggleChanged()
{
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget* cell = table->cellWidget(row, ColActive);
        if (!cell)
            continue;
        const QCheckBox* box = cell->findChild<QCheckBox*>();
        if (!box)
            continue;
        // An id that is not found gives null, and that row is skipped.
        if (ServerEventToggle* t = eventConfig.findById(box->property("eventId").toString()))
            t->enabled = box->isChecked();
    }
    // There is no comparison with the file: switching a flag on and off again leaves saving
    // enabled.
    saveButton->setEnabled(true);
}

void ServerEventsWidget::onSave()
{
    QString error;
    if (eventConfig.save(&error)) {
        saveButton->setEnabled(false);
        Dialogs::information(this, QStringLiteral("Salvo"),
                             QStringLiteral("Configuracao gravada em gameconfig_v2.xml.<br><br>"
                                            "Reinicie o <b>zrsrv</b> ou use o comando GM do evento."));
        // Sent before refresh(), so directly connected receivers run before this page reads the
        // file again.
        emit configSaved();
        // Reads the file back, so the table shows what was really stored.
        refresh();
        return;
    }
    // After a failure the toggles and the enabled button stay as they are, so the operator can try
    // again.
    Dialogs::warning(this, QStringLiteral("Salvar"), error.isEmpty() ? QStringLiteral("Falha ao salvar gameconfig_v2.xml") : error);
}
