#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include "EffectRegistry.h"
#include "GameItem.h"
#include "ItemCatalogIndex.h"

struct ItemCatalogFiles;

// Read-only item catalogue of the GameServer's ItemList.csv, with the effect
// codes of ItemEffect.h.
class ItemCatalog
{
public:
    // Reads the header into the registry, then the item list; true when at
    // least one item was read. On failure lastError says why. Files whose
    // bytes were parsed before in this process are not parsed again.
    bool load(const QString& csvPath, const QString& headerPath);
    // Starts reading and parsing the two files on a worker thread, so that
    // the next load of the same, unchanged files finds them parsed.
    static void prefetch(const QString& csvPath, const QString& headerPath);

    // First item with the id, or null. Valid until the next load.
    const GameItem* findById(int id) const;
    // "[%1] %2" for a known id, "[%1] ?" for an unknown one, empty for id <= 0.
    QString itemLabel(int id) const;
    // Items whose id or name contains the text (trimmed, case-insensitive),
    // in file order, at most limit of them; none for a blank text or a limit
    // below 1.
    QList<const GameItem*> searchItems(const QString& text, int limit) const;
    // Label of an equipment position value.
    static QString describeEquipPos(int pos);
    // Why the last load failed, to show after "Erro: ": lastError, or for a
    // readable list without a single item (lastError then stays empty)
    // "Nenhum item em %1" with the list's path. Empty after a good load.
    QString failureText() const;

    // Reads one trimmed line of the item list; appends the item and returns
    // true when the line yields one.
    bool parseLine(const QString& line);
    bool parseLine(QStringView line);

    QList<GameItem> items;
    EffectRegistry registry;
    QString lastError;

private:
    friend class ItemCatalogCache;
    // The parse behind load, from the bytes of the two files.
    bool parseFiles(const ItemCatalogFiles& files);
    const ItemCatalogIndex& lookup() const;
    const QHash<int, int>& lookupTable() const;
    int effectIndex(QStringView name) const;
    QString sharedSpelling(QStringView name);
    // An effect token while a load runs: its index (-1 for no effect) and,
    // for an effect, the spelling equal tokens share; one lookup per token.
    struct EffectSpelling
    {
        int index = -1;
        QString shared;
    };
    const EffectSpelling& spellingWhileLoading(QStringView name);

    // Upper-case effect names to index while a load runs (a hashed copy of
    // registry.byName); empty otherwise, when lookups go to the registry.
    QHash<QString, int> nameLookup;
    // EF_ spellings seen so far, so equal names share one string.
    QHash<QString, QString> spellings;
    // The same while a load runs, with each spelling's effect index (the
    // registry does not change meanwhile).
    QHash<QString, EffectSpelling> loadSpellings;
    // List index of the first item of each id, built with the parse (and
    // again when items were added or removed since).
    mutable QHash<int, int> idTable;
    mutable qsizetype idTableCount = 0;
    // Text lookups over items, built on the first search after a load.
    mutable ItemCatalogIndex itemIndex;
    // The list the last load read without finding an item; empty otherwise.
    QString listWithoutItems;
};
