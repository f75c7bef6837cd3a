#pragma once

#include <QByteArray>
#include <QString>

// The bytes of the two files an item catalogue is read from, as read from
// disk at one moment, with whether each read worked.
struct ItemCatalogFiles
{
    QString csvPath;
    QString headerPath;
    QByteArray csv;
    QByteArray header;
    bool csvRead = false;
    bool headerRead = false;

    // Reads both files (the list only when the header could be read).
    static ItemCatalogFiles read(const QString& csvPath, const QString& headerPath);
    bool sameAs(const ItemCatalogFiles& other) const;
};
