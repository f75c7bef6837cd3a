/*
 * Converts item entries to and from comma-separated text, and to a fixed-size binary table. A load
 * passes from SafeFile::read to parseCsv, which chooses the decoding and hands each line to
 * parseCsvLine; readInt and readParts fill the entry there and count in the report what cannot be
 * kept. A save or export builds the complete bytes in memory before SafeFile::write gets them. The
 * text form keeps whole 32-bit numbers, while the binary one narrows every number but the price to
 * 16 bits and shortens long names.
 */
#include "ItemFiles.h"

#include <QFileInfo>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include "ClientTableCipher.h"
#include "DecimalText.h"
#include "SafeFile.h"
#include "SkillText.h"
#include "TextLines.h"

namespace {

// Pair k sits in fields 9 + 2k and 10 + 2k, so the twelfth pair ends in field 32, the last of the
// 33 columns.
constexpr int kFirstEffectField = 9;

// Record layout of ItemList.bin.
constexpr int kOffMesh = 64;
// Bytes 68 and 69, between this field and the level, are not written and stay zero before
// scrambling.
constexpr int kOffMeshVariant = 66;
constexpr int kOffLevel = 70;
constexpr int kOffStrength = 72;
constexpr int kOffIntelligence = 74;
constexpr int kOffDexterity = 76;
constexpr int kOffConstitution = 78;
// Twelve pairs of two 16-bit values take 48 bytes and end at 128, where the price starts.
constexpr int kOffEffects = 80;
constexpr int kOffPrice = 128;
constexpr int kOffUnique = 132;
constexpr int kOffPos = 134;
constexpr int kOffVisualEffect = 136;
constexpr int kOffRarity = 138;

// A base-10 32-bit integer with optional sign; white space around it is
// ignored. Anything else reads as 0, and non-empty text is counted as lost.
int readInt(QStringView field, ItemLoadReport* report)
{
    const QStringView text = field.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int v = DecimalText::toInt(text, &ok);
    if (ok)
        return v;
    if (report)
        ++report->zeroedValues;
    return 0;
}

// One more in *counter when the field holds something that will be lost.
void countLost(QStringView field, ItemLoadReport* report, int ItemLoadReport::*counter)
{
    // The member pointer lets one helper serve the counters for extra parts, extra fields and
    // unpaired indexes.
    if (report && !field.trimmed().isEmpty())
        ++(report->*counter);
}

// Splits a field at '.', keeping empty parts, into the targets; a part the
// split does not yield leaves its target 0, parts beyond them are dropped.
void readParts(QStringView field, int* const* targets, int count, ItemLoadReport* report)
{
    qsizetype start = 0;
    // The score field "5.10..7" sets level 5, strength 10, intelligence 0 and dexterity 7, and
    // leaves constitution alone. A field without a dot is a single part.
    for (int k = 0;; ++k) {
        const qsizetype dot = field.indexOf(QLatin1Char('.'), start);
        const QStringView part = field.sliced(start, (dot < 0 ? field.size() : dot) - start);
        if (k < count)
            *targets[k] = readInt(part, report);
        else
            countLost(part, report, &ItemLoadReport::extraParts);
        if (dot < 0)
            break;
        start = dot + 1;
    }
}

void put16(char* record, int offset, int value)
{
    // The assertion only acts in debug builds; the test after it keeps a bad offset from writing
    // past the record in release builds.
    Q_ASSERT(offset >= 0 && offset + 2 <= ItemFiles::kRecordSize);
    if (offset < 0 || offset + 2 > ItemFiles::kRecordSize)
        return;
    // The low 16 bits: values outside the signed 16-bit range wrap.
    qToLittleEndian<quint16>(static_cast<quint16>(static_cast<quint32>(value) & 0xFFFFu), record + offset);
}

void put32(char* record, int offset, int value)
{
    Q_ASSERT(offset >= 0 && offset + 4 <= ItemFiles::kRecordSize);
    if (offset < 0 || offset + 4 > ItemFiles::kRecordSize)
        return;
    qToLittleEndian<qint32>(value, record + offset);
}

// The name as Latin-1, at most 63 bytes; a character outside Latin-1 (a
// surrogate pair counting as one character) becomes '?'.
void putName(char* record, const QString& name)
{
    // No terminator is written: binImage hands over a zeroed record, and the 63-byte limit leaves
    // byte 63 at zero in front of the mesh at 64.
    const QChar* p = name.constData();
    const qsizetype len = name.size();
    int n = 0;
    for (qsizetype i = 0; i < len && n < ItemFiles::kNameBytes; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < len && QChar::isLowSurrogate(p[i + 1].unicode())) {
            ++i;
            record[n++] = '?';
            continue;
        }
        record[n++] = c <= 0xFF ? static_cast<char>(c) : '?';
    }
}

void appendNumber(QByteArray* out, int value)
{
    // The longest result, "-2147483648", has 11 characters. Digits come out lowest first, so the
    // buffer is filled from its end.
    char buf[16];
    char* end = buf + sizeof(buf);
    char* p = end;
    // Through unsigned arithmetic, so the most negative value is written whole.
    quint32 magnitude = value < 0 ? 0u - static_cast<quint32>(value) : static_cast<quint32>(value);
    // The test comes last so that 0 still gives one digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    out->append(p, end - p);
}

} // namespace

QString ItemFiles::defaultExportPathFor(const QString& csvPath)
{
    return QFileInfo(csvPath).absolutePath() + QStringLiteral("/ItemList.bin");
}

bool ItemFiles::parseCsvLine(QStringView line, ItemEntry* entry, ItemLoadReport* report)
{
    // The fields are views into line, so nothing is copied while splitting, and a full line of 33
    // columns fits without a heap allocation. A comma at the end yields one more, empty field.
    QVarLengthArray<QStringView, 40> f;
    qsizetype start = 0;
    for (;;) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), start);
        f.append(line.sliced(start, (comma < 0 ? line.size() : comma) - start));
        if (comma < 0)
            break;
        start = comma + 1;
    }
    if (f.size() < kMinCsvFields) {
        if (report)
            ++report->skippedLines;
        return false;
    }

    // Filled apart and copied out at the end, so a refused line leaves *entry untouched.
    ItemEntry e;
    e.id = readInt(f.at(0), report);
    e.name = f.at(1).trimmed().toString();
    int* const mesh[] = {&e.mesh, &e.meshVariant};
    readParts(f.at(2), mesh, 2, report);
    int* const score[] = {&e.level, &e.strength, &e.intelligence, &e.dexterity, &e.constitution};
    readParts(f.at(3), score, 5, report);
    e.unique = readInt(f.at(4), report);
    e.price = readInt(f.at(5), report);
    e.pos = readInt(f.at(6), report);
    e.visualEffect = readInt(f.at(7), report);
    e.rarity = readInt(f.at(8), report);

    const qsizetype count = f.size();
    for (int k = 0; k < ItemEntry::kEffectCount; ++k) {
        const qsizetype indexField = kFirstEffectField + 2 * k;
        // With 12 fields, pair 0 uses fields 9 and 10, and pair 1 finds its index in field 11 but
        // no field 12. Reading stops there; an index of "5" is counted as lost, one of "0" is not.
        if (indexField + 1 >= count) {
            // An index without a value after it is not read.
            // One that reads as 0 marks no effect, which the save writes too.
            int lone = 0;
            if (indexField < count && !(DecimalText::readPlain(f.at(indexField).trimmed(), &lone) && lone == 0))
                countLost(f.at(indexField), report, &ItemLoadReport::unpairedIndexes);
            break;
        }
        e.effects[k].index = readInt(f.at(indexField), report);
        e.effects[k].value = readInt(f.at(indexField + 1), report);
    }
    for (qsizetype i = kCsvColumns; i < count; ++i)
        countLost(f.at(i), report, &ItemLoadReport::extraFields);

    *entry = e;
    return true;
}

QList<ItemEntry> ItemFiles::parseCsv(const QByteArray& data, ItemLoadReport* report)
{
    QList<ItemEntry> items;
    // Both decoding routes end here. The view has to live only for the call, because the entry
    // keeps its own copy of the name. Comment lines are dropped without being counted.
    const auto take = [&](QStringView raw) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            return;
        ItemEntry entry;
        if (parseCsvLine(line, &entry, report))
            items.append(entry);
    };

    // UTF-16 and UTF-32 text must be decoded before it is split, as a line end there is wider than
    // one byte. Other data is split as bytes first, so that each line can be decoded on its own.
    if (TextLines::hasWideByteOrderMark(data)) {
        const QString text = TextLines::decode(data);
        for (const QStringView line : TextLines::split(QStringView(text)))
            take(line);
        return items;
    }
    const QList<QByteArrayView> lines = TextLines::split(TextLines::withoutUtf8Mark(data));
    items.reserve(lines.size());
    for (const QByteArrayView bytes : lines)
        take(SkillText::decodeLine(bytes.toByteArray()));
    return items;
}

bool ItemFiles::loadCsv(const QString& path, QList<ItemEntry>* items, ItemLoadReport* report, QString* error)
{
    QByteArray data;
    if (!SafeFile::read(path, &data, error))
        return false;
    // Counting starts from zero in a local, so the caller's report is replaced, not added to.
    ItemLoadReport counted;
    *items = parseCsv(data, &counted);
    if (report)
        *report = counted;
    return true;
}

QByteArray ItemFiles::csvBytes(const QList<ItemEntry>& items)
{
    QByteArray out;
    // Only an estimate per line to save reallocations; longer lines still fit.
    out.reserve(items.size() * 140);
    for (const ItemEntry& e : items) {
        appendNumber(&out, e.id);
        out += ',';
        // The name goes out without quotes or escapes, so it must hold no comma; nameBreaksColumns
        // is the test for that.
        out += e.name.toUtf8();
        out += ',';
        appendNumber(&out, e.mesh);
        out += '.';
        appendNumber(&out, e.meshVariant);
        out += ',';
        appendNumber(&out, e.level);
        out += '.';
        appendNumber(&out, e.strength);
        out += '.';
        appendNumber(&out, e.intelligence);
        out += '.';
        appendNumber(&out, e.dexterity);
        out += '.';
        appendNumber(&out, e.constitution);
        // The order must match fields 4 to 8 in parseCsvLine. It differs from the binary record,
        // where the price comes before unique.
        for (const int v : {e.unique, e.price, e.pos, e.visualEffect, e.rarity}) {
            out += ',';
            appendNumber(&out, v);
        }
        // Unused pairs are written too, so each line has 9 + 24 = 33 columns.
        for (const ItemEntry::Effect& effect : e.effects) {
            out += ',';
            appendNumber(&out, effect.index);
            out += ',';
            appendNumber(&out, effect.value);
        }
        out += '\n';
    }
    return out;
}

bool ItemFiles::saveCsv(const QString& path, const QList<ItemEntry>& items, QString* error)
{
    return SafeFile::write(path, csvBytes(items), error);
}

QByteArray ItemFiles::binImage(const QList<ItemEntry>& items)
{
    // Zero filling gives ids without an item an empty record and covers the bytes no field writes.
    QByteArray buffer(kBinSize, '\0');
    char* const base = buffer.data();
    std::vector<bool> placed(kRecordCount, false);
    for (const ItemEntry& e : items) {
        if (e.id < 0 || e.id >= kRecordCount)
            continue;
        // Id 6499 starts at 909,860 and ends exactly at the buffer's 910,000 bytes.
        char* const r = base + qsizetype(e.id) * kRecordSize;
        // putName does not clear what follows the name: "Axe" over "Sword" would otherwise read
        // "Axerd".
        if (placed[e.id])
            std::fill(r, r + kRecordSize, '\0'); // a later item of the id replaces the record whole
        placed[e.id] = true;
        putName(r, e.name);
        put16(r, kOffMesh, e.mesh);
        put16(r, kOffMeshVariant, e.meshVariant);
        put16(r, kOffLevel, e.level);
        put16(r, kOffStrength, e.strength);
        put16(r, kOffIntelligence, e.intelligence);
        put16(r, kOffDexterity, e.dexterity);
        put16(r, kOffConstitution, e.constitution);
        for (int k = 0; k < ItemEntry::kEffectCount; ++k) {
            put16(r, kOffEffects + 4 * k, e.effects[k].index);
            put16(r, kOffEffects + 4 * k + 2, e.effects[k].value);
        }
        put32(r, kOffPrice, e.price);
        put16(r, kOffUnique, e.unique);
        put16(r, kOffPos, e.pos);
        put16(r, kOffVisualEffect, e.visualEffect);
        put16(r, kOffRarity, e.rarity);
    }
    // This must stay the last step, because a record written after it would go out unscrambled.
    ClientTableCipher::apply(buffer);
    return buffer;
}

int ItemFiles::countOutsideTable(const QList<ItemEntry>& items)
{
    int outside = 0;
    for (const ItemEntry& e : items) {
        // Keep this test equal to the one in binImage, or the count no longer matches the items
        // left out.
        if (e.id < 0 || e.id >= kRecordCount)
            ++outside;
    }
    return outside;
}

bool ItemFiles::exportBin(const QString& path, const QList<ItemEntry>& items, QString* error)
{
    return SafeFile::write(path, binImage(items), error);
}
