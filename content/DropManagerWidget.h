#pragma once

#include <QString>
#include <QWidget>

class ItemCatalog;

// Section "Drop de monstros" of the events hub: a titled page until its editor is in place.
class DropManagerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DropManagerWidget(QWidget* parent = nullptr);

    void setCatalog(const ItemCatalog* catalog) { itemCatalog = catalog; }
    void setGameServerPath(const QString& path) { gameServerPath = path; }
    void reload() {}

Q_SIGNALS:
    void statusMessage(const QString& text, bool isError);

private:
    QString gameServerPath;
    const ItemCatalog* itemCatalog = nullptr;
};
