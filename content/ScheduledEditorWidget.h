#pragma once

#include <QString>
#include <QWidget>

#include "ScheduledModel.h"

class FirstShowBuilder;
class QLabel;
class QTableWidget;

// Section "Agenda (Scheduled)" of the events hub: the GM commands of
// Data/Scheduled.xml in a five-column table (month, day, hour, minute,
// command). A cell edit goes into the model at once, so adding or removing
// a row keeps it; a number cell refuses text that is not an integer.
// "Salvar Scheduled.xml" writes the file with a timestamped backup and names
// the GM command that reloads it.
class ScheduledEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduledEditorWidget(QWidget* parent = nullptr);

    // Data/Scheduled.xml of that GameServer folder, read at once. An empty
    // or relative folder is no folder: nothing is read, and saving is refused.
    void setGameServerPath(const QString& gameServerDir);
    // Reads the file again; unsaved edits are dropped.
    void reload();

Q_SIGNALS:
    void statusMessage(const QString& msg, bool isError);

public Q_SLOTS:
    void onAdd();
    void onRemove();
    void onSave();

private:
    void setupUi();
    void rebuildTable();
    void onCellChanged(int row, int col);
    void commitOpenEditor();
    void showError(const QString& text);
    void fail(const QString& message);

    ScheduledModel model;
    QString filePath;
    QTableWidget* table = nullptr;
    QLabel* statusLabel = nullptr;
    bool updating = false;
    FirstShowBuilder* firstShow = nullptr;
    // What the status line shows; hidden when empty.
    QString errorText;
    // The file exists but could not be read: saving would lose it.
    bool loadFailed = false;
};
