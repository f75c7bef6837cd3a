#include "MobDropModel.h"

#include "AccountModel.h"
#include "ApplyPipeline.h"
#include "GameConfigDropSection.h"
#include "MobBinary.h"
#include "MobRecord.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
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
    for (const QByteArray& line : GameConfigDropSection::splitLines(raw)) {
        const QString t = GameConfigDropSection::lineText(line).trimmed();
        const QRegularExpressionMatch m = leaderLine.match(t);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1).trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// Reads up to size bytes from the start of an open file; false on a read error.
bool readPrefix(int fd, QByteArray* out, int size)
{
    out->resize(size);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out->data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out->clear();
            return false;
        }
        if (n == 0)
            break;
        done += int(n);
    }
    out->truncate(done);
    return true;
}

// Lists the regular files of a folder (and links to regular files), hidden
// names aside, and hands each one's name and first headSize bytes to visit
// (readable false when the file could not be opened or read). A folder of a
// large release holds thousands of mob files, so the listing takes the file
// type from the folder entry and stats only links and unknown types; FIFOs
// and devices are never opened, and nothing is opened in a blocking mode.
template <typename Visit>
bool listRegularFiles(const QString& folder, int headSize, Visit visit)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const int dfd = ::dirfd(dir);
    QByteArray head;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        bool readable = false;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            readable = readPrefix(fd, &head, headSize);
            ::close(fd);
        }
        if (!readable)
            head.clear();
        visit(QFile::decodeName(e->d_name), head, readable);
    }
    ::closedir(dir);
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

bool MobDropModel::scanMobs()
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
    const bool listed = listRegularFiles(folder, MobRecord::kHeaderSize,
                                         [&](const QString& fileName, const QByteArray& head, bool readable) {
                                             MobDropEntry entry;
                                             entry.fileName = fileName;
                                             entry.inNpcGener = leaders.contains(fileName);
                                             if (readable) {
                                                 entry.name = MobRecord::readName(head);
                                                 entry.level = MobRecord::readLevel(head);
                                             }
                                             if (entry.name.isEmpty())
                                                 entry.name = fileName;
                                             mobs.append(entry);
                                         });
    if (!listed) {
        lastError = QStringLiteral("Pasta npc/ nao encontrada: %1").arg(folder);
        return false;
    }
    // Leaders first, then by file name ignoring case (exact name on a tie).
    // The case-folded names are made once: folding inside every comparison
    // costs more than the whole listing of a large folder.
    struct Key
    {
        bool leader;
        QString folded;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(mobs.size()));
    for (int i = 0; i < mobs.size(); ++i)
        keys.push_back({mobs.at(i).inNpcGener, mobs.at(i).fileName.toCaseFolded(), i});
    std::sort(keys.begin(), keys.end(), [this](const Key& a, const Key& b) {
        if (a.leader != b.leader)
            return a.leader;
        if (a.folded != b.folded)
            return a.folded < b.folded;
        return mobs.at(a.index).fileName < mobs.at(b.index).fileName;
    });
    QList<MobDropEntry> sorted;
    sorted.reserve(mobs.size());
    for (const Key& k : keys)
        sorted.append(std::move(mobs[k.index]));
    mobs = std::move(sorted);
    return true;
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
    for (QByteArray line : GameConfigDropSection::splitLines(raw)) {
        line.replace('\r', QByteArray());
        line = line.trimmed();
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
