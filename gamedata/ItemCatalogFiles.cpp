#include "ItemCatalogFiles.h"

#include "SafeFile.h"

ItemCatalogFiles ItemCatalogFiles::read(const QString& csvPath, const QString& headerPath)
{
    ItemCatalogFiles files;
    files.csvPath = csvPath;
    files.headerPath = headerPath;
    files.headerRead = SafeFile::read(headerPath, &files.header);
    if (files.headerRead)
        files.csvRead = SafeFile::read(csvPath, &files.csv);
    return files;
}

bool ItemCatalogFiles::sameAs(const ItemCatalogFiles& other) const
{
    return csvPath == other.csvPath && headerPath == other.headerPath && csvRead == other.csvRead
        && headerRead == other.headerRead && header == other.header && csv == other.csv;
}
