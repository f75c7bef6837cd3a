#pragma once

#include <QWidget>

class ItemBrowserModel;
class ItemCatalog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTextBrowser;
struct GameItem;

// Read-only, searchable view of an item catalogue with a detail pane for the
// selected item: its ItemList.csv fields and its effects with their EF_
// names and Portuguese meanings. The catalogue is not owned and may be null.
class ItemBrowserWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ItemBrowserWidget(QWidget* parent = nullptr);

    // Keeps the pointer (null allowed) and rebuilds the table.
    void setCatalog(const ItemCatalog* catalog);
    // Number of items in the catalogue; 0 without one.
    int totalCount() const;
    // Rows the last rebuild produced.
    int shownCount() const;
    // The id in the "ID" cell of the current row; 0 without one.
    int selectedItemId() const;
    void clearDetails();
    void showItemDetails(const GameItem* item);
    // Applies the search text to the catalogue's rows.
    void rebuildTable();

Q_SIGNALS:
    void statusChanged(const QString& text);
    void itemActivated(int itemId);

private Q_SLOTS:
    void onSearchChanged(const QString& text);
    void onSelectionChanged();
    void onCopyId();
    void onDoubleClicked();

private:
    const ItemCatalog* catalog = nullptr;
    ItemBrowserModel* model = nullptr;
    QLineEdit* searchEdit = nullptr;
    QLabel* countLabel = nullptr;
    QTableView* view = nullptr;
    QLabel* titleLabel = nullptr;
    QPushButton* copyButton = nullptr;
    QTextBrowser* fieldsBrowser = nullptr;
    QTableWidget* effectsTable = nullptr;
};
