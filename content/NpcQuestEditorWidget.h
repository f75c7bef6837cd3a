#pragma once

#include <QString>
#include <QWidget>

class ItemCatalog;

// Section "Quests NPC" of the events hub: a titled page until its editor is in place.
class NpcQuestEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NpcQuestEditorWidget(QWidget* parent = nullptr);

    void setCatalog(ItemCatalog* catalog) { itemCatalog = catalog; }
    void setGameServerPath(const QString& path) { gameServerPath = path; }

Q_SIGNALS:
    void statusMessage(const QString& text, bool isError);

private:
    QString gameServerPath;
    ItemCatalog* itemCatalog = nullptr;
};
