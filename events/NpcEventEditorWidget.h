#pragma once

#include <QString>
#include <QWidget>

class ItemCatalog;
class NpcEventModel;
class NpcSpawnCatalog;
class QTextEdit;

// Section "Editor" of the events hub. Until the block editor is in place the
// page shows, read-only, the text that "Salvar / Exportar" writes for the
// event the hub holds, and its export writes exactly that text: the model as
// loaded, unchanged.
class NpcEventEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NpcEventEditorWidget(QWidget* parent = nullptr);

    // None of the three is owned; each lives as long as the hub.
    void setCatalog(const ItemCatalog* catalog) { itemCatalog = catalog; }
    void setModel(NpcEventModel* eventModel);
    void setSpawnCatalog(NpcSpawnCatalog* catalog) { spawnCatalog = catalog; }

    // Writes the model to the GameServer's Data/NPCEvento.txt (backup
    // first). message, when given, receives the result text. False without
    // a model (message untouched) or when the save fails.
    bool exportToGameServer(QString* message);

Q_SIGNALS:
    void statusMessage(const QString& msg);

private:
    void showModel();

    const ItemCatalog* itemCatalog = nullptr;
    NpcSpawnCatalog* spawnCatalog = nullptr;
    NpcEventModel* model = nullptr;
    QTextEdit* preview = nullptr;
};
