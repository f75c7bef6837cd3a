#include "MobDropModel.h"

#include "ReadAhead.h"

#include "AccountModel.h"
#include "ApplyPipeline.h"
#include "GameConfigDropSection.h"
#include "MobBinary.h"
#include "MobRecord.h"
#include "SafeFile.h"
#include "TextLines.h"
#include "WorkerHeap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <string>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sched.h>

namespace {

const char kNoFolder[] = "Pasta GameServer nao configurada.";

QString noFolderText()
{
    return QString::fromLatin1(kNoFolder);
}

// A name that stays inside npc/: not empty, no folder separator, not "." or "..".
bool isFileNameInside(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// True when the bytes hold "leader:" in any letter case.
bool holdsLeaderKey(QByteArrayView line)
{
    static const char key[] = "leader:";
    constexpr qsizetype n = sizeof key - 1;
    for (qsizetype at = line.indexOf(':'); at >= 0; at = line.indexOf(':', at + 1)) {
        if (at < n - 1)
            continue;
        bool match = true;
        for (qsizetype i = 0; i < n - 1 && match; ++i) {
            const char c = line.at(at - (n - 1) + i);
            match = (c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) == key[i];
        }
        if (match)
            return true;
    }
    return false;
}

// Leaders named by "Leader:" lines of NPCGener.txt (key in any letter case).
QSet<QString> leaderNames(const QString& path)
{
    static const QRegularExpression leaderLine(QStringLiteral("^\\s*Leader:\\s*(.+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    QByteArray raw;
    if (!SafeFile::read(path, &raw))
        return names;
    for (const QByteArrayView line : TextLines::split(raw)) {
        // Only a line holding "leader:" (any letter case) can name one: the
        // others, nearly all of a big file, are not decoded at all.
        if (!holdsLeaderKey(line))
            continue;
        const QString t = QString::fromUtf8(line).trimmed();
        const QRegularExpressionMatch m = leaderLine.match(t);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1).trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// An ASCII letter in lower case; any other code unit as it is.
char16_t asciiFolded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Compares an ASCII name, folded to lower case, with another name, folded
// too when foldOther is set (an ASCII one) or already folded: code unit by
// code unit, as the folded texts compare.
int foldedAsciiCompare(QStringView ascii, QStringView other, bool foldOther)
{
    const qsizetype n = qMin(ascii.size(), other.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = asciiFolded(ascii.at(i).unicode());
        const char16_t b = foldOther ? asciiFolded(other.at(i).unicode()) : other.at(i).unicode();
        if (a != b)
            return a < b ? -1 : 1;
    }
    return ascii.size() < other.size() ? -1 : ascii.size() > other.size() ? 1 : 0;
}

// A name of the folder read ahead: the raw name and the type its entry gives.
struct FolderName
{
    size_t offset = 0; // of the NUL-ended raw name in its run's bytes
    unsigned char type = DT_UNKNOWN;
};

// Words of eight folded letters at the start of a sort key.
constexpr int kPrefixWords = 4;

// What one file of the folder became: a mob entry with its sort key, or
// nothing (a name not wanted, not a regular file).
struct FolderMob
{
    bool kept = false;
    // A backup's name, kept or left once the leaders are known.
    bool backup = false;
    MobDropEntry entry;
    // An ASCII name (nearly every name) is folded to lower case where it is
    // compared; any other is folded once, here.
    bool ascii = true;
    QString foldedKey;
    // The first 32 letters of an ASCII name, folded, as numbers that
    // compare as the letters do (a name holds no NUL; a shorter one is
    // padded with zeros).
    quint64 prefix[kPrefixWords] = {};
};

// The names of the folder in runs, as the listing finds them, and what each
// became. The listing hands each run to the readers at once, so opening the
// files (which costs more than anything else here) starts before the last
// name of a large folder is listed.
struct FolderRun
{
    std::string bytes; // the raw names, each ended by a NUL
    std::vector<FolderName> names;
    std::vector<FolderMob> mobs;
};

class FolderScan
{
public:
    explicit FolderScan(int dfd)
        : dfd(dfd)
    {
    }

    // Called by the listing: the run is read by the next free reader.
    void hand(FolderRun* run)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(run);
        }
        ready.notify_one();
    }

    void listed()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ready.notify_all();
    }

    // Reads runs until the listing is over and no run is left: make(dfd,
    // rawName, type, &mob) for each name, then settle(dfd, run) for each run
    // once settled() says what settle needs is there (or, at the end,
    // waiting for it), so the files are read meanwhile.
    template <typename Make, typename Settled, typename Settle>
    void read(Make make, Settled settled, Settle settle)
    {
        std::vector<FolderRun*> unsettled;
        for (;;) {
            FolderRun* run = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [this] { return done || !queue.empty(); });
                if (queue.empty())
                    break;
                run = queue.front();
                queue.pop_front();
            }
            run->mobs.resize(run->names.size());
            for (size_t i = 0; i < run->names.size(); ++i)
                make(dfd, run->bytes.data() + run->names[i].offset, run->names[i].type, &run->mobs[i]);
            unsettled.push_back(run);
            if (settled()) {
                for (FolderRun* r : unsettled)
                    settle(dfd, r);
                unsettled.clear();
            }
        }
        for (FolderRun* r : unsettled)
            settle(dfd, r);
    }

private:
    const int dfd;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<FolderRun*> queue;
    bool done = false;
};

// Reads the first bytes of a regular file of the folder (links to regular
// files too); -1 when it is not one or cannot be read. FIFOs and devices are
// never opened, and nothing is opened in a blocking mode.
int readHead(int dfd, const char* rawName, unsigned char type, char* head, int size)
{
    // What the listing already tells: only a link (or an entry of unknown
    // type) needs a stat to know.
    if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
        return -2;
    return SafeFile::readHeadAt(dfd, rawName, head, size, type == DT_REG);
}

// Takes a file of the folder as a mob when it is a regular one (or a link to
// one): its entry, from the name and level in its first 96 bytes (the rest
// is not read), and its sort key. The leader mark is set later.
void takeMobFile(int dfd, const char* rawName, unsigned char type, QString fileName, FolderMob* mob)
{
    char head[MobRecord::kHeaderSize];
    const int headSize = readHead(dfd, rawName, type, head, int(sizeof head));
    if (headSize == -2)
        return;
    mob->kept = true;
    MobDropEntry& entry = mob->entry;
    if (headSize >= 0) {
        const QByteArray bytes = QByteArray::fromRawData(head, headSize);
        entry.name = MobRecord::readName(bytes);
        entry.level = MobRecord::readLevel(bytes);
    }
    for (qsizetype i = 0; i < fileName.size() && mob->ascii; ++i)
        mob->ascii = fileName.at(i).unicode() < 0x80;
    if (mob->ascii) {
        for (qsizetype i = 0; i < 8 * kPrefixWords; ++i) {
            const quint64 letter = i < fileName.size() ? quint64(asciiFolded(fileName.at(i).unicode())) : 0;
            quint64& part = mob->prefix[i / 8];
            part = (part << 8) | letter;
        }
    } else {
        mob->foldedKey = fileName.toCaseFolded();
    }
    entry.fileName = std::move(fileName);
    if (entry.name.isEmpty())
        entry.name = entry.fileName;
}

// Lists a folder, hidden names aside, and makes each name into what make
// and settle say (FolderScan::read, on any of a few threads at once for a
// big folder); the results in the order of the listing. False when the
// folder cannot be opened.
template <typename Make, typename Settled, typename Settle>
bool scanFolder(const QString& folder, Make make, Settled settled, Settle settle,
                std::vector<std::unique_ptr<FolderRun>>* out)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    constexpr size_t kNamesPerRun = 512;
    static constexpr size_t kReaderHeap = 4 * 1024 * 1024;
    // Threads only for a folder big enough to pay for them: the first run
    // tells (a small folder fits in it).
    std::vector<std::unique_ptr<FolderRun>>& runs = *out;
    FolderScan scan(::dirfd(dir));
    std::vector<std::thread> readers;
    auto startReaders = [&] {
        const int threads = std::min(8, std::max(1, QThread::idealThreadCount()));
        for (int t = 1; t < threads; ++t)
            readers.emplace_back([&scan, make, settled, settle] {
                // Each reader opens and closes its files in a copy of the
                // process's table of descriptors: tens of thousands of opens
                // from several threads otherwise all queue on the one
                // table's lock. Without the copy the reader only waits more.
                ::unshare(CLONE_FILES);
                // Each reader makes two strings per file: room for them
                // first (see WorkerHeap).
                WorkerHeap::reserve(kReaderHeap);
                scan.read(make, settled, settle);
            });
    };
    auto run = std::make_unique<FolderRun>();
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        run->names.push_back({run->bytes.size(), e->d_type});
        run->bytes.append(e->d_name, std::strlen(e->d_name) + 1);
        if (run->names.size() == kNamesPerRun) {
            if (runs.empty())
                startReaders();
            scan.hand(run.get());
            runs.push_back(std::move(run));
            run = std::make_unique<FolderRun>();
        }
    }
    if (!run->names.empty()) {
        scan.hand(run.get());
        runs.push_back(std::move(run));
    }
    scan.listed();
    // The listing thread reads what is left, then waits for the others.
    scan.read(make, settled, settle);
    for (std::thread& r : readers)
        r.join();
    ::closedir(dir);
    return true;
}

// True when the text ends with "yyyyMMdd-HHmmss", optionally followed by
// "-N" (the counter of a second backup in the same second), from index from.
bool isTimestampTail(const QString& name, qsizetype from)
{
    const qsizetype n = name.size();
    if (n - from < 15)
        return false;
    for (qsizetype i = 0; i < 15; ++i) {
        const char16_t c = name.at(from + i).unicode();
        const bool fits = i == 8 ? c == u'-' : (c >= u'0' && c <= u'9');
        if (!fits)
            return false;
    }
    qsizetype i = from + 15;
    if (i == n)
        return true;
    if (name.at(i) != QLatin1Char('-') || i + 1 == n)
        return false;
    for (++i; i < n; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Text of a note of BlockDropItem.txt: UTF-8, or Latin-1 when the bytes are not UTF-8.
QString noteText(const QByteArray& bytes)
{
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.toUtf8() == bytes)
        return utf8;
    return QString::fromLatin1(bytes);
}

} // namespace

QString MobDropModel::npcFolder() const
{
    return gameServerPath.isEmpty() ? QString() : QDir(gameServerPath).filePath(QStringLiteral("npc"));
}

QString MobDropModel::filePath(const QString& name) const
{
    return QDir(gameServerPath).filePath(name);
}

void MobDropModel::clearCurrentMob()
{
    currentMobFile.clear();
    for (int s = 0; s < kSlots; ++s) {
        dropSlots[s] = MobDropSlot();
        loadedSlots[s] = MobDropSlot();
    }
    backupPath.clear();
}

void MobDropModel::setGameServerPath(const QString& path)
{
    const QString next = path.isEmpty() ? QString() : QDir(path).absolutePath();
    if (next == gameServerPath)
        return;
    gameServerPath = next;
    clearCurrentMob();
    taxesState = NotLoaded;
    blockedState = NotLoaded;
    for (int k = 0; k < kSlots; ++k) {
        dropTaxes[k] = 0;
        loadedTaxes[k] = 0;
    }
    blockedItems.clear();
    configLines.clear();
    dropHeaderLine = -1;
    dropEndLine = -1;
}

// ---------------------------------------------------------------- npc/ files

namespace {

struct MobScan
{
    bool ok = false;
    QList<MobDropEntry> mobs;
    QString lastError;
};

ReadAhead<MobScan>& mobScanAhead()
{
    static ReadAhead<MobScan> ahead;
    return ahead;
}

} // namespace

void MobDropModel::scanMobsAhead(const QString& gameServerPath)
{
    MobDropModel model;
    model.setGameServerPath(gameServerPath);
    const QString folder = model.gameServerPath;
    mobScanAhead().start(folder, [model]() mutable {
        MobScan scan;
        scan.ok = model.scanMobsNow();
        scan.mobs = model.mobs;
        scan.lastError = model.lastError;
        return scan;
    });
}

void MobDropModel::dropScanAhead()
{
    mobScanAhead().discard();
}

bool MobDropModel::scanMobs()
{
    if (std::optional<MobScan> ahead = mobScanAhead().take(gameServerPath)) {
        mobs = ahead->mobs;
        lastError = ahead->lastError;
        return ahead->ok;
    }
    return scanMobsNow();
}

bool MobDropModel::scanMobsNow()
{
    mobs.clear();
    lastError.clear();
    if (gameServerPath.isEmpty()) {
        lastError = noFolderText();
        return false;
    }
    const QString folder = npcFolder();
    if (!QFileInfo(folder).isDir()) {
        lastError = QStringLiteral("Pasta npc/ nao encontrada: %1").arg(folder);
        return false;
    }
    // The leaders are read while the folder is listed and its files are
    // read; a run of files is marked with them once they are there. Backups
    // left by saves are not mobs, unless NPCGener.txt spawns one: they are
    // taken or left then.
    const std::shared_future<QSet<QString>> leadersRead =
        std::async(std::launch::async, leaderNames, filePath(QStringLiteral("NPCGener.txt"))).share();
    auto make = [](int dfd, const char* rawName, unsigned char type, FolderMob* mob) {
        QString fileName = QFile::decodeName(rawName);
        if (isBackupFileName(fileName)) {
            mob->backup = true;
            mob->entry.fileName = std::move(fileName);
            return;
        }
        takeMobFile(dfd, rawName, type, std::move(fileName), mob);
    };
    auto settled = [leadersRead] { return leadersRead.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    auto settle = [leadersRead](int dfd, FolderRun* run) {
        const QSet<QString>& leaders = leadersRead.get();
        for (size_t i = 0; i < run->mobs.size(); ++i) {
            FolderMob& mob = run->mobs[i];
            if (mob.backup) {
                if (leaders.contains(mob.entry.fileName)) {
                    const FolderName& name = run->names[i];
                    takeMobFile(dfd, run->bytes.data() + name.offset, name.type, std::move(mob.entry.fileName), &mob);
                    mob.entry.inNpcGener = true;
                }
            } else if (mob.kept) {
                mob.entry.inNpcGener = leaders.contains(mob.entry.fileName);
            }
        }
    };
    std::vector<std::unique_ptr<FolderRun>> runs;
    const bool listed = scanFolder(folder, make, settled, settle, &runs);
    // Leaders first, then by file name ignoring case (exact name on a tie).
    // The case-folded names were made with the entries: folding inside every
    // comparison costs more than the whole listing of a large folder. The
    // first 32 folded bytes of an ASCII name sit in the key itself, so
    // nearly every comparison, even of neighbours sharing a long start as
    // the merges compare them, stays in the array being sorted.
    struct SortKey
    {
        quint64 prefix[kPrefixWords] = {};
        const FolderMob* mob = nullptr;
        bool leader = false;
        bool ascii = false;
    };
    std::vector<SortKey> keys;
    size_t names = 0;
    for (const std::unique_ptr<FolderRun>& run : runs)
        names += run->mobs.size();
    keys.reserve(names);
    for (const std::unique_ptr<FolderRun>& run : runs) {
        for (const FolderMob& mob : run->mobs) {
            if (!mob.kept)
                continue;
            SortKey key;
            key.mob = &mob;
            key.leader = mob.entry.inNpcGener;
            key.ascii = mob.ascii;
            std::copy(std::begin(mob.prefix), std::end(mob.prefix), std::begin(key.prefix));
            keys.push_back(key);
        }
    }
    if (!listed) {
        lastError = QStringLiteral("Pasta npc/ nao encontrada: %1").arg(folder);
        return false;
    }
    auto foldedCompare = [](const FolderMob& a, const FolderMob& b) {
        if (a.ascii)
            return foldedAsciiCompare(a.entry.fileName, b.ascii ? b.entry.fileName : b.foldedKey, b.ascii);
        if (b.ascii)
            return -foldedAsciiCompare(b.entry.fileName, a.foldedKey, false);
        return a.foldedKey.compare(b.foldedKey);
    };
    auto before = [&foldedCompare](const SortKey& ka, const SortKey& kb) {
        if (ka.leader != kb.leader)
            return ka.leader;
        if (ka.ascii && kb.ascii) {
            for (int w = 0; w < kPrefixWords; ++w) {
                if (ka.prefix[w] != kb.prefix[w])
                    return ka.prefix[w] < kb.prefix[w];
            }
        }
        const FolderMob* a = ka.mob;
        const FolderMob* b = kb.mob;
        const int c = foldedCompare(*a, *b);
        if (c != 0)
            return c < 0;
        return a->entry.fileName < b->entry.fileName;
    };
    // A long list is sorted in parts side by side, and the parts merged.
    constexpr size_t kMobsPerSortedPart = 8192;
    const size_t parts = std::clamp<size_t>(keys.size() / kMobsPerSortedPart, 1,
                                            size_t(std::min(8, std::max(1, QThread::idealThreadCount()))));
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= parts; ++p)
        bounds.push_back(keys.size() * p / parts);
    auto at = [&keys](size_t i) { return keys.begin() + std::ptrdiff_t(i); };
    {
        std::vector<std::future<void>> sorting;
        for (size_t p = 1; p < parts; ++p) {
            sorting.push_back(std::async(std::launch::async, [&, from = bounds[p], to = bounds[p + 1]] {
                std::sort(at(from), at(to), before);
            }));
        }
        std::sort(at(0), at(bounds[1]), before);
        for (std::future<void>& f : sorting)
            f.get();
    }
    // The sorted parts are merged pairwise, from one array into another.
    std::vector<SortKey> merged(keys.size());
    for (size_t width = 1; width < parts; width *= 2) {
        for (size_t p = 0; p < parts; p += 2 * width) {
            const size_t from = bounds[p];
            const size_t middle = bounds[std::min(parts, p + width)];
            const size_t to = bounds[std::min(parts, p + 2 * width)];
            std::merge(at(from), at(middle), at(middle), at(to), merged.begin() + std::ptrdiff_t(from), before);
        }
        keys.swap(merged);
    }
    // The entries move into the list in parts side by side too: each move
    // reaches into a run of its own, nearly always outside the caches.
    mobs.resize(qsizetype(keys.size()));
    MobDropEntry* const into = mobs.data();
    auto moveEntries = [&keys, into](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            into[i] = std::move(const_cast<FolderMob*>(keys[i].mob)->entry);
    };
    {
        std::vector<std::future<void>> moving;
        for (size_t p = 1; p < parts; ++p)
            moving.push_back(std::async(std::launch::async, moveEntries, bounds[p], bounds[p + 1]));
        moveEntries(0, bounds[1]);
        for (std::future<void>& f : moving)
            f.get();
    }
    return true;
}

bool MobDropModel::isBackupFileName(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".bak")))
        return fileName.size() > 4;
    // "name.bak.yyyyMMdd-HHmmss[-N]".
    for (qsizetype at = fileName.indexOf(QLatin1String(".bak.")); at > 0;
         at = fileName.indexOf(QLatin1String(".bak."), at + 1)) {
        if (isTimestampTail(fileName, at + 5))
            return true;
    }
    return false;
}

bool MobDropModel::readItemSlot(const QByteArray& data, int slot, MobDropSlot* out) const
{
    AccountItemSlot item;
    if (!out || !MobRecord::readDropSlot(data, slot, &item))
        return false;
    *out = MobDropSlot::fromItemSlot(item);
    return true;
}

bool MobDropModel::writeItemSlot(QByteArray* data, int slot, const MobDropSlot& in) const
{
    if (!data || slot < 0 || slot >= kSlots || !MobRecord::padForSave(data))
        return false;
    AccountModel::writeItem(data, MobRecord::kDropOffset + AccountModel::kSlotSize * slot, in.toItemSlot());
    return true;
}

int MobDropModel::readMobLevelFromData(const QByteArray& data)
{
    return MobRecord::readLevel(data);
}

QString MobDropModel::readMobNameFromData(const QByteArray& data)
{
    return MobRecord::readName(data);
}

QString MobDropModel::slotGroupLabel(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return QString();
    if (slot <= 7)
        return QStringLiteral("Grupo A (slots 0-7)");
    if (slot <= 11)
        return QStringLiteral("Grupo B — ovos/raros (8-11)");
    if (slot <= 15)
        return QStringLiteral("Grupo C (12-15)");
    if (slot <= 21)
        return QStringLiteral("Grupo D (16-21)");
    if (slot <= 49)
        return QStringLiteral("Grupo E — comum (22-49)");
    if (slot <= 57)
        return QStringLiteral("Grupo F (50-57)");
    return QStringLiteral("Grupo G — P.O/P.L (58-63)");
}

bool MobDropModel::loadMobInventory(const QString& fileName)
{
    lastError.clear();
    if (gameServerPath.isEmpty()) {
        lastError = noFolderText();
        return false;
    }
    const QString path = QDir(npcFolder()).filePath(fileName);
    QByteArray data;
    if (!isFileNameInside(fileName) || !SafeFile::read(path, &data)) {
        lastError = QStringLiteral("Mob nao encontrado: %1").arg(path);
        return false;
    }
    if (data.size() < MobRecord::kMinSize) {
        lastError = QStringLiteral("Arquivo mob invalido (%1 bytes): %2").arg(data.size()).arg(path);
        return false;
    }
    MobDropSlot read[kSlots];
    for (int s = 0; s < kSlots; ++s)
        readItemSlot(data, s, &read[s]);
    currentMobFile = fileName;
    for (int s = 0; s < kSlots; ++s) {
        dropSlots[s] = read[s];
        loadedSlots[s] = read[s];
    }
    backupPath.clear();
    return true;
}

bool MobDropModel::saveMobInventory(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (currentMobFile.isEmpty())
        return fail(QStringLiteral("Nenhum mob selecionado."));
    if (gameServerPath.isEmpty())
        return fail(noFolderText());
    const QString path = QDir(npcFolder()).filePath(currentMobFile);
    QByteArray data;
    if (!isFileNameInside(currentMobFile) || !SafeFile::read(path, &data))
        return fail(QStringLiteral("Mob nao encontrado: %1").arg(path));
    if (!MobRecord::padForSave(&data))
        return fail(QStringLiteral("Arquivo mob invalido: %1").arg(path));

    // Only the fields the operator changed since the load are taken from the
    // model; the others keep the bytes the file holds now.
    for (int s = 0; s < kSlots; ++s) {
        AccountItemSlot now;
        if (!MobRecord::readDropSlot(data, s, &now))
            return fail(QStringLiteral("Falha ao gravar slot %1").arg(s));
        const MobDropSlot& edit = dropSlots[s];
        const MobDropSlot& was = loadedSlots[s];
        if (edit.itemId != was.itemId)
            now.itemId = edit.itemId;
        if (edit.ef1 != was.ef1)
            now.ef1 = edit.ef1;
        if (edit.v1 != was.v1)
            now.v1 = edit.v1;
        if (edit.ef2 != was.ef2)
            now.ef2 = edit.ef2;
        if (edit.v2 != was.v2)
            now.v2 = edit.v2;
        if (edit.ef3 != was.ef3)
            now.ef3 = edit.ef3;
        if (edit.v3 != was.v3)
            now.v3 = edit.v3;
        if (!MobRecord::patchDropSlot(&data, s, now))
            return fail(QStringLiteral("Falha ao gravar slot %1").arg(s));
    }

    const ApplyResult result = ApplyPipeline::writeWithSingleBackup(path, data);
    if (!result.ok)
        return fail(result.message);
    backupPath = result.backupPath;
    for (int s = 0; s < kSlots; ++s)
        loadedSlots[s] = dropSlots[s];
    return true;
}

// ------------------------------------------------------------- gameconfig.txt

bool MobDropModel::loadDropTaxes()
{
    lastError.clear();
    configLines.clear();
    dropHeaderLine = -1;
    dropEndLine = -1;
    for (int k = 0; k < kSlots; ++k)
        dropTaxes[k] = GameConfigDropSection::kDefaultTax;
    taxesState = Failed;
    if (gameServerPath.isEmpty()) {
        lastError = noFolderText();
        return false;
    }
    const QString path = filePath(QStringLiteral("gameconfig.txt"));
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        taxesState = Loaded;
        return true;
    }
    QByteArray raw;
    if (!SafeFile::read(path, &raw)) {
        lastError = QStringLiteral("Nao foi possivel abrir %1").arg(path);
        return false;
    }
    const QList<QByteArray> lines = GameConfigDropSection::splitLines(raw);
    for (const QByteArray& line : lines)
        configLines.append(GameConfigDropSection::lineText(line));
    GameConfigDropSection::locate(lines, &dropHeaderLine, &dropEndLine, dropTaxes);
    std::copy(dropTaxes, dropTaxes + kSlots, loadedTaxes);
    taxesState = Loaded;
    return true;
}

bool MobDropModel::saveDropTaxes(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (gameServerPath.isEmpty())
        return fail(noFolderText());
    const QString path = filePath(QStringLiteral("gameconfig.txt"));
    if (taxesState != Loaded)
        return fail(QStringLiteral("As taxas de drop nao foram carregadas de %1; recarregue antes de salvar.").arg(path));

    // The file is read again: other tools (the IP editor) may have changed it
    // since the load, and only the drop section is ours.
    QByteArray raw;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (!SafeFile::read(path, &raw)) {
            lastError = QStringLiteral("Nao foi possivel abrir %1").arg(path);
            return fail(lastError);
        }
    }
    const QList<QByteArray> lines = GameConfigDropSection::splitLines(raw);
    int header = -1;
    int end = -1;
    int current[kSlots];
    QStringList tokens;
    GameConfigDropSection::locate(lines, &header, &end, current, &tokens);
    // A changed tax is written in decimal; an unchanged one as the file
    // holds it (a value beyond 32 bits, which reads as 0, stays as written).
    QList<QByteArray> values = GameConfigDropSection::valueTexts(dropTaxes);
    for (int k = 0; k < kSlots && k < tokens.size(); ++k) {
        if (dropTaxes[k] == loadedTaxes[k])
            values[k] = tokens.at(k).toLatin1();
    }
    int newHeader = -1;
    const QList<QByteArray> out = GameConfigDropSection::replaced(lines, header, end, values, &newHeader);

    QString why;
    if (!SafeFile::write(path, out.join(), &why))
        return fail(why);
    configLines.clear();
    for (const QByteArray& line : out)
        configLines.append(GameConfigDropSection::lineText(line));
    dropHeaderLine = newHeader;
    dropEndLine = newHeader + GameConfigDropSection::kWrittenLines;
    std::copy(dropTaxes, dropTaxes + kSlots, loadedTaxes);
    return true;
}

// ---------------------------------------------------------- BlockDropItem.txt

bool MobDropModel::loadBlockedItems()
{
    blockedItems.clear();
    lastError.clear();
    blockedState = Failed;
    if (gameServerPath.isEmpty()) {
        lastError = noFolderText();
        return false;
    }
    const QString path = filePath(QStringLiteral("BlockDropItem.txt"));
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        blockedState = Loaded;
        return true;
    }
    QByteArray raw;
    if (!SafeFile::read(path, &raw)) {
        lastError = QStringLiteral("Nao foi possivel abrir %1").arg(path);
        return false;
    }
    for (const QByteArrayView view : TextLines::split(raw)) {
        const QByteArray line = view.toByteArray().trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("//"))
            continue;
        const qsizetype comma = line.indexOf(',');
        if (comma <= 0)
            continue;
        bool ok = false;
        const int id = QString::fromUtf8(line.left(comma)).trimmed().toInt(&ok, 10);
        if (!ok || id <= 0)
            continue;
        BlockedDropItem item;
        item.itemId = id;
        item.nameBytes = line.mid(comma + 1).trimmed();
        item.name = noteText(item.nameBytes);
        blockedItems.append(item);
    }
    blockedState = Loaded;
    return true;
}

bool MobDropModel::saveBlockedItems(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (gameServerPath.isEmpty())
        return fail(noFolderText());
    const QString path = filePath(QStringLiteral("BlockDropItem.txt"));
    if (blockedState != Loaded)
        return fail(
            QStringLiteral("A lista de itens bloqueados nao foi carregada de %1; recarregue antes de salvar.").arg(path));

    QByteArray out("# Itens que nunca dropam (ID, nome)\n");
    for (const BlockedDropItem& item : blockedItems) {
        const bool untouched = !item.nameBytes.isEmpty() && noteText(item.nameBytes) == item.name;
        out += QByteArray::number(item.itemId) + ", " + (untouched ? item.nameBytes : item.name.toUtf8()) + '\n';
    }
    QString why;
    if (!SafeFile::write(path, out, &why))
        return fail(why);
    return true;
}

// ------------------------------------------------------------- chance estimate

QString MobDropModel::approximateChanceText(int slot, int tax)
{
    int base = MobBinary::fixDropTax(slot);
    if (tax != 0 && tax != 100)
        base = (base * (10000 / tax)) / 100;
    const int m = base > 0 ? base : 1;
    const double x = 100.0 / m;
    if (x >= 1.0)
        return QStringLiteral("~%1%").arg(QString::number(x, 'f', 2));
    if (x >= 0.01)
        return QStringLiteral("~%1%").arg(QString::number(x, 'f', 3));
    return QStringLiteral("~1/%1").arg(m);
}
