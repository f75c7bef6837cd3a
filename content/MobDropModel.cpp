#include "MobDropModel.h"

#include "ReadAhead.h"

#include "AccountModel.h"
#include "ApplyPipeline.h"
#include "GameConfigDropSection.h"
#include "MobBinary.h"
#include "MobRecord.h"
#include "SafeFile.h"
#include "TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Reads up to size bytes from the start of an open file into out; the
// number of bytes read, or -1 on a read error.
int readPrefix(int fd, char* out, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += int(n);
    }
    return done;
}

// One name of the folder on its way to becoming a mob entry.
struct FolderFile
{
    std::string rawName;
    QString fileName;
    unsigned char type = DT_UNKNOWN;
    bool regular = false;
    int headSize = -1; // bytes read from the start; -1 when not readable
    char head[MobRecord::kHeaderSize];
};

// Takes the type of each file (from the folder entry; links and unknown
// types are stat'ed) and reads the first bytes of the regular ones. FIFOs
// and devices are never opened, and nothing is opened in a blocking mode.
void readHeads(int dfd, std::vector<FolderFile>& files, size_t from, size_t step)
{
    for (size_t i = from; i < files.size(); i += step) {
        FolderFile& f = files[i];
        f.regular = f.type == DT_REG;
        if (f.type == DT_LNK || f.type == DT_UNKNOWN) {
            struct stat st;
            f.regular = ::fstatat(dfd, f.rawName.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!f.regular)
            continue;
        const int fd = ::openat(dfd, f.rawName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        f.headSize = readPrefix(fd, f.head, int(sizeof f.head));
        ::close(fd);
    }
}

// Lists the regular files of a folder (and links to regular files), hidden
// names and the names wanted refuses aside, with the first bytes of each.
// Opening a file costs more than anything else here, and a large release
// holds tens of thousands of mob files: a big folder is read by a few
// threads at once, each taking every n-th file, all joined before the
// listing returns.
template <typename Wanted>
bool listRegularFiles(const QString& folder, Wanted wanted, std::vector<FolderFile>* out)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    std::vector<FolderFile>& files = *out;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        QString name = QFile::decodeName(e->d_name);
        if (!wanted(name))
            continue;
        files.emplace_back();
        FolderFile& f = files.back();
        f.rawName = e->d_name;
        f.fileName = std::move(name);
        f.type = e->d_type;
    }
    const int dfd = ::dirfd(dir);
    constexpr size_t kFilesPerThread = 2000;
    const size_t threads =
        std::min<size_t>({4, size_t(std::max(1u, std::thread::hardware_concurrency())), files.size() / kFilesPerThread});
    if (threads <= 1) {
        readHeads(dfd, files, 0, 1);
    } else {
        std::vector<std::thread> helpers;
        helpers.reserve(threads - 1);
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(readHeads, dfd, std::ref(files), t, threads);
        readHeads(dfd, files, 0, threads);
        for (std::thread& h : helpers)
            h.join();
    }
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
    const QSet<QString> leaders = leaderNames(filePath(QStringLiteral("NPCGener.txt")));

    const QString folder = npcFolder();
    if (!QFileInfo(folder).isDir()) {
        lastError = QStringLiteral("Pasta npc/ nao encontrada: %1").arg(folder);
        return false;
    }
    // Name and level are in the first 96 bytes; the rest is not read.
    // Backups left by saves are not mobs, unless NPCGener.txt spawns one.
    auto wanted = [&](const QString& fileName) {
        return !isBackupFileName(fileName) || leaders.contains(fileName);
    };
    std::vector<FolderFile> files;
    const bool listed = listRegularFiles(folder, wanted, &files);
    mobs.reserve(qsizetype(files.size()));
    for (FolderFile& f : files) {
        if (!f.regular)
            continue;
        MobDropEntry entry;
        entry.inNpcGener = leaders.contains(f.fileName);
        if (f.headSize >= 0) {
            const QByteArray head = QByteArray::fromRawData(f.head, f.headSize);
            entry.name = MobRecord::readName(head);
            entry.level = MobRecord::readLevel(head);
        }
        entry.fileName = std::move(f.fileName);
        if (entry.name.isEmpty())
            entry.name = entry.fileName;
        mobs.append(std::move(entry));
    }
    if (!listed) {
        lastError = QStringLiteral("Pasta npc/ nao encontrada: %1").arg(folder);
        return false;
    }
    // Leaders first, then by file name ignoring case (exact name on a tie).
    // The case-folded names are made once: folding inside every comparison
    // costs more than the whole listing of a large folder. An ASCII name
    // (nearly all of them) is folded into plain bytes of one shared buffer,
    // which compare as its folded text does and far faster.
    struct Key
    {
        bool leader = false;
        bool ascii = false;
        size_t offset = 0; // of the folded bytes in the buffer, when ascii
        size_t length = 0;
        QString folded; // the folded name, otherwise
    };
    std::vector<Key> keys(size_t(mobs.size()));
    std::string bytes;
    for (int i = 0; i < mobs.size(); ++i) {
        const QString& name = mobs.at(i).fileName;
        Key& k = keys[size_t(i)];
        k.leader = mobs.at(i).inNpcGener;
        k.offset = bytes.size();
        k.ascii = true;
        for (const QChar ch : name) {
            const char16_t c = ch.unicode();
            if (c >= 0x80) {
                k.ascii = false;
                break;
            }
            bytes += char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
        }
        if (k.ascii) {
            k.length = bytes.size() - k.offset;
        } else {
            bytes.resize(k.offset);
            k.folded = name.toCaseFolded();
        }
    }
    auto latin1 = [&bytes](const Key& k) { return QLatin1String(bytes.data() + k.offset, qsizetype(k.length)); };
    auto foldedCompare = [&](const Key& a, const Key& b) {
        if (a.ascii && b.ascii) {
            const int c = std::memcmp(bytes.data() + a.offset, bytes.data() + b.offset, std::min(a.length, b.length));
            return c != 0 ? c : (a.length < b.length ? -1 : a.length > b.length ? 1 : 0);
        }
        if (a.ascii)
            return -b.folded.compare(latin1(a));
        if (b.ascii)
            return a.folded.compare(latin1(b));
        return a.folded.compare(b.folded);
    };
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int ia, int ib) {
        const Key& a = keys[size_t(ia)];
        const Key& b = keys[size_t(ib)];
        if (a.leader != b.leader)
            return a.leader;
        const int c = foldedCompare(a, b);
        if (c != 0)
            return c < 0;
        return mobs.at(ia).fileName < mobs.at(ib).fileName;
    });
    QList<MobDropEntry> sorted;
    sorted.reserve(mobs.size());
    for (int i : order)
        sorted.append(std::move(mobs[i]));
    mobs = std::move(sorted);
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
