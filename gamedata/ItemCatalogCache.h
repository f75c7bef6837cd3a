#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "EffectRegistry.h"
#include "GameItem.h"
#include "ItemCatalogFiles.h"

// The last item list and effect header parsed in this process, kept with the
// bytes they were parsed from, so that catalogues loaded from the same,
// unchanged files share one parse (the item list is implicitly shared, so
// each catalogue still owns its copy). A parse may be started ahead on a
// worker thread; whoever needs it next waits for it and checks it against
// the files as they are then.
class ItemCatalogCache
{
public:
    struct Entry
    {
        ItemCatalogFiles files;
        QList<GameItem> items;
        EffectRegistry registry;
        QHash<int, int> firstById;
        QString lastError;
        QString listWithoutItems;
        bool ok = false;
    };

    // Reads and parses the two files on a worker thread.
    static void prefetch(const QString& csvPath, const QString& headerPath);
    // Waits for a parse started ahead, if any.
    static void settle();
    // The parse of exactly these bytes, if one is kept.
    static std::optional<Entry> find(const ItemCatalogFiles& files);
    // The parse kept for these paths when their stats say the files still
    // hold the bytes it was made from (see ItemCatalogFiles::stamped), so
    // they need not be read again.
    static std::optional<Entry> findUnchanged(const QString& csvPath, const QString& headerPath);
    static void store(const Entry& entry);
    // Parses the bytes (the work a catalogue's load does).
    static Entry parse(const ItemCatalogFiles& files);

private:
    ItemCatalogCache() = delete;
};
