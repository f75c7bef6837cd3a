#pragma once

#include <QString>
#include <QWidget>

#include "ItemLoadReport.h"

class FirstShowBuilder;
class ItemEntryForm;
class ItemEntryTableModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;

// Page "Editar Itens": opens an ItemList.csv in the editor's own dialect,
// edits its items in a table and a form, saves the list back to the same
// file and exports the client's ItemList.bin. Stands alone: it reads no
// settings, and every instance has its own list and file.
class ItemEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit ItemEditorPage(QWidget* parent = nullptr);

    // Reads the file; on failure the list and the open file stay as they were.
    void loadCsv(const QString& path);
    // Write the list; true when the file was written whole. On failure the
    // old file is left as it was, and the reason is on the status line (in
    // red) and in statusMessage.
    bool saveCsv(const QString& path);
    bool exportBin(const QString& path);

    QString currentFile() const { return currentPath; }
    bool isModified() const { return modified; }
    int currentItemIndex() const { return currentIndex; }
    const ItemEntryTableModel* tableModel() const { return model; }

    // Builds the widgets, once; the first show or use does it.
    void setupUI();

Q_SIGNALS:
    // Failures to read or write a file, with the reason.
    void statusMessage(const QString& msg);

public Q_SLOTS:
    void onLoad();
    void onSave();
    void onExportBin();
    void onAddItem();
    void onDeleteItem();
    void onSearch(const QString& text);
    void onApplyForm();

private Q_SLOTS:
    // A table cell edit stored into entry `index`.
    void onCellChanged(int index, int column);
    void onEditRefused(int index, int column, const QString& reason);
    void onSelectionChanged();
    void onCurrentRowChanged(const QModelIndex& current);

private:
    void buildUi();
    void loadItemIntoForm(int index);
    // Rebuilds the table rows with the filter applied, keeping the view's
    // current row on the same entry when it is still shown.
    void refreshTable();
    void markModified();
    void selectEntry(int index);
    // Applies the form as the apply button does; false when it refused
    // (nothing applied).
    bool applyForm();
    bool confirmLossySave();
    void setStatus(const QString& text, const QString& style = QString());

    ItemEntryTableModel* model = nullptr;
    FirstShowBuilder* firstShow = nullptr;
    ItemEntryForm* form = nullptr;
    QTableView* table = nullptr;
    QLineEdit* searchEdit = nullptr;
    QLabel* pathLabel = nullptr;
    QLabel* statusLabel = nullptr;

    QString currentPath;
    int currentIndex = -1;
    bool modified = false;
    bool updatingTable = false;
    // What the read of the open file left out; cleared by a save.
    ItemLoadReport loadReport;
};
