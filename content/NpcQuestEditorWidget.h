#pragma once

#include "NpcQuestModel.h"

#include <QString>
#include <QWidget>

class FirstShowBuilder;
class ItemCatalog;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Section "Quests" of the events hub: the NPC quest scripts of Quests/*.c in
// a list and a plain-text editor, saved through the GameServer write step
// (backup first) with the GM reload hint, and a check of the item ids the
// script names against the hub's item catalogue.
class NpcQuestEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NpcQuestEditorWidget(QWidget* parent = nullptr);
    ~NpcQuestEditorWidget() override;

    // Lent by the hub for the page's life (may be null); never changed here.
    void setCatalog(ItemCatalog* catalog);
    // Quests/ under the folder, then reload().
    void setGameServerPath(const QString& gameServerDir);
    void reload();

Q_SIGNALS:
    void statusMessage(const QString& msg, bool isError);

private Q_SLOTS:
    void onSelect();
    void onValidate();
    void onSave();

private:
    void setupUi();
    // Fills the list from the model and selects its first script.
    void fillList();
    // The editor's text as it will be written: no-break spaces kept.
    QString editorText() const;

    NpcQuestModel model;
    ItemCatalog* catalog = nullptr;
    QString questsDir;

    QListWidget* fileList = nullptr;
    QPlainTextEdit* editor = nullptr;
    FirstShowBuilder* firstShow = nullptr;
    // Set while the list is filled for the first showing: the reload has
    // already said what it found.
    bool quiet = false;
};
