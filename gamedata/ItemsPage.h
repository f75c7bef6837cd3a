#pragma once

#include <QWidget>

#include "ItemCatalog.h"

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
    ItemBrowserWidget* browserWidget() const { return browser; }

Q_SIGNALS:
    void logMessage(const QString& message);

private:
    ItemCatalog catalog;
    ItemBrowserWidget* browser = nullptr;
    QLabel* pathLabel = nullptr;
};
