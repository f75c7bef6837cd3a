#pragma once

#include <QWidget>

#include "ItemCatalog.h"

class FirstShowBuilder;
class ItemBrowserWidget;
class QLabel;

// The catalogue tab of the items page: owns an ItemCatalog, loads it from
// the project's GameServer folder when "Recarregar ItemList.csv" is pressed,
// and shows it in an ItemBrowserWidget.
class ItemsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ItemsPage(QWidget* parent = nullptr);

    // Re-reads the project settings and both files.
    void reload();

    const ItemCatalog& itemCatalog() const { return catalog; }
    ItemBrowserWidget* browserWidget();
    // Builds the widgets, once; the first show or reload does it.
    void setupUI();

Q_SIGNALS:
    void logMessage(const QString& message);

private:
    void buildUi();

    FirstShowBuilder* firstShow = nullptr;
    ItemCatalog catalog;
    ItemBrowserWidget* browser = nullptr;
    QLabel* pathLabel = nullptr;
};
