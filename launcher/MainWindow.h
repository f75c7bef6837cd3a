/*
 * Declares the window whose slots share three things: the patcher, the game process and the `busy`
 * flag that keeps them from being started twice. The widgets stay null until setupUi(), which the
 * constructor calls before anything reads them.
 */
#pragma once

#include <QMainWindow>
#include <QProcess>

class PatchManager;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QUrl;

// The launcher's only window: news, the configured server and the installed
// version on the left; play, update check, settings and website on the right.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void onPlay();
    void onCheckUpdates();
    void onOpenSettings();
    void onOpenWebsite();
    void onPatchStatus(const QString& message);
    void onPatchProgress(int percent);
    void onPatchFinished(bool success, const QString& message);
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);

private:
    void setupUi();
    void refreshUi();
    void loadNews();
    void setBusy(bool busy, const QString& message);
    // Returns false with a message for the player in *error, which must not be null.
    bool prepareClientFiles(QString* error);
    void launchGame();
    void onNewsLink(const QUrl& url);

protected:
    QLabel* titleLabel = nullptr;
    QLabel* serverLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QTextBrowser* newsView = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* checkButton = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* siteButton = nullptr;
    PatchManager* patcher = nullptr;
    QProcess* gameProcess = nullptr;
    // True from the start of a check or game until its end; change it only through setBusy(),
    // which also locks the buttons.
    bool busy = false;
};
