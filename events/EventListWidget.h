#pragma once

#include <QString>
#include <QWidget>

class NpcSpawnCatalog;

// Section "Visao geral" of the events hub: a titled page until the template
// list is in place. It carries what the hub calls and connects.
class EventListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EventListWidget(QWidget* parent = nullptr);

    // The hub's spawn catalogue (not owned; lives as long as the hub).
    void setSpawnCatalog(const NpcSpawnCatalog* catalog) { spawnCatalog = catalog; }
    // Rescans the event files of the GameServer's Data folder.
    void refresh() {}

Q_SIGNALS:
    // Absolute path of a listed event file to open in the editor.
    void editEventRequested(const QString& filePath);
    // After a template was activated or the live event deactivated.
    void activeEventChanged();

private:
    const NpcSpawnCatalog* spawnCatalog = nullptr;
};
