#include "NpcSpawnCatalog.h"

#include "ReadAhead.h"

#include "ApplyPipeline.h"
#include "MobRecord.h"
#include "SafeFile.h"
#include "TextLines.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What readMobLevel reads, for a plain file name inside the open npc/
// folder: a regular file (or a link to one) of at least the header's size,
// read through the folder's descriptor. -1 when it is none.
int readLeaderLevel(int npcFd, const QString& leader, QString* name)
{
    if (npcFd < 0)
        return -1;
    char head[MobRecord::kHeaderSize];
    if (SafeFile::readHeadAt(npcFd, QFile::encodeName(leader).constData(), head, int(sizeof head)) < int(sizeof head))
        return -1;
    const QByteArray bytes = QByteArray::fromRawData(head, int(sizeof head));
    *name = MobRecord::readName(bytes);
    return MobRecord::readLevel(bytes);
}

// The key of a "Key: value" line, as written before its first ':'; empty
// when the line has no ':' after its first character or the key holds a TAB.
QByteArrayView keyOf(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return {};
    const QByteArrayView key = line.first(colon);
    return key.contains('\t') ? QByteArrayView() : key;
}

// True when a trimmed line of NPCGener.txt past the first generator can
// change what the scan finds: a key line of StartX, StartY or Leader (as
// splitKeyLine reads keys). Looked at without copying the line, since
// nearly every line is some other key.
bool mayHoldSpawnKey(QByteArrayView trimmed)
{
    const QByteArrayView k = keyOf(trimmed).trimmed();
    return k == "StartX" || k == "StartY" || k == "Leader";
}

// A key line, trimmed: "Key: value", the key free of ':' and TAB, the
// value not empty. Key and value come back trimmed.
bool splitKeyLine(const QByteArray& line, QByteArray* key, QByteArray* value)
{
    const QByteArrayView k = keyOf(line);
    if (k.isEmpty())
        return false;
    *key = k.trimmed().toByteArray();
    *value = line.mid(k.size() + 1).trimmed();
    return !key->isEmpty() && !value->isEmpty();
}

int coordinate(const QByteArray& value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    return ok ? v : 0;
}

// The file's lines without their line ends (LF, CR LF or a lone CR), each
// with whether a line end followed it.
struct RawLine
{
    QByteArray bytes;
    bool ended = false;
};

QList<RawLine> splitLines(QByteArrayView data)
{
    QList<RawLine> lines;
    for (const QByteArrayView line : TextLines::split(data)) {
        const qsizetype end = (line.data() - data.data()) + line.size();
        lines.append(RawLine{line.toByteArray(), end < data.size()});
    }
    return lines;
}

enum class Coordinate { None, X, Y };

// The one test of the line that holds a coordinate, shared by the scan and
// the rewrite: a key line (trimmed) of the key StartX or StartY, exact letter
// case, blanks allowed before the colon, a value after it.
Coordinate coordinateLine(const QByteArray& trimmed, QByteArray* value)
{
    if (trimmed.startsWith('#') || trimmed.startsWith("//"))
        return Coordinate::None;
    QByteArray key;
    QByteArray v;
    if (!splitKeyLine(trimmed, &key, &v))
        return Coordinate::None;
    if (value)
        *value = v;
    if (key == "StartX")
        return Coordinate::X;
    if (key == "StartY")
        return Coordinate::Y;
    return Coordinate::None;
}

} // namespace

int NpcSpawnCatalog::readMobLevel(const QString& path, QString* name)
{
    QString n;
    int level = 0;
    if (!MobRecord::readHeader(path, &n, &level))
        return -1;
    if (name)
        *name = n;
    return level;
}

namespace {

ReadAhead<NpcSpawnCatalog>& spawnScanAhead()
{
    static ReadAhead<NpcSpawnCatalog> ahead;
    return ahead;
}

} // namespace

void NpcSpawnCatalog::scanAhead(const QString& folder)
{
    spawnScanAhead().start(folder, [folder] {
        NpcSpawnCatalog catalog;
        catalog.scanNow(folder);
        return catalog;
    });
}

void NpcSpawnCatalog::dropScanAhead()
{
    spawnScanAhead().discard();
}

void NpcSpawnCatalog::scan(const QString& folder)
{
    if (std::optional<NpcSpawnCatalog> ahead = spawnScanAhead().take(folder)) {
        *this = *ahead;
        return;
    }
    scanNow(folder);
}

void NpcSpawnCatalog::scanNow(const QString& folder)
{
    spawns.clear();
    lastError.clear();
    gameServerPath = folder;

    const QDir dir(folder);
    const QString generPath = dir.filePath(QStringLiteral("NPCGener.txt"));
    const QString mobDir = dir.filePath(QStringLiteral("npc"));
    QByteArray data;
    if (!SafeFile::read(generPath, &data)) {
        lastError = QStringLiteral("NPCGener.txt não encontrado: %1").arg(generPath);
        return;
    }

    struct MobHead
    {
        int level = -1;
        QString name;
    };
    QHash<QString, MobHead> heads; // each leader's file is read once per scan
    // Through the folder's descriptor: thousands of leaders each cost a stat
    // and a read relative to it, not a path resolved several times over.
    const int npcFd = ::open(QFile::encodeName(mobDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    int generator = -1;
    QString leader;
    int x = -1;
    int y = -1;
    auto close = [&] {
        if (leader.isEmpty() || x < 0 || y < 0 || generator < 0)
            return;
        // Only a plain name of a regular file inside npc/ is opened, so a
        // Leader can neither reach outside the folder nor block on a FIFO.
        if (!MobRecord::isPlainFileName(leader))
            return;
        auto it = heads.find(leader);
        if (it == heads.end()) {
            MobHead head;
            head.level = readLeaderLevel(npcFd, leader, &head.name);
            it = heads.insert(leader, head);
        }
        if (it->level < kFirstLevel || it->level > kLastLevel)
            return;
        NpcSpawnInfo info;
        info.level = it->level;
        info.startX = x;
        info.startY = y;
        info.leader = leader;
        info.mobName = it->name.isEmpty() ? leader : it->name;
        info.generatorIndex = generator;
        spawns.append(info);
    };

    // A byte-order mark before the first line is no part of it.
    for (const QByteArrayView raw : TextLines::split(TextLines::withoutUtf8Mark(data))) {
        const QByteArrayView trimmed = raw.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!trimmed.startsWith('#') && (generator < 0 || !mayHoldSpawnKey(trimmed)))
            continue;
        const QByteArray line = trimmed.toByteArray();
        if (line.startsWith('#')) {
            close();
            ++generator;
            leader.clear();
            x = -1;
            y = -1;
            continue;
        }
        if (line.startsWith("//") || generator < 0)
            continue;
        QByteArray value;
        switch (coordinateLine(line, &value)) {
        case Coordinate::X:
            x = coordinate(value);
            continue;
        case Coordinate::Y:
            y = coordinate(value);
            continue;
        case Coordinate::None:
            break;
        }
        QByteArray key;
        if (splitKeyLine(line, &key, &value) && key == "Leader")
            leader = QString::fromUtf8(value).trimmed();
    }
    close();
    if (npcFd >= 0)
        ::close(npcFd);
}

QList<NpcSpawnInfo> NpcSpawnCatalog::spawnsForLevel(int level) const
{
    QList<NpcSpawnInfo> out;
    for (const NpcSpawnInfo& s : spawns) {
        if (s.level == level)
            out.append(s);
    }
    return out;
}

QList<NpcSpawnInfo> NpcSpawnCatalog::spawnsForBlock(int block) const
{
    return spawnsForLevel(kFirstLevel + block);
}

QString NpcSpawnCatalog::formatBlockLocation(int block) const
{
    const int level = kFirstLevel + block;
    QStringList parts;
    for (const NpcSpawnInfo& s : spawnsForLevel(level))
        parts.append(QStringLiteral("%1,%2 (%3)").arg(QString::number(s.startX), QString::number(s.startY), s.leader));
    if (parts.isEmpty())
        return QStringLiteral("sem spawn (Level %1)").arg(level);
    return parts.join(QStringLiteral(" · "));
}

bool NpcSpawnCatalog::updateSpawnPosition(int generator, int x, int y, QString* error)
{
    return updateSpawnPosition(generator, std::optional<int>(x), std::optional<int>(y), error);
}

bool NpcSpawnCatalog::updateSpawnPosition(int generator, std::optional<int> x, std::optional<int> y, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (gameServerPath.isEmpty())
        return fail(QStringLiteral("GameServer path nao definido (recarregue os dados)."));
    if (generator < 0)
        return fail(QStringLiteral("Indice de gerador invalido."));

    const QString generPath = QDir(gameServerPath).filePath(QStringLiteral("NPCGener.txt"));
    QByteArray data;
    if (!SafeFile::read(generPath, &data))
        return fail(QStringLiteral("Nao foi possivel ler %1").arg(generPath));

    // Works on the raw bytes: only the two lines are replaced, every other
    // line keeps the bytes it was read with (Latin-1 comments included).
    // The lines replaced are the very lines the scan reads the position
    // from (coordinateLine), in the generator the scan numbers alike.
    QByteArray out;
    out.reserve(data.size() + 32);
    const QByteArrayView body = TextLines::withoutUtf8Mark(data);
    out += data.left(data.size() - body.size());
    int counter = -1;
    bool foundX = false;
    bool foundY = false;
    QString fileLeader;
    for (const RawLine& raw : splitLines(body)) {
        const QByteArray trimmed = raw.bytes.trimmed();
        if (trimmed.startsWith('#'))
            ++counter;
        const Coordinate c = counter == generator ? coordinateLine(trimmed, nullptr) : Coordinate::None;
        if (c == Coordinate::X) {
            foundX = true;
            if (x) {
                out += "StartX: " + QByteArray::number(*x) + '\n';
                continue;
            }
        } else if (c == Coordinate::Y) {
            foundY = true;
            if (y) {
                out += "StartY: " + QByteArray::number(*y) + '\n';
                continue;
            }
        }
        if (counter == generator) {
            QByteArray key;
            QByteArray value;
            if (splitKeyLine(trimmed, &key, &value) && key == "Leader")
                fileLeader = QString::fromUtf8(value).trimmed();
        }
        out += raw.bytes;
        if (raw.ended)
            out += '\n';
    }
    if (!foundX || !foundY)
        return fail(QStringLiteral("Gerador #%1 sem StartX/StartY em NPCGener.txt").arg(generator));

    // The generator number comes from the last scan: when the file has
    // changed since, the number may now name another NPC.
    for (const NpcSpawnInfo& s : spawns) {
        if (s.generatorIndex == generator && s.leader != fileLeader) {
            return fail(QStringLiteral("NPCGener.txt mudou desde a ultima leitura: o gerador #%1 agora tem Leader "
                                       "\"%2\", nao \"%3\". Recarregue os dados antes de mover o NPC.")
                            .arg(QString::number(generator), fileLeader, s.leader));
        }
    }

    const ApplyResult result = ApplyPipeline::writeWithBackup(generPath, out);
    if (!result.ok) {
        const QString head = QStringLiteral("Nao foi possivel gravar %1").arg(generPath);
        return fail(result.message.startsWith(head) ? result.message : head + QLatin1Char('\n') + result.message);
    }
    scan(gameServerPath);
    return true;
}
