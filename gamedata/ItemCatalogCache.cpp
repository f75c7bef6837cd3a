/*
 * Keeps one finished parse and at most one running ahead, in process-wide variables guarded by a
 * mutex. A worker's result reaches the kept slot only through settle(), which prefetch and both
 * lookups call first. Failed parses are kept too.
 */
#include "ItemCatalogCache.h"

#include "ItemCatalog.h"

#include <QMutex>
#include <QMutexLocker>

#include <future>

namespace {

QMutex cacheMutex;
std::optional<ItemCatalogCache::Entry> keptEntry;
std::future<ItemCatalogCache::Entry> pendingEntry;

} // namespace

void ItemCatalogCache::prefetch(const QString& csvPath, const QString& headerPath)
{
    // settle() locks the same non-recursive mutex, so it must return before the lock below is
    // taken.
    settle();
    QMutexLocker lock(&cacheMutex);
    pendingEntry = std::async(std::launch::async,
                              [csvPath, headerPath] { return parse(ItemCatalogFiles::read(csvPath, headerPath)); });
}

void ItemCatalogCache::settle()
{
    // Held while get() waits, so other callers block too; the worker never takes this mutex and
    // can finish.
    QMutexLocker lock(&cacheMutex);
    if (pendingEntry.valid())
        keptEntry = pendingEntry.get();
}

std::optional<ItemCatalogCache::Entry> ItemCatalogCache::find(const ItemCatalogFiles& files)
{
    settle();
    QMutexLocker lock(&cacheMutex);
    if (keptEntry && keptEntry->files.sameAs(files))
        return keptEntry;
    return std::nullopt;
}

std::optional<ItemCatalogCache::Entry> ItemCatalogCache::findUnchanged(const QString& csvPath,
                                                                      const QString& headerPath)
{
    settle();
    QMutexLocker lock(&cacheMutex);
    if (keptEntry && keptEntry->files.unchangedOnDisk(csvPath, headerPath))
        return keptEntry;
    return std::nullopt;
}

void ItemCatalogCache::store(const Entry& entry)
{
    QMutexLocker lock(&cacheMutex);
    keptEntry = entry;
}

ItemCatalogCache::Entry ItemCatalogCache::parse(const ItemCatalogFiles& files)
{
    ItemCatalog catalog;
    Entry entry;
    entry.ok = catalog.parseFiles(files);
    entry.files = files;
    entry.items = catalog.items;
    entry.registry = catalog.registry;
    // parseFiles() leaves idTable matching items, both empty after a failed read, so load() can
    // adopt them together without rebuilding.
    entry.firstById = catalog.idTable;
    entry.lastError = catalog.lastError;
    entry.listWithoutItems = catalog.listWithoutItems;
    return entry;
}
