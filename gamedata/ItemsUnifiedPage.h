#pragma once

#include <QWidget>

class ItemEditorPage;
class ItemsPage;
class QTabWidget;

// The main window's items page "Itens — catalogo + edicao CSV/bin": the
// catalogue tab and the item editor tab.
class ItemsUnifiedPage : public QWidget
{
    Q_OBJECT

public:
    explicit ItemsUnifiedPage(QWidget* parent = nullptr);

    // The catalogue tab loads only from its own button and the editor tab
    // only when a file is opened: nothing to do here.
    void reload() {}

    ItemsPage* catalogPage() const { return itemsPage; }
    ItemEditorPage* itemEditorPage() const { return editorPage; }

Q_SIGNALS:
    // The editor tab's reports.
    void logMessage(const QString& msg);

private:
    ItemsPage* itemsPage = nullptr;
    ItemEditorPage* editorPage = nullptr;
};
