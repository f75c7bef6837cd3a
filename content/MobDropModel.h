#pragma once

#include "BlockedDropItem.h"
#include "MobDropEntry.h"
#include "MobDropSlot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The drop data of a GameServer folder:
// - the mob files of npc/ (one character record per file; its 64 inventory
//   slots at 284..795 are the mob's drop list), listed by scanMobs and read
//   and patched one at a time;
// - the 64 global drop taxes of the drop section of gameconfig.txt
//   (GameConfigDropSection holds the format);
// - the never-drop list BlockDropItem.txt: lines "id, note".
// A plain class held by value in the drop page, which reads and edits the
// data members directly. Failures are values: loaders return false with
// lastError, savers return false with the message in *error.
class MobDropModel
{
public:
    static constexpr int kSlots = 64;

    // The absolute form of path; an empty path stays empty (nothing is then
    // read or written). A change of folder drops the current mob and marks
    // the taxes and the blocked list as not loaded, so nothing read from one
    // release is saved into another.
    void setGameServerPath(const QString& path);

    // Lists every regular file of npc/ (hidden files and the backups saves
    // leave aside), reading only the name and level at its start; leaders of
    // NPCGener.txt come first, then by file name ignoring case.
    bool scanMobs();
    // Starts that listing for the folder on a worker thread; the next
    // scanMobs of the same folder takes its result.
    static void scanMobsAhead(const QString& gameServerPath);
    // Drops a listing started ahead that no scan took.
    static void dropScanAhead();
    // A backup a save leaves beside its file: "name.bak" (a mob's single
    // backup) or "name.bak.yyyyMMdd-HHmmss" with an optional "-N".
    static bool isBackupFileName(const QString& fileName);
    // Makes the file current and reads its 64 drop slots. A failed load keeps
    // the current mob and its slots as they were.
    bool loadMobInventory(const QString& fileName);
    // Writes back into the current mob file the slot fields that differ from
    // what was loaded (the file is re-read first; every other byte stays),
    // after a checked ".bak" copy of the old file.
    bool saveMobInventory(QString* error);

    // The slot codec (AccountModel's, through MobRecord). readItemSlot fails
    // for a slot outside 0..63 or not wholly inside the data; writeItemSlot
    // encodes all of the slot (id clamped to 0..6500, low 8 bits of the rest)
    // into data of at least 816 bytes, first padding 816..823 to 824.
    bool readItemSlot(const QByteArray& data, int slot, MobDropSlot* out) const;
    bool writeItemSlot(QByteArray* data, int slot, const MobDropSlot& in) const;
    static int readMobLevelFromData(const QByteArray& data);
    static QString readMobNameFromData(const QByteArray& data);
    static QString slotGroupLabel(int slot);

    // gameconfig.txt: true also when the file is missing (64 taxes of 400).
    bool loadDropTaxes();
    // Re-reads gameconfig.txt and replaces only its drop section (appends one
    // when there is none); taxes the operator did not change keep the text
    // the file holds for them. Refused unless the taxes were loaded from this
    // folder, and when the file exists but cannot be read.
    bool saveDropTaxes(QString* error);
    // BlockDropItem.txt: true also when the file is missing (empty list).
    bool loadBlockedItems();
    // Writes the list as the whole file; refused unless the list was loaded
    // from this folder.
    bool saveBlockedItems(QString* error);
    // "~%1%" or "~1/%1" from the slot's built-in divisor and its tax.
    static QString approximateChanceText(int slot, int tax);

    // The ".bak" of the last successful saveMobInventory; empty when the file
    // had nothing to back up.
    QString lastBackupPath() const { return backupPath; }
    bool taxesLoaded() const { return taxesState == Loaded; }
    bool blockedItemsLoaded() const { return blockedState == Loaded; }
    QString npcFolder() const;

    QString gameServerPath;
    QString currentMobFile;
    QString lastError;
    QList<MobDropEntry> mobs;
    int dropTaxes[kSlots] = {};
    MobDropSlot dropSlots[kSlots]; // the drop slots of currentMobFile ("slots" is a Qt keyword)
    QList<BlockedDropItem> blockedItems;
    QStringList configLines;
    int dropHeaderLine = -1;
    int dropEndLine = -1;

private:
    enum LoadState { NotLoaded, Loaded, Failed };

    QString filePath(const QString& name) const;
    void clearCurrentMob();
    bool scanMobsNow();

    // The slots as read from the current file (or as last saved): a field is
    // written back only when dropSlots differs from it.
    MobDropSlot loadedSlots[kSlots];
    // The taxes as loaded (or as last saved): a tax equal to it is written
    // back as the file holds it now.
    int loadedTaxes[kSlots] = {};
    QString backupPath;
    LoadState taxesState = NotLoaded;
    LoadState blockedState = NotLoaded;
};
