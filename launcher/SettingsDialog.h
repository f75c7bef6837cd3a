#pragma once

#include "ClientConfig.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The launcher's settings: client folder and programs, server entry, video
// options of Config.bin and the patch and link addresses. OK stores what the
// player changed and saves the settings store.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent);

    void onBrowseClientDir();
    void onBrowseClientExe();
    void onBrowseWine();
    void onAccept();

private:
    void setupUi();
    void loadFromSettings();
    void saveToSettings();
    void showVideo(const ClientConfig& config);
    void onClientDirEdited();

protected:
    QLineEdit* clientDirEdit = nullptr;
    QLineEdit* clientExeEdit = nullptr;
    QLineEdit* wineEdit = nullptr;
    QCheckBox* wineCheck = nullptr;
    QLineEdit* patchUrlEdit = nullptr;
    QLineEdit* serverNameEdit = nullptr;
    QLineEdit* serverIpEdit = nullptr;
    QSpinBox* groupSpin = nullptr;
    QSpinBox* channelSpin = nullptr;
    QComboBox* resolutionCombo = nullptr;
    QCheckBox* windowModeCheck = nullptr;
    QLineEdit* websiteEdit = nullptr;
    QLineEdit* newsUrlEdit = nullptr;

private:
    // What each widget was filled with: only a widget that now differs is
    // written back, so an untouched value stays exactly as stored.
    struct Filled
    {
        QString clientDir, clientExe, wine, patchUrl, serverName, serverIp, website, newsUrl;
        bool useWine = false;
        int group = 0;
        int channel = 0;
        int resolutionRow = 0;
        bool windowMode = false;
    } filled;
    // Config.bin of the folder the video widgets show.
    ClientConfig shownConfig;
    QString shownConfigDir;
};
