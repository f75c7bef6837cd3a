/*
 * Shows the project's paths and theme as a form and writes them back to ProjectSettings and
 * QelTheme. The widgets may be built only at first show, so loadFromSettings keeps what it read in
 * loadedPaths and loadedThemeIndex, and showLoadedValues copies that into the fields once they
 * exist. Paths travel back only when saveToSettings runs, and settingsApplied follows a successful
 * write made through onSave. The theme takes a shorter way: a new choice is stored at once and
 * announced with themeChanged.
 */
#include "SettingsPage.h"

#include "FirstShowBuilder.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "PathPickerRow.h"
#include "ProjectSettings.h"
#include "QelTheme.h"
#include "StatusLine.h"
#include "WheelGuard.h"

#include <iterator>

namespace {

// The group box owns the row, so callers keep a plain pointer and never delete it. The object name
// goes through QLatin1String, so it has to stay within Latin-1.
PathPickerRow* addRow(QGroupBox* box, QVBoxLayout* layout, const char* objectName, const QString& label,
                      bool pickDirectory)
{
    auto* row = new PathPickerRow(label, pickDirectory, box);
    row->setObjectName(QLatin1String(objectName));
    layout->addWidget(row);
    return row;
}

} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent)
{
    // Built at once, or, in the main window, when first shown: with the
    // values of the last loadFromSettings.
    firstShow = new FirstShowBuilder(this, [this] {
        // This order matters: showLoadedValues dereferences the rows and the combo box, which
        // setupUi creates.
        setupUi();
        showLoadedValues();
    });
    firstShow->buildUnlessDeferred();
}

// Meant to run once, through firstShow. Until then the row pointers, themeCombo and statusLabel
// have no widgets behind them, so code that can run earlier must check isBuilt or call
// ensureBuilt.
void SettingsPage::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Configuração"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    layout->addWidget(title);

    auto* subtitle = new QLabel(QStringLiteral("Aponte os binários e pastas do projeto. "
                                               "As preferências são salvas automaticamente."),
                                this);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width, so the path fields grow with the window and
    // only the height scrolls when space is short.
    scroll->setWidgetResizable(true);
    // Built inside the viewport it will live in: moving a built tree to
    // another parent makes Qt style all of it again.
    auto* content = new QWidget(scroll->viewport());
    // The layout has to be on the content before setWidget; a layout added afterwards would leave
    // the content invisible.
    auto* column = new QVBoxLayout(content);
    // Set before it is filled: a filled content is measured, and so styled,
    // at once, long before the page is shown.
    scroll->setWidget(content);

    auto* releaseBox = new QGroupBox(QStringLiteral("Projeto Release"), content);
    auto* releaseLayout = new QVBoxLayout(releaseBox);
    releaseRootRow = addRow(releaseBox, releaseLayout, "releaseRootRow", QStringLiteral("Pasta Release"), true);
    auto* detectRow = new QHBoxLayout;
    auto* detectButton = new QPushButton(QStringLiteral("Detectar automaticamente"), releaseBox);
    detectButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#9b59b6")));
    detectRow->addWidget(detectButton);
    detectRow->addStretch(1);
    releaseLayout->addLayout(detectRow);
    column->addWidget(releaseBox);

    auto* serversBox = new QGroupBox(QStringLiteral("Servidores"), content);
    auto* serversLayout = new QVBoxLayout(serversBox);
    dataServerBinRow = addRow(serversBox, serversLayout, "dataServerBinRow", QStringLiteral("dbsrv (binário)"), false);
    dataServerDirRow = addRow(serversBox, serversLayout, "dataServerDirRow", QStringLiteral("DataServer (pasta)"), true);
    gameServerBinRow = addRow(serversBox, serversLayout, "gameServerBinRow", QStringLiteral("zrsrv (binário)"), false);
    gameServerDirRow = addRow(serversBox, serversLayout, "gameServerDirRow", QStringLiteral("GameServer (pasta)"), true);
    column->addWidget(serversBox);

    auto* toolsBox = new QGroupBox(QStringLiteral("Ferramentas e cliente"), content);
    auto* toolsLayout = new QVBoxLayout(toolsBox);
    accountCreaterBinRow = addRow(toolsBox, toolsLayout, "accountCreaterBinRow", QStringLiteral("accountcreater"), false);
    accountDirRow = addRow(toolsBox, toolsLayout, "accountDirRow", QStringLiteral("Pasta de contas"), true);
    clientExeRow = addRow(toolsBox, toolsLayout, "clientExeRow", QStringLiteral("Cliente (QELVARIN/QEL.exe)"), false);
    winePathRow = addRow(toolsBox, toolsLayout, "winePathRow", QStringLiteral("Wine"), false);
    column->addWidget(toolsBox);

    auto* studioBox = new QGroupBox(QStringLiteral("Event Studio"), content);
    auto* studioLayout = new QVBoxLayout(studioBox);
    gameServerPathRow = addRow(studioBox, studioLayout, "gameServerPathRow", QStringLiteral("Pasta GameServer"), true);
    column->addWidget(studioBox);

    // Every path field starts where the widest label ends.
    const QList<PathPickerRow*> rows = {releaseRootRow,       dataServerBinRow, dataServerDirRow, gameServerBinRow,
                                        gameServerDirRow,     accountCreaterBinRow, accountDirRow, clientExeRow,
                                        winePathRow,          gameServerPathRow};
    // Takes the largest hint and gives it to every row: with hints of 90, 140 and 110 all captions
    // become 140 wide. A new row has to join this list too, or its field will not line up with the
    // others.
    int captionWidth = 0;
    for (PathPickerRow* r : rows)
        captionWidth = qMax(captionWidth, r->captionWidthHint());
    for (PathPickerRow* r : rows)
        r->setCaptionWidth(captionWidth);

    auto* lookBox = new QGroupBox(QStringLiteral("Aparência"), content);
    auto* lookLayout = new QHBoxLayout(lookBox);
    lookLayout->addWidget(new QLabel(QStringLiteral("Tema:"), lookBox));
    themeCombo = new QComboBox(lookBox);
    themeCombo->setObjectName(QStringLiteral("QelInput"));
    WheelGuard::install(themeCombo); // a wheel passing over it must not switch the theme
    // The position counts as well as the data: loadFromSettings treats index 0 as dark and index 1
    // as light, so reordering these items means changing it too.
    themeCombo->addItem(QStringLiteral("Escuro colorido"), int(QelTheme::Dark));
    themeCombo->addItem(QStringLiteral("Claro"), int(QelTheme::Light));
    lookLayout->addWidget(themeCombo, 1);
    column->addWidget(lookBox);

    column->addStretch(1);
    // The scroll area takes all the spare height, while the title above and the buttons below stay
    // in view.
    layout->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    auto* editIpsButton = new QPushButton(QStringLiteral("Editar IPs…"), this);
    editIpsButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#4a90d9")));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    // The status can contain a folder path, which must appear literally and not be read as markup.
    statusLabel->setTextFormat(Qt::PlainText);
    auto* saveButton = new QPushButton(QStringLiteral("Salvar e aplicar"), this);
    saveButton->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::Dark));
    bottom->addWidget(editIpsButton);
    bottom->addStretch(1);
    bottom->addWidget(statusLabel);
    bottom->addWidget(saveButton);
    layout->addLayout(bottom);

    connect(detectButton, &QPushButton::clicked, this, &SettingsPage::onDetect);
    connect(saveButton, &QPushButton::clicked, this, &SettingsPage::onSave);
    // Signal to signal: the page only passes the request on and does no IP editing itself.
    connect(editIpsButton, &QPushButton::clicked, this, &SettingsPage::editIpsRequested);
    // Connected after the items are added, because the first addItem already moves the current
    // index to 0 and would otherwise store the dark theme over the user's choice.
    connect(themeCombo, &QComboBox::currentIndexChanged, this, &SettingsPage::onThemeChanged);
}

// Works before and after the page is built, and both ways announce the theme only if it differs
// from loadedThemeIndex. With loadedThemeIndex 0 and a light preference, index is 1: an unbuilt
// page stores and emits here, a built one does so through onThemeChanged. A second call with the
// same preference emits nothing.
void SettingsPage::loadFromSettings()
{
    const ProjectSettings* settings = ProjectSettings::instance();
    // The order is a contract with the rows array in showLoadedValues, which pairs path and field
    // by position alone.
    loadedPaths = {settings->releaseRoot(),       settings->dataServerBin(), settings->dataServerDir(),
                   settings->gameServerBin(),     settings->gameServerDir(), settings->accountCreaterBin(),
                   settings->accountDir(),        settings->clientExe(),     settings->winePath(),
                   settings->gameServerPath()};
    const int index = QelTheme::loadPreferredMode() == QelTheme::Light ? 1 : 0;
    if (!firstShow->isBuilt()) {
        // What the combo box would do: a changed choice is stored again and
        // the window told.
        if (index != loadedThemeIndex) {
            // Updated before the signal, so a handler that calls loadFromSettings again finds no
            // difference and does not start a loop.
            loadedThemeIndex = index;
            QelTheme::savePreferredMode(index == 1 ? QelTheme::Light : QelTheme::Dark);
            emit themeChanged();
        }
        return;
    }
    showLoadedValues();
    // Not blocked: a load that changes the choice stores it again and tells
    // the window, as a choice by hand does.
    themeCombo->setCurrentIndex(index);
}

void SettingsPage::showLoadedValues()
{
    PathPickerRow* const rows[] = {releaseRootRow, dataServerBinRow, dataServerDirRow, gameServerBinRow,
                                   gameServerDirRow, accountCreaterBinRow, accountDirRow, clientExeRow,
                                   winePathRow, gameServerPathRow};
    // Bounded by both lists; before the first load loadedPaths is empty and the rows are left
    // alone.
    for (int i = 0; i < loadedPaths.size() && i < int(std::size(rows)); ++i)
        rows[i]->setPath(loadedPaths.at(i));
    // Without this, building the page or refreshing it would count as a choice by hand, storing
    // the theme and emitting themeChanged.
    const QSignalBlocker quiet(themeCombo);
    themeCombo->setCurrentIndex(loadedThemeIndex);
}

bool SettingsPage::saveToSettings()
{
    // The values are read from the rows, so a save before the first show has to build them, which
    // also fills in the loaded paths.
    firstShow->ensureBuilt();
    ProjectSettings* settings = ProjectSettings::instance();
    settings->setReleaseRoot(releaseRootRow->path());
    settings->setDataServerBin(dataServerBinRow->path());
    settings->setDataServerDir(dataServerDirRow->path());
    settings->setGameServerBin(gameServerBinRow->path());
    settings->setGameServerDir(gameServerDirRow->path());
    settings->setAccountCreaterBin(accountCreaterBinRow->path());
    settings->setAccountDir(accountDirRow->path());
    settings->setClientExe(clientExeRow->path());
    settings->setWinePath(winePathRow->path());
    // Last: it also sets the GameServer folder.
    settings->setGameServerPath(gameServerPathRow->path());
    return settings->save();
}

void SettingsPage::onSave()
{
    // On a failed write the function returns before settingsApplied, so listeners hear only of
    // settings that reached the file.
    if (!saveToSettings()) {
        showStatus(QStringLiteral("Falha ao gravar a configuração: o arquivo de preferências não pôde ser escrito. "
                                  "Nada foi aplicado."),
                   false);
        return;
    }
    showStatus(QStringLiteral("Configuração salva."), true);
    emit settingsApplied();
}

void SettingsPage::onDetect()
{
    const QString root = ProjectSettings::findReleaseRoot();
    if (root.isEmpty()) {
        showStatus(QStringLiteral("Release não encontrada. Selecione manualmente."), false);
        return;
    }
    ProjectSettings::instance()->applyDefaultsFromReleaseRoot(root);
    // Refills every row from the settings, so path edits not yet saved are replaced.
    // settingsApplied is not emitted here; that is left to onSave.
    loadFromSettings();
    showStatus(QStringLiteral("Detectado: ") + root, true);
}

void SettingsPage::onThemeChanged(int index)
{
    // A combo box reports -1 when nothing is selected, which is no theme to store.
    if (index < 0)
        return;
    // Keeps the cached index in step with the combo box; otherwise the next showLoadedValues would
    // quietly put the previous theme back.
    loadedThemeIndex = index;
    const int mode = themeCombo->itemData(index).toInt();
    QelTheme::savePreferredMode(mode == int(QelTheme::Light) ? QelTheme::Light : QelTheme::Dark);
    emit themeChanged();
}

// Needs statusLabel to exist: onSave has built the page through saveToSettings by then, and
// onDetect is wired to a button that setupUi creates.
void SettingsPage::showStatus(const QString& text, bool ok)
{
    StatusLine::show(statusLabel, text, ok ? StatusLine::Kind::Success : StatusLine::Kind::Error);
}
