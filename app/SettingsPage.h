#pragma once

#include <QStringList>
#include <QWidget>

class FirstShowBuilder;
class PathPickerRow;
class QComboBox;
class QLabel;

// Page 8 ("Configuração"): the ten project paths, release detection, the
// theme choice and the way into the IP editor.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Shows the values of ProjectSettings in the rows and the stored theme.
    void loadFromSettings();
    // Hands the rows to ProjectSettings and writes the store; false when the
    // store could not be written.
    bool saveToSettings();

Q_SIGNALS:
    void settingsApplied();
    void editIpsRequested();
    void themeChanged();

private Q_SLOTS:
    void onDetect();
    void onSave();
    void onThemeChanged(int index);

private:
    void setupUi();
    // The values of the last loadFromSettings in the rows and the combo box.
    void showLoadedValues();
    void showStatus(const QString& text, bool ok);

    FirstShowBuilder* firstShow = nullptr;
    QStringList loadedPaths;
    int loadedThemeIndex = 0;

    PathPickerRow* releaseRootRow = nullptr;
    PathPickerRow* dataServerBinRow = nullptr;
    PathPickerRow* dataServerDirRow = nullptr;
    PathPickerRow* gameServerBinRow = nullptr;
    PathPickerRow* gameServerDirRow = nullptr;
    PathPickerRow* accountCreaterBinRow = nullptr;
    PathPickerRow* accountDirRow = nullptr;
    PathPickerRow* clientExeRow = nullptr;
    PathPickerRow* winePathRow = nullptr;
    PathPickerRow* gameServerPathRow = nullptr;
    QLabel* statusLabel = nullptr;
    QComboBox* themeCombo = nullptr;
};
