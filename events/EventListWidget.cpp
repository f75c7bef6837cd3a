/*
 * Lists the event files found beside the live one, lets the user put a template in its place or
 * switch the event off, and shows the map positions belonging to the selected entry. refresh()
 * scans the folder into catalog and fillTables() turns that into rows; table row N stands for
 * catalogue entry N, so both must be renewed together. The selection drives the button texts and
 * the position table. Building may wait until the page is first shown, so calls that can come
 * earlier check firstShow->isBuilt(). fitTables() shares out the height and picks the usual or the
 * compact arrangement.
 */
#include "EventListWidget.h"

#include "FirstShowBuilder.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "EventStateDelegate.h"
#include "FormFields.h"
#include "NpcSpawnCatalog.h"
#include "QelTheme.h"
#include "WrappedLabel.h"

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kGmHint = QStringLiteral("/admin +reload evento (alias: +reload npcevento)");
// Title of the position frame while no entry is selected or no spawn catalogue is set.
const QString kPlainSpawnTitle = QStringLiteral("Posicoes no mapa (somente leitura aqui)");

// The page's gaps and the position frame's margins, as usual and where the
// page is short.
constexpr int kGap = 12;
constexpr int kShortGap = 4;
const QMargins kFrameMargins(12, 10, 12, 10);
const QMargins kShortFrameMargins(12, 4, 12, 4);
constexpr int kFrameSpacing = 4;
constexpr int kShortFrameSpacing = 12;
// Beside the position table, the title wraps within this width.
constexpr int kShortTitleWidth = 240;

QTableWidgetItem* cell(const QString& text)
{
    return new QTableWidgetItem(text);
}

QTableWidget* makeTable(const QStringList& headers, QWidget* parent)
{
    QTableWidget* table = FormFields::listTable(parent, headers);
    // Without edit triggers a double click does not open a cell editor, which leaves it free to
    // open the event.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

} // namespace

EventListWidget::EventListWidget(QWidget* parent)
    : QWidget(parent)
{
    // The table is built at once, or, in the main window, when first shown:
    // from the files scanned by then.
    firstShow = new FirstShowBuilder(this, [this] {
        setupUi();
        // Needed when the build was deferred, as refresh() has run by then. When built at once,
        // this fills from a catalogue not yet scanned and the refresh() in the constructor fills
        // again.
        fillTables();
    });
    // A call of its own, after the assignment: the build reaches fitTables() and selectedEntry(),
    // which read firstShow.
    firstShow->buildUnlessDeferred();
    refresh();
}

void EventListWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    pageLayout = layout;

    hintLabel = new WrappedLabel(QStringLiteral("O servidor le apenas <b>NPCEvento.txt</b>. Ative um template abaixo e "
                                                "depois use <b>/admin +reload evento</b> no jogo."),
                                 this);
    hintLabel->setObjectName(QStringLiteral("eventHint"));
    hintLabel->setTextFormat(Qt::RichText);
    hintLabel->setStyleSheet(QStringLiteral("color: #8a8aa8; font-size: 12px;"));
    layout->addWidget(hintLabel);

    table = makeTable({QStringLiteral("Estado"), QStringLiteral("Evento"), QStringLiteral("Etapas"),
                       QStringLiteral("Descricao")},
                      this);
    table->setObjectName(QStringLiteral("eventTable"));
    // One row at a time, because selectedEntry() goes by the current row alone.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setColumnWidth(0, 120);
    table->setColumnWidth(1, 180);
    table->setColumnWidth(2, 70);
    // Rows of at least 36 px that grow to hold a description wrapped onto a
    // second line, whatever the window's width.
    table->setWordWrap(true);
    // fitTables() reads this value back as the height of one row.
    table->verticalHeader()->setMinimumSectionSize(36);
    table->verticalHeader()->setDefaultSectionSize(36);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The state keeps its colour on the selected row.
    table->setItemDelegateForColumn(0, new EventStateDelegate(table));
    // Spare height is shared three to one with the position frame, within the limits fitTables()
    // sets.
    layout->addWidget(table, 3);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    activateButton = new QPushButton(QStringLiteral("Ativar"), this);
    activateButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    deactivateButton = new QPushButton(QStringLiteral("Desativar"), this);
    deactivateButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#c0392b")));
    editButton = new QPushButton(QStringLiteral("Abrir no Editor"), this);
    editButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    for (QPushButton* b : {activateButton, deactivateButton, editButton})
        b->setCursor(Qt::PointingHandCursor);
    auto* refreshButton = new QPushButton(QStringLiteral("Atualizar"), this);
    refreshButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    buttons->addWidget(activateButton);
    buttons->addWidget(deactivateButton);
    buttons->addWidget(editButton);
    buttons->addStretch(1);
    buttons->addWidget(refreshButton);
    layout->addLayout(buttons);
    // Kept because fitTables() subtracts the row's height from the page's.
    buttonRow = buttons;

    // Addressed by name: labels and tables are frames too, and keep their own look.
    auto* frame = new QFrame(this);
    spawnFrame = frame;
    frame->setObjectName(QStringLiteral("SpawnFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#SpawnFrame { background: rgba(255,255,255,0.03); border: 1px solid "
                                        "rgba(255,255,255,0.06); border-radius: 10px; }"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(kFrameMargins);
    frameLayout->setSpacing(kFrameSpacing);
    spawnLayout = frameLayout;
    spawnTitleLabel = new WrappedLabel(kPlainSpawnTitle, frame);
    spawnTitleLabel->setObjectName(QStringLiteral("spawnTitle"));
    spawnTitleLabel->setStyleSheet(QStringLiteral("color: #a0a0b8; font-weight: 600; font-size: 12px;"));
    spawnTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frameLayout->addWidget(spawnTitleLabel, 0, Qt::AlignTop);
    spawnTable = makeTable({QStringLiteral("Etapa"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("NPC")},
                           frame);
    spawnTable->setObjectName(QStringLiteral("spawnTable"));
    spawnTable->setColumnWidth(0, 70);
    spawnTable->setColumnWidth(1, 60);
    spawnTable->setColumnWidth(2, 60);
    // fitTables() reads this limit back to work out how tall the frame may grow.
    spawnTable->setMaximumHeight(150);
    frameLayout->addWidget(spawnTable, 1);
    layout->addWidget(frame, 1);
    // Room both tables do not use stays below them.
    layout->addStretch(0);

    connect(activateButton, &QPushButton::clicked, this, &EventListWidget::onActivate);
    connect(deactivateButton, &QPushButton::clicked, this, &EventListWidget::onDeactivate);
    connect(editButton, &QPushButton::clicked, this, &EventListWidget::onEdit);
    connect(refreshButton, &QPushButton::clicked, this, &EventListWidget::onRefresh);
    connect(table, &QTableWidget::itemSelectionChanged, this, &EventListWidget::onSelectionChanged);
    // A row that changes height changes what the whole table needs, so the limits are worked out
    // again.
    connect(table->verticalHeader(), &QHeaderView::sectionResized, this, [this] { fitTables(); });
    // A column grown or shrunk (the description stretches with the page)
    // rewraps the descriptions: the rows take their new heights.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        table->resizeRowsToContents();
        fitTables();
    });
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < catalog.entries.size()) {
            // A copy of the path: a slot that calls refresh() would replace the entry while the
            // signal is still being delivered.
            const QString path = catalog.entries.at(row).path;
            emit editEventRequested(path);
        }
    });
}

void EventListWidget::refresh()
{
    // The setting is read at each refresh, so a changed path takes effect with the next one. The
    // folder scanned is the one that holds the live file.
    const QString folder = QFileInfo(AppSettings::instance()->npcEventoPath()).absolutePath();
    catalog.scan(folder);
    // Before the build there are no widgets to fill; the scan is kept and the builder uses it
    // later.
    if (firstShow->isBuilt())
        fillTables();
}

void EventListWidget::fillTables()
{
    table->setRowCount(0);
    // Rows keep the catalogue's order, which selectedEntry() and the double click rely on when
    // they use a row as an index.
    for (int row = 0; row < catalog.entries.size(); ++row) {
        const NpcEventEntry& e = catalog.entries.at(row);
        QString state;
        QString color;
        // The live file with blocks is loaded, another file flagged as matching it is in use, and
        // the rest is off, including a live file without blocks. updateButtons() repeats these
        // tests, so change both together.
        if (e.isActiveFile && e.blockCount != 0) {
            state = QStringLiteral("● Carregado");
            color = QStringLiteral("#50b86c");
        } else if (!e.isActiveFile && e.matchesActive) {
            state = QStringLiteral("● Em uso");
            color = QStringLiteral("#4a90d9");
        } else {
            state = QStringLiteral("○ Desativado");
            color = QStringLiteral("#9898b0");
        }
        const QString role = e.isActiveFile
                                 ? QStringLiteral("Este arquivo é lido pelo zrsrv ao iniciar e com /admin +reload "
                                                  "evento (alias: +reload npcevento)")
                                 : QStringLiteral("Template — copie para NPCEvento.txt para ativar");
        // Levels mean something only when there are blocks; otherwise the tooltip shows a dash.
        const QString levels = e.blockCount > 0 ? QStringLiteral("%1–%2").arg(e.minLevel).arg(e.maxLevel)
                                                : QStringLiteral("—");
        table->insertRow(row);
        QTableWidgetItem* stateItem = cell(state);
        stateItem->setForeground(QColor(color));
        stateItem->setData(Qt::UserRole, e.path);
        stateItem->setToolTip(QStringLiteral("%1\nArquivo: %2\nLevels: %3").arg(role, e.fileName, levels));
        table->setItem(row, 0, stateItem);
        QTableWidgetItem* nameItem = cell(e.displayName);
        nameItem->setToolTip(e.fileName);
        table->setItem(row, 1, nameItem);
        table->setItem(row, 2, cell(QString::number(e.blockCount)));
        table->setItem(row, 3, cell(e.description));
        // Tints the live file and the template it matches. This comes after the cells are set,
        // since item() gives null for a cell that has none.
        if (e.isActiveFile || e.matchesActive) {
            for (int c = 0; c < table->columnCount(); ++c)
                table->item(row, c)->setBackground(QColor(30, 50, 40, 80));
        }
    }
    if (table->rowCount() > 0)
        table->selectRow(0);
    // Called outright and not left to the selection signal, which cannot be counted on when the
    // list is empty. fitTables() comes last because the new title text may wrap onto more lines.
    updateButtons();
    updateSpawnTable();
    fitTables();
}

// Limits the template table to the height of its rows, then the position frame to what is left.
// The order matters: arrangeForHeight() needs the table limits set above it, and the margins and
// spacing read after it depend on its choice.
void EventListWidget::fitTables()
{
    if (!firstShow->isBuilt())
        return;
    const int rows = table->verticalHeader()->length();
    const int header = table->horizontalHeader()->sizeHint().height();
    const int frame = 2 * table->frameWidth();
    const int oneRow = table->verticalHeader()->minimumSectionSize();
    // An empty table keeps room for one row. With a header of 30, a frame of 2 and three rows of
    // 36 this gives 140; with no rows, 68.
    const int allRows = qMax(header + rows + frame, header + oneRow + frame);
    table->setMinimumHeight(header + oneRow + frame);
    table->setMaximumHeight(allRows);
    spawnTable->setMinimumHeight(spawnTable->horizontalHeader()->sizeHint().height()
                                 + spawnTable->verticalHeader()->defaultSectionSize() + 2 * spawnTable->frameWidth());
    arrangeForHeight();
    // The frame grows no taller than its title and the position table, and
    // the template rows come first: the positions get what the rows leave,
    // and at least their header and first row.
    const QMargins m = spawnLayout->contentsMargins();
    const int around = m.top() + m.bottom() + 2 * spawnFrame->frameWidth();
    int least = 0;
    int most = 0;
    // Side by side, the taller of title and table decides; stacked, their heights and the gap
    // between them add up.
    if (compact) {
        const int title = spawnTitleLabel->heightForWidth(kShortTitleWidth);
        least = around + qMax(title, spawnTable->minimumHeight());
        most = around + qMax(title, spawnTable->maximumHeight());
    } else {
        const int title = spawnTitleLabel->heightForWidth(qMax(1, width() - m.left() - m.right()))
                          + qMax(0, spawnLayout->spacing());
        least = around + title + spawnTable->minimumHeight();
        most = around + title + spawnTable->maximumHeight();
    }
    // Three gaps lie between the four parts: hint, template table, buttons and position frame. The
    // result can be negative on a very low page.
    const int left = height() - hintLabel->heightForWidth(width()) - allRows - buttonRow->sizeHint().height()
                     - 3 * pageLayout->spacing();
    // With least 110 and most 230, a rest of 60 gives 110, a rest of 180 stays 180 and a rest of
    // 400 gives 230.
    const int tallest = qBound(least, left, most);
    spawnFrame->setMaximumHeight(tallest);
}

// Height of the page in its usual arrangement. It takes margins and gaps from the constants and
// not from the layouts, whose values change with compact; otherwise the page could flip back and
// forth between the two arrangements. It relies on fitTables() having set the table limits.
int EventListWidget::heightForAllRows() const
{
    // The template table as fitTables has just sized it: all its rows.
    const int tableHeight = table->maximumHeight();
    // Keeps the width positive on a page that is still narrower than the margins.
    const int inner = qMax(1, width() - kFrameMargins.left() - kFrameMargins.right());
    const int frameHeight = kFrameMargins.top() + spawnTitleLabel->heightForWidth(inner) + kFrameSpacing
                            + spawnTable->minimumHeight() + kFrameMargins.bottom() + 2 * spawnFrame->frameWidth();
    return hintLabel->heightForWidth(width()) + tableHeight + buttonRow->sizeHint().height() + frameHeight + 3 * kGap;
}

void EventListWidget::arrangeForHeight()
{
    // A hidden page may not have its final size yet; showEvent() runs fitTables() again, and the
    // choice is made then.
    if (!isVisible())
        return;
    // Decided on what the usual layout needs, which the choice does not change.
    const bool shortPage = height() < heightForAllRows();
    // Leaves the layouts alone when nothing changes, so a plain resize does not set off another
    // round of layout.
    if (shortPage == compact)
        return;
    compact = shortPage;
    pageLayout->setSpacing(compact ? kShortGap : kGap);
    // Compact puts the title to the left of the table, which saves the title's height.
    spawnLayout->setDirection(compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    spawnLayout->setContentsMargins(compact ? kShortFrameMargins : kFrameMargins);
    // The gap changes direction with the layout: in the compact form its 12 px are width and cost
    // no height.
    spawnLayout->setSpacing(compact ? kShortFrameSpacing : kFrameSpacing);
    // Minimum and maximum together fix the title at the width fitTables() measures it with; 0 and
    // QWIDGETSIZE_MAX lift both limits again.
    spawnTitleLabel->setMinimumWidth(compact ? kShortTitleWidth : 0);
    spawnTitleLabel->setMaximumWidth(compact ? kShortTitleWidth : QWIDGETSIZE_MAX);
}

void EventListWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The theme's sheet sets the headers' padding and the fonts.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        fitTables();
}

void EventListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can rewrap the hint and the title, so width matters here as well as height.
    fitTables();
}

void EventListWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first point at which arrangeForHeight() can act, as it does nothing while the page is
    // hidden.
    fitTables();
}

void EventListWidget::setSpawnCatalog(const NpcSpawnCatalog* spawns)
{
    // Only the pointer is kept, so the catalogue must stay alive until another is set here. Null
    // is allowed and gives the plain title with no rows.
    spawnCatalog = spawns;
    if (firstShow->isBuilt())
        updateSpawnTable();
}

// The pointer reaches into catalog.entries and must not be used after the next scan; copy whatever
// has to outlast a refresh. Null means there is no entry to act on.
const NpcEventEntry* EventListWidget::selectedEntry() const
{
    // Until the table is built, the row it selects first.
    if (!firstShow->isBuilt())
        return catalog.entries.isEmpty() ? nullptr : &catalog.entries.first();
    const int row = table->currentRow();
    // The row is -1 when nothing is current. refresh() also renews the entries before the rows, so
    // an old row can lie past the end of a shorter list.
    if (row < 0 || row >= catalog.entries.size())
        return nullptr;
    return &catalog.entries.at(row);
}

void EventListWidget::onSelectionChanged()
{
    updateButtons();
    updateSpawnTable();
}

void EventListWidget::onRefresh()
{
    refresh();
}

void EventListWidget::updateButtons()
{
    const NpcEventEntry* e = selectedEntry();
    editButton->setEnabled(e != nullptr);
    // True when the list holds the live file itself, even one without blocks, or a template
    // flagged as matching it.
    bool anyLive = false;
    for (const NpcEventEntry& entry : catalog.entries)
        anyLive = anyLive || entry.isActiveFile || entry.matchesActive;

    // The order of the tests matters: the live file with blocks is caught first, so the second
    // isActiveFile branch means a live file without any.
    if (!e) {
        activateButton->setEnabled(false);
        activateButton->setText(QStringLiteral("Ativar evento"));
        deactivateButton->setEnabled(anyLive);
        deactivateButton->setText(QStringLiteral("Desativar evento"));
    } else if (e->isActiveFile && e->blockCount != 0) {
        activateButton->setEnabled(false);
        activateButton->setText(QStringLiteral("Ja ativo"));
        deactivateButton->setEnabled(true);
        deactivateButton->setText(QStringLiteral("Desativar \"%1\"").arg(e->displayName));
    } else if (e->isActiveFile) {
        activateButton->setEnabled(true);
        activateButton->setText(QStringLiteral("Ativar template..."));
        deactivateButton->setEnabled(false);
        deactivateButton->setText(QStringLiteral("Ja desativado"));
    } else if (e->matchesActive) {
        activateButton->setEnabled(false);
        activateButton->setText(QStringLiteral("Ja ativo"));
        deactivateButton->setEnabled(true);
        deactivateButton->setText(QStringLiteral("Desativar \"%1\"").arg(e->displayName));
    } else {
        activateButton->setEnabled(true);
        activateButton->setText(QStringLiteral("Ativar \"%1\"").arg(e->displayName));
        deactivateButton->setEnabled(anyLive);
        deactivateButton->setText(QStringLiteral("Desativar evento atual"));
    }
}

void EventListWidget::updateSpawnTable()
{
    // Emptied before the early return, so the positions of an earlier selection do not stay under
    // the plain title.
    spawnTable->setRowCount(0);
    const NpcEventEntry* e = selectedEntry();
    if (!e || !spawnCatalog) {
        spawnTitleLabel->setText(kPlainSpawnTitle);
        return;
    }
    // One arg() call with all three values fills the markers in a single pass, so a percent sign
    // and digit in the event's name are not taken for a marker.
    spawnTitleLabel->setText(QStringLiteral("Posicoes — %1 (Lv %2–%3)")
                                 .arg(e->displayName, QString::number(e->minLevel), QString::number(e->maxLevel)));
    // Blocks are taken as consecutive levels from minLevel on: minLevel 10 with 3 blocks gives
    // Lv.10, Lv.11 and Lv.12. No blocks give no rows.
    for (int i = 0; i < e->blockCount; ++i) {
        const int level = e->minLevel + i;
        const QString stage = QStringLiteral("Lv.%1").arg(level);
        const QList<NpcSpawnInfo> spawns = spawnCatalog->spawnsForLevel(level);
        // A level without a spawn still gets a row, in which the gap shows instead of the stage
        // dropping out of the list.
        if (spawns.isEmpty()) {
            const int row = spawnTable->rowCount();
            spawnTable->insertRow(row);
            spawnTable->setItem(row, 0, cell(stage));
            QTableWidgetItem* none = cell(QStringLiteral("—"));
            none->setForeground(QColor(QStringLiteral("#e67e22")));
            none->setToolTip(QStringLiteral("Nenhum spawn com este Level em NPCGener.txt"));
            spawnTable->setItem(row, 1, none);
            spawnTable->setItem(row, 2, cell(QStringLiteral("—")));
            spawnTable->setItem(row, 3, cell(QStringLiteral("nao encontrado")));
            continue;
        }
        // One row for each spawn: a level with two spawns takes two rows with the same stage text.
        for (const NpcSpawnInfo& s : spawns) {
            const int row = spawnTable->rowCount();
            spawnTable->insertRow(row);
            spawnTable->setItem(row, 0, cell(stage));
            spawnTable->setItem(row, 1, cell(QString::number(s.startX)));
            spawnTable->setItem(row, 2, cell(QString::number(s.startY)));
            QTableWidgetItem* npc = cell(s.leader);
            npc->setToolTip(QStringLiteral("npc/%1 · gerador #%2").arg(s.leader, QString::number(s.generatorIndex)));
            spawnTable->setItem(row, 3, npc);
        }
    }
}

void EventListWidget::afterFailedChange(const QString& backupPath)
{
    // Nothing began: the disk is as the table shows it.
    if (backupPath.isEmpty())
        return;
    // A backup path means the change had begun, so the rows may no longer match the disk. The
    // rescan comes before the signal, so listeners that ask this page get the new state.
    refresh();
    emit activeEventChangeFailed();
}

void EventListWidget::onActivate()
{
    const NpcEventEntry* selected = selectedEntry();
    if (!selected || selected->isActiveFile || selected->matchesActive)
        return;
    // A copy: the boxes below run event loops, and a refresh rebuilds the list.
    const NpcEventEntry entry = *selected;
    // Copied before the box opens for the same reason as the entry: a refresh meanwhile could
    // change the catalogue's path.
    const QString livePath = catalog.activePath;
    // The box shows rich text, so names from disk are escaped; a "<" in one would otherwise be
    // read as markup.
    const QString question =
        QStringLiteral("Substituir <b>NPCEvento.txt</b> pelo template:<br><br><b>%1</b> (%2)<br>%3 blocos · Levels "
                       "%4–%5<br><br>Um backup do arquivo atual será criado.<br>Depois use <b>%6</b> no jogo.")
            .arg(entry.displayName.toHtmlEscaped(), entry.fileName.toHtmlEscaped(), QString::number(entry.blockCount),
                 QString::number(entry.minLevel), QString::number(entry.maxLevel), kGmHint);
    // Only an explicit Yes goes on; closing the box counts as a refusal.
    if (Dialogs::question(this, QStringLiteral("Ativar evento"), question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;

    QString backup;
    QString error;
    if (!NpcEventCatalog::activateEvent(entry.path, livePath, &backup, &error)) {
        Dialogs::warning(this, QStringLiteral("Ativar evento"),
                         error.isEmpty() ? QStringLiteral("Falha ao ativar evento.") : error);
        // backup may be filled even though the call failed; it decides whether the page rescans.
        afterFailedChange(backup);
        return;
    }
    QString text = QStringLiteral("Evento <b>%1</b> ativado em NPCEvento.txt.").arg(entry.displayName.toHtmlEscaped());
    if (!backup.isEmpty())
        text += QStringLiteral("<br><br>Backup: %1").arg(backup.toHtmlEscaped());
    text += QStringLiteral("<br><br>No jogo (GM): <b>%1</b>").arg(kGmHint);
    Dialogs::information(this, QStringLiteral("Evento ativado"), text);
    // Runs once the message is closed, and before the signal, so that listeners find the new rows
    // and selection.
    refresh();
    emit activeEventChanged();
}

void EventListWidget::onDeactivate()
{
    // After a scan of a missing folder the catalogue still names the live
    // file of the folder scanned before: that one is not touched.
    const QString livePath = catalog.lastError.isEmpty() ? catalog.activePath : QString();
    // Looks at the disk at the moment of the click, since the file may have gone after the last
    // scan. An empty path ends here too.
    if (livePath.isEmpty() || !QFileInfo::exists(livePath)) {
        Dialogs::information(this, QStringLiteral("Desativar evento"),
                             QStringLiteral("Nenhum NPCEvento.txt ativo no momento."));
        return;
    }
    const QString question = QStringLiteral(
        "Desativar o evento NPC atual?<br><br>O arquivo <b>NPCEvento.txt</b> sera substituido por um stub vazio "
        "(backup automatico).<br><br>Depois use <b>%1</b> no jogo.")
                                 .arg(kGmHint);
    if (Dialogs::question(this, QStringLiteral("Desativar evento"), question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;

    // Handled as in onActivate(): a failure warns and leaves the rescan to afterFailedChange(), a
    // success reports, rescans and then signals.
    QString backup;
    QString error;
    if (!NpcEventCatalog::deactivateEvent(livePath, &backup, &error)) {
        Dialogs::warning(this, QStringLiteral("Desativar evento"),
                         error.isEmpty() ? QStringLiteral("Falha ao desativar evento.") : error);
        afterFailedChange(backup);
        return;
    }
    QString text = QStringLiteral("Evento NPC desativado.");
    if (!backup.isEmpty())
        text += QStringLiteral("<br><br>Backup: %1").arg(backup.toHtmlEscaped());
    text += QStringLiteral("<br><br>No jogo (GM): <b>%1</b>").arg(kGmHint);
    Dialogs::information(this, QStringLiteral("Evento desativado"), text);
    refresh();
    emit activeEventChanged();
}

void EventListWidget::onEdit()
{
    const NpcEventEntry* e = selectedEntry();
    if (!e)
        return;
    // Copied, as entries may be replaced while listeners run. The live file and the templates are
    // opened alike, whatever their state.
    const QString path = e->path;
    emit editEventRequested(path);
}
