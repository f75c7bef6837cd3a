/*
 * Builds the settings form, fills it from LauncherSettings and, on OK, writes back what differs
 * from the snapshot kept in filled. The constructor must run setupUi before loadFromSettings,
 * which writes into the widgets that setupUi creates. The video widgets follow a folder rather
 * than the store alone: shownConfig holds the config of the folder named in the edit, and
 * showVideo puts it on the widgets and renews their part of the snapshot. Cancel closes the dialog
 * without touching the store.
 */
#include "SettingsDialog.h"

#include "ConfigBin.h"
#include "Dialogs.h"
#include "LauncherSettings.h"
#include "QelTheme.h"
#include "WheelGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The ranges offered for new choices, not limits on stored values: setRangeHolding widens them
// when the store holds something outside.
const int kGroupMin = 0, kGroupMax = 9;
const int kChannelMin = 1, kChannelMax = 10;
// The groups' area never shrinks below this; the rest of the dialog is the
// button row.
const int kMinScrollHeight = 220;
// Left free on the screen for the window frame and the desktop's panels.
const int kScreenRoom = 80;

// The platform's light scroll bar nearly vanishes on the light dialog: a
// handle of the text's colour, half see-through, reads on either theme.
QString scrollBarSheet(QelTheme::Mode mode)
{
    const QString handle = mode == QelTheme::Light ? QStringLiteral("rgba(0, 0, 0, 0.32)")
                                                   : QStringLiteral("rgba(255, 255, 255, 0.30)");
    const QString hover = mode == QelTheme::Light ? QStringLiteral("rgba(0, 0, 0, 0.45)")
                                                  : QStringLiteral("rgba(255, 255, 255, 0.42)");
    // The zero heights remove the arrow buttons at both ends. %1 is the handle at rest and %2 the
    // handle under the mouse.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 28px; }\n"
                          "QScrollBar::handle:vertical:hover { background: %2; }\n"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }\n"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }\n")
        .arg(handle, hover);
}

// Wraps an edit and a new "..." button in one widget, so that both fit a single form row. The
// layout reparents the edit to the row, and the button goes back through the out parameter because
// setupUi connects it later.
QWidget* pathRow(QWidget* parent, QLineEdit* edit, QPushButton** button)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    *button = new QPushButton(QStringLiteral("..."), row);
    (*button)->setFixedWidth(36);
    // Narrow: the theme's button with less padding, so "..." is not clipped.
    (*button)->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::loadPreferredMode())
                             + QStringLiteral("\nQPushButton { padding: 6px 0px; }"));
    layout->addWidget(*button);
    return row;
}

// The preset range, widened to hold a stored value outside it, so opening and
// confirming the dialog never clamps what is stored.
void setRangeHolding(QSpinBox* spin, int low, int high, int value)
{
    // The range has to come first, since setValue clamps to the range in force. With limits 0 to
    // 9, a stored 12 gives 0 to 12 and a stored -1 gives -1 to 9.
    spin->setRange(qMin(low, value), qMax(high, value));
    spin->setValue(value);
}
}

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configuracoes"));
    setMinimumWidth(560);
    setAttribute(Qt::WA_StyledBackground);
    setupUi();
    loadFromSettings();
}

void SettingsDialog::setupUi()
{
    auto* outer = new QVBoxLayout(this);
    // The groups scroll on a short screen; OK and Cancel stay in view below.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    // The page takes the viewport's width, so it needs only the vertical bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setStyleSheet(scrollBarSheet(QelTheme::loadPreferredMode()));
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("SettingsPage"));
    scroll->setWidget(page);
    // The page shows the dialog's own background in both themes.
    scroll->viewport()->setAutoFillBackground(false);
    // This has to stay after setWidget, which turns the page's automatic background fill on.
    page->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* client = new QGroupBox(QStringLiteral("Cliente"), page);
    auto* clientForm = new QFormLayout(client);
    clientDirEdit = new QLineEdit(client);
    clientExeEdit = new QLineEdit(client);
    wineEdit = new QLineEdit(client);
    for (QLineEdit* e : {clientDirEdit, clientExeEdit, wineEdit})
        QelTheme::styleLineEdit(e, QelTheme::Path);
    // pathRow fills these three; they must be set before the connections at the end of the
    // function.
    QPushButton* browseDir = nullptr;
    QPushButton* browseExe = nullptr;
    QPushButton* browseWine = nullptr;
    clientForm->addRow(QStringLiteral("Pasta do cliente"), pathRow(client, clientDirEdit, &browseDir));
    clientForm->addRow(QStringLiteral("Executavel"), pathRow(client, clientExeEdit, &browseExe));
    clientForm->addRow(QStringLiteral("Wine"), pathRow(client, wineEdit, &browseWine));
    wineCheck = new QCheckBox(QStringLiteral("Usar Wine no Linux"), client);
    clientForm->addRow(wineCheck);

    auto* server = new QGroupBox(QStringLiteral("Servidor"), page);
    auto* serverForm = new QFormLayout(server);
    serverNameEdit = new QLineEdit(server);
    serverIpEdit = new QLineEdit(server);
    QelTheme::styleLineEdit(serverNameEdit, QelTheme::Plain);
    QelTheme::styleLineEdit(serverIpEdit, QelTheme::Plain);
    groupSpin = new QSpinBox(server);
    // A starting range only: loadFromSettings sets it again around the stored value, and does the
    // same for the channel.
    groupSpin->setRange(kGroupMin, kGroupMax);
    channelSpin = new QSpinBox(server);
    channelSpin->setRange(kChannelMin, kChannelMax);
    QelTheme::styleSpinBox(groupSpin);
    QelTheme::styleSpinBox(channelSpin);
    // The groups scroll: a wheel passing over a field must not change it.
    WheelGuard::install(groupSpin);
    WheelGuard::install(channelSpin);
    serverForm->addRow(QStringLiteral("Nome"), serverNameEdit);
    serverForm->addRow(QStringLiteral("IP"), serverIpEdit);
    serverForm->addRow(QStringLiteral("Grupo"), groupSpin);
    serverForm->addRow(QStringLiteral("Canal"), channelSpin);

    auto* video = new QGroupBox(QStringLiteral("Video"), page);
    auto* videoForm = new QFormLayout(video);
    resolutionCombo = new QComboBox(video);
    // The presets are added without item data, and a preset's row number is its resolution index.
    // saveToSettings relies on both.
    resolutionCombo->addItems(ConfigBin::resolutionOptions());
    QelTheme::styleComboBox(resolutionCombo);
    WheelGuard::install(resolutionCombo);
    windowModeCheck = new QCheckBox(QStringLiteral("Modo janela"), video);
    videoForm->addRow(QStringLiteral("Resolucao"), resolutionCombo);
    videoForm->addRow(windowModeCheck);

    auto* links = new QGroupBox(QStringLiteral("Patch / Links"), page);
    auto* linksForm = new QFormLayout(links);
    patchUrlEdit = new QLineEdit(links);
    websiteEdit = new QLineEdit(links);
    newsUrlEdit = new QLineEdit(links);
    for (QLineEdit* e : {patchUrlEdit, websiteEdit, newsUrlEdit})
        QelTheme::styleLineEdit(e, QelTheme::Plain);
    linksForm->addRow(QStringLiteral("URL base do patch"), patchUrlEdit);
    linksForm->addRow(QStringLiteral("Site"), websiteEdit);
    linksForm->addRow(QStringLiteral("Noticias (URL)"), newsUrlEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The application sheet leaves push buttons to the platform style, which
    // is light: in the dark theme their text would not be readable.
    buttons->button(QDialogButtonBox::Ok)->setStyleSheet(QelTheme::primaryButtonStyle(QelTheme::loadPreferredMode()));
    buttons->button(QDialogButtonBox::Cancel)
        ->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::loadPreferredMode()));

    layout->addWidget(client);
    layout->addWidget(server);
    layout->addWidget(video);
    layout->addWidget(links);
    layout->addStretch(1);
    outer->addWidget(scroll, 1);
    outer->addWidget(buttons);

    // Opens whole where the screen has room, else as tall as the screen
    // allows; it can always be made shorter.
    scroll->setMinimumHeight(kMinScrollHeight);
    // The height at which nothing scrolls. The page's own hint is used because a QScrollArea caps
    // the hint it reports. For example, a page of 700, buttons of 34, spacing of 6 and margins of
    // 9 and 9 make 758; a screen with 720 available then limits the dialog to 720 - 80 = 640.
    const int whole = page->sizeHint().height() + buttons->sizeHint().height() + outer->spacing()
                      + outer->contentsMargins().top() + outer->contentsMargins().bottom();
    int height = whole;
    if (const QScreen* screen = this->screen())
        height = qMin(whole, screen->availableGeometry().height() - kScreenRoom);
    // The layout's minimum wins over the screen limit, so on a very low screen the dialog may
    // still be taller than the room left for it.
    resize(qMax(minimumWidth(), sizeHint().width()), qMax(height, minimumSizeHint().height()));

    connect(browseDir, &QPushButton::clicked, this, &SettingsDialog::onBrowseClientDir);
    connect(browseExe, &QPushButton::clicked, this, &SettingsDialog::onBrowseClientExe);
    connect(browseWine, &QPushButton::clicked, this, &SettingsDialog::onBrowseWine);
    connect(clientDirEdit, &QLineEdit::editingFinished, this, &SettingsDialog::onClientDirEdited);
    // OK goes through onAccept instead of straight to accept, so the values are stored before the
    // dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::onAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Shows a config's video options and makes them the new baseline for detecting changes. A choice
// that must survive the call has to be read before it and set again after it.
void SettingsDialog::showVideo(const ClientConfig& config)
{
    // A stored index outside the presets gets an entry of its own.
    while (resolutionCombo->count() > ConfigBin::resolutionOptions().size())
        resolutionCombo->removeItem(resolutionCombo->count() - 1);
    // Only presets are left in the list here, so a valid index is also its row. With five presets,
    // a stored 9 or -1 gets an extra row 5.
    const int index = config.resolutionIndex;
    if (index >= 0 && index < resolutionCombo->count()) {
        resolutionCombo->setCurrentIndex(index);
    } else {
        // The real index travels as item data, since this row's number does not match it.
        resolutionCombo->addItem(QStringLiteral("Outra (indice %1)").arg(index), index);
        resolutionCombo->setCurrentIndex(resolutionCombo->count() - 1);
    }
    // Any non-zero mode shows as checked. The exact number stays in shownConfig and is replaced
    // only if the box is changed.
    windowModeCheck->setChecked(config.windowMode != 0);
    filled.resolutionRow = resolutionCombo->currentIndex();
    filled.windowMode = windowModeCheck->isChecked();
}

// Fills every widget from the store, then takes the snapshot that saveToSettings compares against.
void SettingsDialog::loadFromSettings()
{
    const LauncherSettings* s = LauncherSettings::instance();
    clientDirEdit->setText(s->clientDir);
    clientExeEdit->setText(s->clientExe);
    // With no path stored, the resolved one is shown. It enters the snapshot too, so it is not
    // stored as a chosen path unless the text is edited.
    wineEdit->setText(s->winePath.isEmpty() ? s->resolvedWine() : s->winePath);
    wineCheck->setChecked(s->useWine);
    patchUrlEdit->setText(s->patchBaseUrl);
    serverNameEdit->setText(s->serverName);
    serverIpEdit->setText(s->serverIp);
    setRangeHolding(groupSpin, kGroupMin, kGroupMax, s->serverGroup);
    setRangeHolding(channelSpin, kChannelMin, kChannelMax, s->serverChannel);
    websiteEdit->setText(s->website);
    newsUrlEdit->setText(s->newsUrl);

    // Read back from the widgets, not from the store, so that a later difference can only come
    // from a change made in the dialog.
    filled.clientDir = clientDirEdit->text();
    filled.clientExe = clientExeEdit->text();
    filled.wine = wineEdit->text();
    filled.useWine = wineCheck->isChecked();
    filled.patchUrl = patchUrlEdit->text();
    filled.serverName = serverNameEdit->text();
    filled.serverIp = serverIpEdit->text();
    filled.group = groupSpin->value();
    filled.channel = channelSpin->value();
    filled.website = websiteEdit->text();
    filled.newsUrl = newsUrlEdit->text();

    // The first config shown is the one in the store; Config.bin is read only once the folder
    // changes.
    shownConfig = s->clientConfig;
    shownConfigDir = s->clientDir;
    showVideo(shownConfig);
}

void SettingsDialog::onClientDirEdited()
{
    // Another folder: its own Config.bin is what the video options edit, so
    // one folder's words never travel into another.
    const QString dir = clientDirEdit->text().trimmed();
    // cleanPath makes "games/client" and "games/client/" count as the same folder. Returning here
    // also makes repeated calls harmless, such as the one on saving after the edit has already
    // reported the change.
    if (QDir::cleanPath(dir) == QDir::cleanPath(shownConfigDir))
        return;
    ClientConfig config;
    if (!ConfigBin::load(QDir(dir).filePath(QStringLiteral("Config.bin")), &config, nullptr))
        config = ClientConfig(); // unreadable or wrong size: rewritten from defaults on the next play
    // What the player already chose stays chosen; only what was left alone
    // follows the new folder's file. A changed row is always a preset, as
    // the extra row only ever holds the value the dialog was filled with.
    const bool resolutionChosen = resolutionCombo->currentIndex() != filled.resolutionRow;
    // The row and the check state are read before showVideo, which overwrites both the widgets and
    // the baseline they are compared with.
    const int chosenRow = resolutionCombo->currentIndex();
    const bool windowChosen = windowModeCheck->isChecked() != filled.windowMode;
    const bool chosenWindow = windowModeCheck->isChecked();
    shownConfig = config;
    shownConfigDir = dir;
    showVideo(shownConfig);
    // Set after showVideo so that the choice counts as a change against the new folder. If the old
    // baseline was row 1, the player picked row 3 and the new folder holds 2, the baseline becomes
    // 2, the widget returns to 3, and 3 is saved.
    if (resolutionChosen)
        resolutionCombo->setCurrentIndex(chosenRow);
    if (windowChosen)
        windowModeCheck->setChecked(chosenWindow);
}

void SettingsDialog::onBrowseClientDir()
{
    const QString dir = Dialogs::getExistingDirectory(this, QStringLiteral("Pasta do cliente"), clientDirEdit->text());
    // An empty result means the player cancelled, so the folder and the video options stay as they
    // are.
    if (dir.isEmpty())
        return;
    clientDirEdit->setText(dir);
    // setText does not emit editingFinished, so the video options would keep showing the previous
    // folder without this call.
    onClientDirEdited();
}

void SettingsDialog::onBrowseClientExe()
{
    // Starts in the folder now in the edit, even if it has not been saved yet.
    const QString file = Dialogs::getOpenFileName(this, QStringLiteral("Executavel do jogo"), clientDirEdit->text(),
                                                  QStringLiteral("Executavel (*.exe);;Todos (*)"));
    if (!file.isEmpty())
        clientExeEdit->setText(file);
}

void SettingsDialog::onBrowseWine()
{
    const QString file =
        Dialogs::getOpenFileName(this, QStringLiteral("Wine"), wineEdit->text(), QStringLiteral("Todos (*)"));
    if (!file.isEmpty())
        wineEdit->setText(file);
}

void SettingsDialog::onAccept()
{
    saveToSettings();
    accept();
}

// Copies changed widgets into the store, then the video config, and saves once at the end.
void SettingsDialog::saveToSettings()
{
    LauncherSettings* s = LauncherSettings::instance();
    // The comparison uses the raw text and trimming happens only on storing. An untouched value
    // with spaces around it therefore stays as it was, while an edit to "Beta " is stored as
    // "Beta".
    auto take = [](QString* field, const QLineEdit* edit, const QString& before) {
        if (edit->text() != before)
            *field = edit->text().trimmed();
    };
    // It must run before shownConfig is copied below, or the config of the previous folder would
    // be stored with the new path.
    onClientDirEdited(); // a folder typed without leaving the edit
    take(&s->clientDir, clientDirEdit, filled.clientDir);
    take(&s->clientExe, clientExeEdit, filled.clientExe);
    take(&s->winePath, wineEdit, filled.wine);
    take(&s->patchBaseUrl, patchUrlEdit, filled.patchUrl);
    take(&s->serverName, serverNameEdit, filled.serverName);
    take(&s->serverIp, serverIpEdit, filled.serverIp);
    take(&s->website, websiteEdit, filled.website);
    take(&s->newsUrl, newsUrlEdit, filled.newsUrl);
    if (wineCheck->isChecked() != filled.useWine)
        s->useWine = wineCheck->isChecked();
    if (groupSpin->value() != filled.group)
        s->serverGroup = groupSpin->value();
    if (channelSpin->value() != filled.channel)
        s->serverChannel = channelSpin->value();

    // Starts from the whole config of the shown folder, so whatever the two video widgets do not
    // cover is carried over unchanged.
    ClientConfig config = shownConfig;
    if (resolutionCombo->currentIndex() != filled.resolutionRow) {
        // Only the extra row has item data, which is then the index itself. A preset has none, so
        // its row number is used: row 3 gives index 3.
        const QVariant own = resolutionCombo->currentData();
        config.resolutionIndex = qint16(own.isValid() ? own.toInt() : resolutionCombo->currentIndex());
    }
    if (windowModeCheck->isChecked() != filled.windowMode)
        config.windowMode = windowModeCheck->isChecked() ? 1 : 0;
    // Assigned even when neither video widget was changed, because a new folder alone brings a
    // different config.
    s->clientConfig = config;

    s->save();
}
