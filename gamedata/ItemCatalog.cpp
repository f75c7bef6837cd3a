#include "ItemCatalog.h"

#include <QStringDecoder>
#include <QStringView>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <future>
#include <vector>

#include "DecimalText.h"
#include "ItemCatalogCache.h"
#include "ItemCatalogFiles.h"
#include "ItemEquipPosLabel.h"
#include "SafeFile.h"
#include "TextLines.h"
#include "WorkerHeap.h"

namespace {

constexpr int kMaxEffects = 12;
constexpr int kMinTokens = 9;
constexpr int kFirstEffectToken = 9;
// Bytes of the item list per part parsed on a thread of its own.
constexpr qsizetype kBytesPerParallelRun = 512 * 1024;
// Parts at most: the list is read at start-up beside the other reads ahead,
// and more threads than this only take the processors from those and from
// the main thread.
constexpr int kMaxParallelRuns = 8;
// Heap a parsed part takes per byte of the list, about.
constexpr size_t kHeapPerByte = 8;

int toInt32(QStringView text)
{
    return DecimalText::toInt(text);
}

int toInt16(QStringView text)
{
    int v = 0;
    if (DecimalText::readPlain(text, &v))
        return (v >= -32768 && v <= 32767) ? v : 0;
    bool ok = false;
    const short r = text.toShort(&ok, 10);
    return ok ? r : 0;
}

} // namespace

QString ItemCatalog::failureText() const
{
    if (!lastError.isEmpty() || listWithoutItems.isEmpty())
        return lastError;
    return QStringLiteral("Nenhum item em %1").arg(listWithoutItems);
}

bool ItemCatalog::load(const QString& csvPath, const QString& headerPath)
{
    // A parse started ahead is waited for before the files are looked at,
    // so it is compared with the files as they are now: by their stats when
    // those tell for certain that nothing was written since the parse read
    // them, by their bytes otherwise.
    ItemCatalogCache::settle();
    std::optional<ItemCatalogCache::Entry> parsed = ItemCatalogCache::findUnchanged(csvPath, headerPath);
    if (!parsed) {
        const ItemCatalogFiles files = ItemCatalogFiles::read(csvPath, headerPath);
        parsed = ItemCatalogCache::find(files);
        if (!parsed) {
            parsed = ItemCatalogCache::parse(files);
            ItemCatalogCache::store(*parsed);
        } else if (files.stamped && !parsed->files.stamped) {
            // The same bytes, now with stats to know them by next time.
            parsed->files = files;
            ItemCatalogCache::store(*parsed);
        }
    }
    items = parsed->items;
    registry = parsed->registry;
    idTable = parsed->firstById;
    idTableCount = items.size();
    lastError = parsed->lastError;
    listWithoutItems = parsed->listWithoutItems;
    itemIndex.clear();
    return parsed->ok;
}

void ItemCatalog::prefetch(const QString& csvPath, const QString& headerPath)
{
    ItemCatalogCache::prefetch(csvPath, headerPath);
}

bool ItemCatalog::parseFiles(const ItemCatalogFiles& files)
{
    items.clear();
    lastError.clear();
    listWithoutItems.clear();
    itemIndex.clear();
    idTable.clear();
    idTableCount = 0;

    if (!files.headerRead || !registry.loadFromHeaderData(files.header)) {
        registry = EffectRegistry();
        lastError = QStringLiteral("Não foi possível ler: %1").arg(files.headerPath);
        return false;
    }
    if (!files.csvRead) {
        lastError = QStringLiteral("Não foi possível ler: %1").arg(files.csvPath);
        return false;
    }

    nameLookup.clear();
    spellings.clear();
    loadSpellings.clear();
    for (auto it = registry.byName.constBegin(); it != registry.byName.constEnd(); ++it)
        nameLookup.insert(it.key(), it.value());

    auto parseLines = [](ItemCatalog* into, QStringView text) {
        for (const QStringView raw : TextLines::split(text)) {
            const QStringView line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            into->parseLine(line);
        }
    };
    // UTF-8 bytes are decoded a few thousand lines at a time, each piece cut
    // just after a line feed, into one buffer used again and again: a piece
    // decodes as it does within the whole, and the whole list is never held
    // decoded.
    auto parseUtf8 = [parseLines](ItemCatalog* into, QByteArrayView bytes, QStringDecoder* decoder) {
        constexpr qsizetype kPiece = 64 * 1024;
        // About one item per line: the list grows once, not step by step.
        into->items.reserve(into->items.size() + qsizetype(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        QString buffer;
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype feed = at + kPiece < bytes.size() ? bytes.indexOf('\n', at + kPiece) : -1;
            const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
            const QByteArrayView piece = bytes.sliced(at, end - at);
            buffer.resize(decoder->requiredSpace(piece.size()));
            const QChar* const decodedEnd = decoder->appendToBuffer(buffer.data(), piece);
            parseLines(into, QStringView(buffer.constData(), decodedEnd - buffer.constData()));
            at = end;
        }
    };
    // A long UTF-8 list is cut, just after a line feed, into parts decoded
    // and parsed side by side, each into a catalogue of its own, and the
    // parts joined in file order. A line feed byte is never inside a UTF-8
    // sequence, so each part decodes as it does within the whole file. LF,
    // CR LF and a lone CR all end a line.
    const QByteArray& csv = files.csv;
    const qsizetype parts = TextLines::hasWideByteOrderMark(csv)
                                ? 1
                                : qBound(qsizetype(1), csv.size() / kBytesPerParallelRun,
                                         qsizetype(qBound(1, QThread::idealThreadCount(), kMaxParallelRuns)));
    if (parts <= 1 && TextLines::hasWideByteOrderMark(csv)) {
        const QString text = TextLines::decode(csv);
        parseLines(this, QStringView(text));
    } else if (parts <= 1) {
        QStringDecoder decoder(QStringConverter::Utf8);
        parseUtf8(this, QByteArrayView(csv), &decoder);
    } else {
        std::vector<qsizetype> bounds {0};
        for (qsizetype p = 1; p < parts; ++p) {
            const qsizetype cut = csv.indexOf('\n', qMax(bounds.back(), csv.size() * p / parts));
            bounds.push_back(cut < 0 ? csv.size() : cut + 1);
        }
        bounds.push_back(csv.size());
        std::vector<ItemCatalog> runs(size_t(parts - 1));
        std::vector<std::future<void>> pending;
        for (qsizetype p = 1; p < parts; ++p) {
            ItemCatalog& run = runs[size_t(p - 1)];
            run.registry = registry;
            run.nameLookup = nameLookup;
            const QByteArrayView bytes = QByteArrayView(csv).sliced(bounds[size_t(p)], bounds[size_t(p + 1)] - bounds[size_t(p)]);
            pending.push_back(std::async(std::launch::async, [&run, bytes, parseUtf8] {
                // The items of a part take several times its bytes, in small
                // pieces: room for them first (see WorkerHeap).
                WorkerHeap::reserve(size_t(bytes.size()) * kHeapPerByte);
                // A byte order mark past the start of the file is a character.
                QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
                parseUtf8(&run, bytes, &decoder);
            }));
        }
        {
            WorkerHeap::reserve(size_t(bounds[1]) * kHeapPerByte);
            QStringDecoder decoder(QStringConverter::Utf8);
            parseUtf8(this, QByteArrayView(csv).first(bounds[1]), &decoder);
        }
        qsizetype total = items.size();
        for (size_t p = 0; p < pending.size(); ++p) {
            pending[p].get();
            total += runs[p].items.size();
        }
        items.reserve(total);
        for (ItemCatalog& run : runs)
            items.append(std::move(run.items));
    }

    nameLookup.clear();
    spellings.clear();
    loadSpellings.clear();
    // The id table comes with the parse; the text index is built by the
    // first search, so a catalogue nobody searches costs nothing more.
    lookupTable();
    if (items.isEmpty()) {
        // A readable list without a single usable line is a failure too,
        // with no error text of its own; failureText() says what it was.
        listWithoutItems = files.csvPath;
        return false;
    }
    return true;
}

bool ItemCatalog::parseLine(const QString& line)
{
    return parseLine(QStringView(line));
}

bool ItemCatalog::parseLine(QStringView line)
{
    // Commas and blanks both separate tokens, and runs of them count as one.
    QVarLengthArray<QStringView, 48> tokens;
    qsizetype begin = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool separator = i == line.size() || line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char(',');
        if (separator) {
            if (begin >= 0)
                tokens.append(line.mid(begin, i - begin));
            begin = -1;
        } else if (begin < 0) {
            begin = i;
        }
    }
    if (tokens.size() < kMinTokens)
        return false;

    bool idOk = false;
    const int id = DecimalText::toInt(tokens.at(0), &idOk);
    if (!idOk || id <= 0)
        return false;

    GameItem item;
    item.id = static_cast<int>(id);
    item.name = tokens.at(1).toString();

    // "mesh.variant" and "level.str.int.dex.con": parts split at '.', empty parts kept.
    const QStringView meshToken = tokens.at(2);
    const qsizetype meshDot = meshToken.indexOf(QLatin1Char('.'));
    item.mesh = toInt16(meshDot < 0 ? meshToken : meshToken.left(meshDot));
    if (meshDot >= 0) {
        const QStringView rest = meshToken.mid(meshDot + 1);
        const qsizetype nextDot = rest.indexOf(QLatin1Char('.'));
        item.meshSub = toInt32(nextDot < 0 ? rest : rest.left(nextDot));
    }

    QStringView score = tokens.at(3);
    for (int i = 0; i < 5; ++i) {
        const qsizetype dot = score.indexOf(QLatin1Char('.'));
        item.score[i] = toInt16(dot < 0 ? score : score.left(dot));
        if (dot < 0)
            break;
        score = score.mid(dot + 1);
    }

    item.unique = toInt32(tokens.at(4));
    item.price = toInt32(tokens.at(5));
    item.pos = toInt32(tokens.at(6));

    const qsizetype pairCount = (tokens.size() - kFirstEffectToken) / 2;
    if (pairCount > 0)
        item.effects.reserve(int(qMin<qsizetype>(pairCount, kMaxEffects)));
    for (qsizetype t = kFirstEffectToken; t + 1 < tokens.size() && item.effects.size() < kMaxEffects; t += 2) {
        const QStringView name = tokens.at(t);
        ItemEffectSlot slot;
        if (!nameLookup.isEmpty()) {
            const EffectSpelling& known = spellingWhileLoading(name);
            if (known.index < 0)
                continue;
            slot.index = known.index;
            slot.name = known.shared;
        } else {
            slot.index = effectIndex(name);
            if (slot.index < 0)
                continue;
            slot.name = sharedSpelling(name);
        }
        slot.value = toInt32(tokens.at(t + 1));
        item.effects.append(slot);
    }

    items.append(std::move(item));
    return true;
}

QString ItemCatalog::sharedSpelling(QStringView name)
{
    // Most items spell the same few names; let them share one string.
    const QString probe = QString::fromRawData(name.data(), name.size());
    const auto it = spellings.constFind(probe);
    if (it != spellings.constEnd())
        return it.value();
    const QString owned = name.toString();
    spellings.insert(owned, owned);
    return owned;
}

const ItemCatalog::EffectSpelling& ItemCatalog::spellingWhileLoading(QStringView name)
{
    const QString probe = QString::fromRawData(name.data(), name.size());
    auto it = loadSpellings.constFind(probe);
    if (it == loadSpellings.constEnd()) {
        EffectSpelling known;
        known.index = effectIndex(name);
        known.shared = name.toString();
        it = loadSpellings.insert(known.shared, known);
    }
    return it.value();
}

int ItemCatalog::effectIndex(QStringView name) const
{
    // The registry keys are upper-case names without blanks, so a token that
    // matches one exactly needs no case folding; any other goes the long way.
    const QString probe = QString::fromRawData(name.data(), name.size());
    const auto it = nameLookup.constFind(probe);
    if (it != nameLookup.constEnd())
        return it.value();
    return registry.indexForName(probe);
}

const ItemCatalogIndex& ItemCatalog::lookup() const
{
    // Built on first use after a load (which clears it), and again when
    // items were added or removed since (parseLine, or code that fills items
    // itself).
    if (itemIndex.itemCount() != items.size())
        itemIndex.rebuild(items);
    return itemIndex;
}

const QHash<int, int>& ItemCatalog::lookupTable() const
{
    if (idTableCount != items.size()) {
        idTable.clear();
        idTable.reserve(items.size());
        // The first item of an id wins, as in the file: from the last item
        // back, each one takes its id over from any later one.
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            idTable.insert(items.at(i).id, int(i));
        idTableCount = items.size();
    }
    return idTable;
}

const GameItem* ItemCatalog::findById(int id) const
{
    const QHash<int, int>& table = lookupTable();
    const auto it = table.constFind(id);
    return it != table.constEnd() ? &items.at(it.value()) : nullptr;
}

QString ItemCatalog::itemLabel(int id) const
{
    if (id <= 0)
        return QString();
    if (const GameItem* item = findById(id))
        return QStringLiteral("[%1] %2").arg(QString::number(id), item->name);
    return QStringLiteral("[%1] ?").arg(id);
}

QList<const GameItem*> ItemCatalog::searchItems(const QString& text, int limit) const
{
    QList<const GameItem*> hits;
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || limit <= 0)
        return hits;
    const QList<int> found = lookup().find(needle, limit);
    hits.reserve(found.size());
    for (const int i : found)
        hits.append(&items.at(i));
    return hits;
}

QString ItemCatalog::describeEquipPos(int pos)
{
    return itemEquipPosLabel(pos);
}
