#pragma once

#include "GameConfigEvents.h"

#include <QString>
#include <QWidget>

class FirstShowBuilder;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// Section "Runtime" of the events hub: the persistent event flags of
// gameconfig_v2.xml (saved on request; the server needs a restart or a GM
// command afterwards) and a fixed list of runtime GM commands that the
// operator copies to the clipboard and pastes in the game.
class ServerEventsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ServerEventsWidget(QWidget* parent = nullptr);
    ~ServerEventsWidget() override;

    // Stores the GameServer folder and reads its gameconfig_v2.xml.
    void setGameServerPath(const QString& path);

    // The runtime commands: label and command (typed after "/admin ").
    struct RuntimeCommand
    {
        const char* label;
        const char* command;
    };
    static const RuntimeCommand runtimeCommands[];
    static const int runtimeCommandCount;

Q_SIGNALS:
    void configSaved();

private Q_SLOTS:
    void onSave();
    void onRefresh();
    void onToggleChanged();
    void onCopyCommand();
    void onRuntimeSelected();

private:
    void setupUi();
    QString fileLabelText() const;
    void refresh();
    void rebuildTable();
    void rebuildRuntimeList();

    GameConfigEvents eventConfig;
    QString gameServerPath;

    QTableWidget* table = nullptr;
    QLabel* helpLabel = nullptr;
    QLabel* fileLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QListWidget* runtimeList = nullptr;
    QLineEdit* commandField = nullptr;
    FirstShowBuilder* firstShow = nullptr;
    // Set once a file was read (its path then shows above the table).
    bool fileRead = false;
};
