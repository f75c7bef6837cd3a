#pragma once

#include <QDialog>

class ItemCatalog;
class QLineEdit;
class QListWidget;

// Modal item picker "Buscar item": the operator types part of a name or an
// id and picks one item; after exec() returned Accepted, selectedId holds an
// id greater than 0. The catalogue is not owned and may be null.
class ItemSearchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ItemSearchDialog(const ItemCatalog* catalog, QWidget* parent = nullptr);

    // Puts the text into the filter field and rebuilds the list.
    void setInitialFilter(const QString& text);

    // The chosen item id: 0 at construction and after every rebuild of the
    // list, set by Enter on a row, by Ok and by a double-click.
    int selectedId = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onFilterChanged(const QString& text);
    void onItemActivated();
    void onAccept();

private:
    // The id of the current row when the operator chose it (it is selected),
    // else 0.
    int chosenId() const;

    const ItemCatalog* catalog = nullptr;
    QLineEdit* filterEdit = nullptr;
    QListWidget* resultList = nullptr;
};
