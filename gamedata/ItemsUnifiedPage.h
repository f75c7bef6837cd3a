#pragma once

#include <QWidget>

class FirstShowBuilder;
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

    // The two tabs (built on first use).
    ItemsPage* catalogPage();
    ItemEditorPage* itemEditorPage();
    // Builds the title and tabs, once; the first show or use does it.
    void setupUI();

Q_SIGNALS:
    // The editor tab's reports.
    void logMessage(const QString& msg);

private:
    void buildUi();

    FirstShowBuilder* firstShow = nullptr;
    ItemsPage* itemsPage = nullptr;
    ItemEditorPage* editorPage = nullptr;
};
