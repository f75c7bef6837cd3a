/*
 * Builds the launcher window and drives its two long jobs, the update and the game. onPlay()
 * writes the client's files, runs the patcher when a patch URL is set and ends in launchGame();
 * onCheckUpdates() runs the patcher alone. Both jobs report back through signals, so `busy` spans
 * the wait: setBusy() locks the buttons at the start, and onPatchFinished(), onProcessFinished()
 * or a failed start unlocks them. The server, version and news shown depend on the
 * LauncherSettings object, so refreshUi() and loadNews() run again once the settings dialog is
 * accepted.
 */
#include "MainWindow.h"

#include "ConfigBin.h"
#include "Dialogs.h"
#include "LauncherSettings.h"
#include "PatchManager.h"
#include "QelTheme.h"
#include "SafeFile.h"
#include "ServerList.h"
#include "SettingsDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Shown by loadNews() when there is neither a readable notice file nor a news URL.
const char kWelcome[] =
    "<p><b>Bem-vindo ao ZRProject!</b></p><p>Configure a pasta do cliente e o IP do servidor em "
    "<b>Configuracoes</b>.</p><p>O launcher grava <code>serverlist.txt</code> e <code>Config.bin</code> "
    "antes de iniciar o jogo.</p>";

// The #LauncherLeft selector works only while setupUi() gives the frame that same object name.
// `border: none` has to come before `border-right`, or it would wipe out the dividing line.
const char kLeftSheet[] =
    "QFrame#LauncherLeft { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1a1a2e, stop:1 #0f0f1a); "
    "border: none; border-right: 1px solid #2d2d45; }\n"
    // The panel is dark in both themes, so its plain labels are light in both.
    "QFrame#LauncherLeft QLabel { color: #c8c8e0; background: transparent; font-weight: 600; }\n";

const char kRightSheet[] =
    "QFrame#LauncherRight { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2b1f3d, stop:1 #162447); "
    "border: none; }\n";

const char kNewsSheet[] =
    "QTextBrowser { background-color: rgba(255, 255, 255, 0.06); color: #e4e4f4; "
    "border: 1px solid rgba(255, 255, 255, 0.10); border-radius: 12px; padding: 10px; "
    "selection-background-color: #4a6090; }\n"
    // The panel is dark in both themes: so is its scroll bar, which would
    // otherwise take the light theme's.
    "QTextBrowser QScrollBar:vertical { background: transparent; width: 10px; margin: 6px 2px 6px 0px; }\n"
    "QTextBrowser QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px 6px 2px 6px; }\n"
    "QTextBrowser QScrollBar::handle { background: rgba(255, 255, 255, 0.22); border-radius: 4px; }\n"
    "QTextBrowser QScrollBar::handle:hover { background: rgba(255, 255, 255, 0.34); }\n"
    "QTextBrowser QScrollBar::handle:vertical { min-height: 28px; }\n"
    "QTextBrowser QScrollBar::handle:horizontal { min-width: 28px; }\n"
    "QTextBrowser QScrollBar::add-line, QTextBrowser QScrollBar::sub-line { width: 0px; height: 0px; }\n"
    "QTextBrowser QScrollBar::add-page, QTextBrowser QScrollBar::sub-page { background: transparent; }\n";

// The :disabled rule is what shows the player that setBusy() has locked the button; without it the
// orange gradient would stay.
const char kPlaySheet[] =
    "QPushButton { font-size: 24px; font-weight: 800; color: white; border: none; border-radius: 16px; "
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ff7a18, stop:1 #ff3d00); }\n"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ff8f3d, stop:1 #ff5722); }\n"
    "QPushButton:disabled { background: #555; color: #aaa; }\n";

// The radius of 5 is half the fixed height of 10 set in setupUi(), which gives the bar round ends.
// Change the two together.
const char kProgressSheet[] =
    "QProgressBar { background-color: rgba(255, 255, 255, 0.12); border: none; border-radius: 5px; }\n"
    "QProgressBar::chunk { background-color: #50b86c; border-radius: 5px; }\n";
}

// setupUi() must run first, since refreshUi() and loadNews() write into the widgets it creates.
// The patcher and the process are children of the window, so Qt deletes them with it.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , patcher(new PatchManager(this))
    , gameProcess(new QProcess(this))
{
    setWindowTitle(QStringLiteral("QEL Launcher"));
    setFixedSize(920, 620);
    setupUi();
    refreshUi();
    loadNews();

    connect(patcher, &PatchManager::statusChanged, this, &MainWindow::onPatchStatus);
    connect(patcher, &PatchManager::progressChanged, this, &MainWindow::onPatchProgress);
    // Connected once for the life of the window and before the one-shot handler that onPlay()
    // adds. Qt calls slots in the order of connection, so onPatchFinished() runs first on each
    // result.
    connect(patcher, &PatchManager::finished, this, &MainWindow::onPatchFinished);
    connect(gameProcess, &QProcess::finished, this, &MainWindow::onProcessFinished);
}

MainWindow::~MainWindow()
{
    // The game dies with the window; its end must not report into a window
    // that is half gone.
    gameProcess->disconnect(this);
    patcher->disconnect(this);
    // waitForFinished() would emit finished() from inside this destructor, hence the disconnects
    // above. The wait lets the killed process be reaped before its QProcess is deleted, and 3
    // seconds is the longest that closing the window can block on it.
    if (gameProcess->state() != QProcess::NotRunning) {
        gameProcess->kill();
        gameProcess->waitForFinished(3000);
    }
}

// Creates the widgets once; the texts that depend on settings are left empty here for refreshUi()
// to fill. The left panel holds the news, the right one the actions and the progress.
void MainWindow::setupUi()
{
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QFrame(central);
    left->setObjectName(QStringLiteral("LauncherLeft"));
    left->setStyleSheet(QString::fromLatin1(kLeftSheet));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(24, 24, 24, 24);

    titleLabel = new QLabel(QStringLiteral("QEL Launcher"), left);
    // A widget's own sheet wins over the one of its parent, so this colour replaces the panel's.
    // The two labels below also state weight 400, because the panel's 600 would otherwise reach
    // them.
    titleLabel->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; color: #f0f0ff;"));
    serverLabel = new QLabel(left);
    serverLabel->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 400; color: #9b9bb8;"));
    versionLabel = new QLabel(left);
    versionLabel->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 400; color: #6f6f8f;"));
    auto* newsTitle = new QLabel(QStringLiteral("Noticias / Avisos"), left);
    newsView = new QTextBrowser(left);
    newsView->setMinimumWidth(360);
    newsView->setStyleSheet(QString::fromLatin1(kNewsSheet));
    // A default style sheet affects only HTML set after it, so it has to be in place before
    // loadNews() fills the view.
    newsView->document()->setDefaultStyleSheet(QStringLiteral("a { color: #8fb4ff; }"));
    // Links are opened by onNewsLink, which lets only web addresses through.
    newsView->setOpenLinks(false);
    newsView->setOpenExternalLinks(false);
    connect(newsView, &QTextBrowser::anchorClicked, this, &MainWindow::onNewsLink);

    leftLayout->addWidget(titleLabel);
    leftLayout->addWidget(serverLabel);
    leftLayout->addWidget(versionLabel);
    leftLayout->addSpacing(12);
    leftLayout->addWidget(newsTitle);
    leftLayout->addWidget(newsView, 1);

    auto* right = new QFrame(central);
    right->setObjectName(QStringLiteral("LauncherRight"));
    right->setStyleSheet(QString::fromLatin1(kRightSheet));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(36, 36, 36, 28);

    auto* heading = new QLabel(QStringLiteral("ZRProject"), right);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("color: white; font-size: 42px; font-weight: 800; letter-spacing: 2px; background: transparent;"));
    auto* tagline = new QLabel(QStringLiteral("Entre no mundo de QEL"), right);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setStyleSheet(QStringLiteral(
        "font-size: 15px; color: rgba(255, 255, 255, 0.75); margin-bottom: 24px; background: transparent;"));

    playButton = new QPushButton(QStringLiteral("JOGAR"), right);
    playButton->setMinimumHeight(72);
    playButton->setCursor(Qt::PointingHandCursor);
    playButton->setStyleSheet(QString::fromLatin1(kPlaySheet));

    checkButton = new QPushButton(QStringLiteral("Verificar atualizacoes"), right);
    // The accent sheet's own minimum height would make this one lower than
    // its two neighbours: 26 + 2 x 8 of padding keeps the row at 42.
    checkButton->setStyleSheet(QelTheme::accentButtonStyle(QStringLiteral("#4a90d9"))
                               + QStringLiteral("\nQPushButton { min-height: 26px; }"));
    settingsButton = new QPushButton(QStringLiteral("Configuracoes"), right);
    settingsButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    siteButton = new QPushButton(QStringLiteral("Site"), right);
    siteButton->setStyleSheet(QelTheme::secondaryButtonStyle(QelTheme::Dark));
    auto* buttons = new QHBoxLayout;
    // Only checkButton and settingsButton are locked by setBusy(); the site button follows
    // refreshUi() alone and stays usable during an update or a game.
    for (QPushButton* b : {checkButton, settingsButton, siteButton}) {
        b->setMinimumHeight(42);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }

    progressBar = new QProgressBar(right);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    // The bar is only 10 pixels high, too low for a percentage; statusLabel below it carries the
    // text.
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(10);
    progressBar->setStyleSheet(QString::fromLatin1(kProgressSheet));

    statusLabel = new QLabel(QStringLiteral("Pronto para jogar."), right);
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(
        QStringLiteral("font-size: 12px; color: rgba(255, 255, 255, 0.8); background: transparent;"));

    // This stretch and the one after the buttons share the free height, which centres the title
    // block and leaves the progress bar and status at the bottom edge.
    rightLayout->addStretch();
    rightLayout->addWidget(heading);
    rightLayout->addWidget(tagline);
    rightLayout->addWidget(playButton);
    rightLayout->addSpacing(16);
    rightLayout->addLayout(buttons);
    rightLayout->addStretch();
    rightLayout->addWidget(progressBar);
    rightLayout->addWidget(statusLabel);

    // Stretch 4 to 5 splits the fixed width of 920 into about 409 and 511. Taking off the left
    // margins of 2 x 24 leaves the news view about 361, barely above its minimum of 360, so a
    // larger left margin also needs another split.
    row->addWidget(left, 4);
    row->addWidget(right, 5);
    setCentralWidget(central);

    connect(playButton, &QPushButton::clicked, this, &MainWindow::onPlay);
    connect(checkButton, &QPushButton::clicked, this, &MainWindow::onCheckUpdates);
    connect(settingsButton, &QPushButton::clicked, this, &MainWindow::onOpenSettings);
    connect(siteButton, &QPushButton::clicked, this, &MainWindow::onOpenWebsite);
}

// Copies the current settings into the labels. It must be called again after anything that changes
// them: the settings dogs do so through onOpenSettings(), the patcher's new version through
// onPatchFinished().
void MainWindow::refreshUi()
{
    const LauncherSettings* s = LauncherSettings::instance();
    serverLabel->setText(QStringLiteral("%1  |  %2").arg(s->serverName, s->serverIp));
    versionLabel->setText(QStringLiteral("Versao local: %1").arg(s->localVersion));
    siteButton->setEnabled(!s->website.isEmpty());
}

// Tries the sources in a fixed order: the local notice file, then the news URL, then the built-in
// welcome. A notice that exists but cannot be read falls through to the next source.
void MainWindow::loadNews()
{
    const LauncherSettings* s = LauncherSettings::instance();
    QByteArray notice;
    if (QFileInfo::exists(s->noticePath()) && SafeFile::read(s->noticePath(), &notice)) {
        QString text = QString::fromUtf8(notice);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Shown as plain text, so markup in the notice appears literally and is not rendered.
        newsView->setPlainText(text);
        return;
    }
    if (!s->newsUrl.isEmpty()) {
        // The manager serves this one request and is released together with the reply. Being a
        // child of the window, it also goes if the window closes before the answer comes.
        auto* manager = new QNetworkAccessManager(this);
        QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(s->newsUrl)));
        // With `this` as the context object, the handler is dropped when the window is destroyed.
        // On an error the view keeps what it showed before: nothing at startup, the earlier news
        // after a settings change.
        connect(reply, &QNetworkReply::finished, this, [this, reply, manager] {
            if (reply->error() == QNetworkReply::NoError) {
                const QString text = QString::fromUtf8(reply->readAll());
                // The body decides the format, not its content type: "<HTML>" or "<html lang=..."
                // anywhere in the text selects HTML, everything else is shown as it is.
                if (text.contains(QStringLiteral("<html"), Qt::CaseInsensitive))
                    newsView->setHtml(text);
                else
                    newsView->setPlainText(text);
            }
            reply->deleteLater();
            manager->deleteLater();
        });
        return;
    }
    newsView->setHtml(QString::fromLatin1(kWelcome));
}

void MainWindow::onNewsLink(const QUrl& url)
{
    // News come from the network: only web addresses go to the browser.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

// The one place where `busy` changes, so flag and buttons cannot disagree. An empty message leaves
// the status text alone, which onPatchFinished() uses to keep the patcher's last message visible.
void MainWindow::setBusy(bool on, const QString& message)
{
    busy = on;
    playButton->setEnabled(!on);
    checkButton->setEnabled(!on);
    settingsButton->setEnabled(!on);
    if (!message.isEmpty())
        statusLabel->setText(message);
}

// Writes the options file first and the server list second, and stops at the first failure with
// its text in *error. If only the server list fails, the options file has already been updated.
bool MainWindow::prepareClientFiles(QString* error)
{
    const LauncherSettings* s = LauncherSettings::instance();
    if (s->clientDir.isEmpty() || !QFileInfo::exists(s->clientDir)) {
        *error = QStringLiteral("Configure a pasta do cliente.");
        return false;
    }
    // The game may have rewritten its options since the launcher started:
    // read the file again and change only the words the launcher owns. A
    // file that cannot be read (wrong size) is rewritten from the launcher's
    // copy.
    ClientConfig config = s->clientConfig;
    ConfigBin::load(s->configBinPath(), &config, nullptr);
    config.resolutionIndex = s->clientConfig.resolutionIndex;
    config.windowMode = s->clientConfig.windowMode;
    QString text;
    if (!ConfigBin::save(s->configBinPath(), config, &text)) {
        *error = text;
        return false;
    }
    // The list holds just the configured server. The values are matched to ServerEntry's fields by
    // position, so swapping the two numbers or the two strings would still compile.
    const QList<ServerEntry> list{{s->serverGroup, s->serverChannel, s->serverIp, s->serverName}};
    if (!ServerList::save(s->serverListPath(), list, &text)) {
        *error = text;
        return false;
    }
    return true;
}

// The client's files are written before the executable is looked for, and before any update. The
// later steps run only if both of those succeed.
void MainWindow::onPlay()
{
    if (busy)
        return;
    QString error;
    if (!prepareClientFiles(&error)) {
        Dialogs::warning(this, QStringLiteral("QEL Launcher"), error);
        return;
    }
    const LauncherSettings* s = LauncherSettings::instance();
    const QString exe = s->resolvedClientExe();
    if (!QFileInfo::exists(exe)) {
        Dialogs::warning(this, QStringLiteral("QEL Launcher"), QStringLiteral("Executavel nao encontrado:\n") + exe);
        return;
    }
    // Without a patch URL there is nothing to wait for: launchGame() sets the busy state itself
    // once the process has started.
    if (s->patchBaseUrl.isEmpty()) {
        launchGame();
        return;
    }
    // Must precede checkAndUpdate(), which can emit finished() before it returns, for example when
    // the URL holds only spaces. Set afterwards, the lock would outlive the check.
    setBusy(true, QStringLiteral("Verificando atualizacoes antes de iniciar..."));
    patcher->clientDir = s->clientDir;
    patcher->baseUrl = s->patchBaseUrl;
    // Also connected before the check starts, for the same reason. Being single-shot, it starts
    // the game only for this check; a later one from onCheckUpdates() will not launch anything.
    // onPatchFinished() has already unlocked the buttons by the time this runs.
    connect(
        patcher, &PatchManager::finished, this,
        [this](bool success, const QString& message) {
            if (success) {
                statusLabel->setText(message);
                launchGame();
                return;
            }
            // A failed update does not block the game: the player may go on with the files already
            // there. On No, setBusy() replaces the error in the status line.
            const auto answer = Dialogs::question(this, QStringLiteral("Atualizacao"),
                                                  message + QStringLiteral("\n\nDeseja jogar mesmo assim?"),
                                                  QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::Yes)
                launchGame();
            else
                setBusy(false, QStringLiteral("Atualizacao cancelada."));
        },
        Qt::SingleShotConnection);
    patcher->checkAndUpdate();
}

// Reached with no update configured, after a successful one, or after the player chose to go on
// without it. The settings are read again here, so the path is the one valid at launch.
void MainWindow::launchGame()
{
    const LauncherSettings* s = LauncherSettings::instance();
    const QString exe = s->resolvedClientExe();
    const QString folder = QFileInfo(exe).absolutePath();
    QString program = exe;
    QStringList arguments;
    // Under Wine the program is Wine and the client becomes its only argument; otherwise the
    // client is started directly. The working folder is the client's in both cases, not the
    // launcher's.
    if (s->useWine) {
        program = s->resolvedWine();
        arguments << exe;
    }
    gameProcess->setWorkingDirectory(folder);
    gameProcess->setProgram(program);
    gameProcess->setArguments(arguments);
    // Hours of game and Wine output are never read: they go nowhere.
    gameProcess->setStandardOutputFile(QProcess::nullDevice());
    gameProcess->setStandardErrorFile(QProcess::nullDevice());
    gameProcess->start(QIODevice::ReadWrite);
    // Blocks the window for up to 5 seconds, so that success or failure is known right here. From
    // success on, the buttons stay locked until onProcessFinished().
    if (gameProcess->waitForStarted(5000)) {
        setBusy(true, QStringLiteral("Jogo em execucao..."));
        return;
    }
    Dialogs::warning(this, QStringLiteral("QEL Launcher"),
                     QStringLiteral("Nao foi possivel iniciar o cliente:\n") + program);
    setBusy(false, QStringLiteral("Falha ao iniciar o jogo."));
}

// Runs the patcher without starting the game. An empty patch URL is not stopped here:
// checkAndUpdate() ends at once with a "desativada" message, which onPatchFinished() shows only in
// the status line.
void MainWindow::onCheckUpdates()
{
    if (busy)
        return;
    const LauncherSettings* s = LauncherSettings::instance();
    if (s->clientDir.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Atualizacao"), QStringLiteral("Configure a pasta do cliente."));
        return;
    }
    setBusy(true, QStringLiteral("Verificando atualizacoes..."));
    patcher->clientDir = s->clientDir;
    patcher->baseUrl = s->patchBaseUrl;
    patcher->checkAndUpdate();
}

// A cancelled dialog leaves the labels and the news as they are. The button is disabled while
// busy, so the settings are not edited from here during an update or a game.
void MainWindow::onOpenSettings()
{
    SettingsDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        refreshUi();
        loadNews();
    }
}

void MainWindow::onOpenWebsite()
{
    const QString site = LauncherSettings::instance()->website;
    if (site.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl(site, QUrl::TolerantMode));
}

void MainWindow::onPatchStatus(const QString& message)
{
    statusLabel->setText(message);
}

void MainWindow::onPatchProgress(int percent)
{
    progressBar->setValue(percent);
}

// Runs for each finished check, whether started by onPlay() or onCheckUpdates(). The labels are
// refreshed because a successful check may have stored a new local version.
void MainWindow::onPatchFinished(bool success, const QString& message)
{
    if (success)
        progressBar->setValue(100);
    statusLabel->setText(message);
    refreshUi();
    // While the game runs, the lock belongs to it and onProcessFinished() will release it;
    // unlocking here would allow a second start.
    if (gameProcess->state() != QProcess::NotRunning)
        return;
    setBusy(false, QString());
    if (success) {
        // The result is told apart by words in the patcher's message: "desativada" and, for
        // failures, "cancelada" open no box. Rewording those messages in PatchManager changes what
        // pops up here.
        if (!message.contains(QStringLiteral("desativada"), Qt::CaseInsensitive))
            Dialogs::information(this, QStringLiteral("Atualizacao"), message);
    } else if (!message.contains(QStringLiteral("cancelada"), Qt::CaseInsensitive)
               && !message.contains(QStringLiteral("desativada"), Qt::CaseInsensitive)) {
        Dialogs::warning(this, QStringLiteral("Atualizacao"), message);
    }
}

// Ends the lock that launchGame() set and shows the exit code, whatever its value.
void MainWindow::onProcessFinished(int exitCode, QProcess::ExitStatus)
{
    setBusy(false, QStringLiteral("Jogo encerrado (codigo %1).").arg(exitCode));
}
