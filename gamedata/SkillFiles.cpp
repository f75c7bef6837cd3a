/*
 * Turns skill lists into three file formats and reads two of them back. loadCsv parses the table
 * line by line, then attaches the texts of the descriptions file in the same folder by skill id,
 * counting on the way what could not be kept. Saving builds complete byte arrays in memory before
 * SafeFile::write gets them, table first and descriptions second. The binary export goes the same
 * way but is write-only here. No state is held between calls, so the caller has to hand the
 * unmatched description lines from the load report back when saving.
 */
#include "SkillFiles.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

#include "ClientTableCipher.h"
#include "SafeFile.h"
#include "SkillText.h"

namespace {

// Written into columns 13 and 14 of every saved row, whatever the loaded row held there;
// parseCsvLine counts the rows' differing values.
const char kFixedColumn[] = "10.0.0.10.0.0.0.0";
// The leading '#' makes loadDescriptions skip this line, so a saved header is not read back as a
// description.
const char kDescriptionsHeader[] = "# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n";

// For numbers whose failure is not reported: the shared last field of a 23-field line and the id
// of a description line.
int toInt(const QString& text)
{
    // QString::toInt in base 10: 0 for text that is not a number or does not fit.
    return text.toInt(nullptr, 10);
}

// The same, counting in *report a non-empty text that read as 0 without
// being a number.
int readNumber(const QString& text, SkillLoadReport* report)
{
    // The flag tells a real "0" from a failure, since both give 0. "abc" and "99999999999" are
    // counted in the report; an empty field is not and simply reads as 0.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok && report && !text.trimmed().isEmpty())
        ++report->zeroedValues;
    return ok ? value : 0;
}

// A relative path is resolved against the current directory, so a bare file name also yields a
// usable folder.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Stores the value low byte first on any host. The bounds check vanishes in builds without
// assertions, so callers must pass offsets with four bytes left in the buffer.
void putInt32(QByteArray* buffer, int offset, int value)
{
    Q_ASSERT(offset >= 0 && offset + 4 <= buffer->size());
    qToLittleEndian<qint32>(value, buffer->data() + offset);
}

} // namespace

QString SkillFiles::descriptionsPathFor(const QString& csvPath)
{
    return folderOf(csvPath) + QStringLiteral("/skill_descriptions.txt");
}

QString SkillFiles::defaultExportPathFor(const QString& csvPath)
{
    return folderOf(csvPath) + QStringLiteral("/SkillData.bin");
}

// Writes *entry only on success, so a rejected line leaves it untouched. Counts are added to
// *report, which lets one report collect a whole file; it may be null.
bool SkillFiles::parseCsvLine(const QString& line, SkillEntry* entry, SkillLoadReport* report)
{
    // Empty fields must be kept: dropping them would shift every later value into the wrong
    // column.
    const QStringList f = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (f.size() < kMinCsvFields) {
        if (report)
            ++report->skippedLines;
        return false;
    }

    const auto n = [&](int i) { return readNumber(f.at(i), report); };
    SkillEntry e;
    e.id = n(0);
    e.skillPoint = n(1);
    e.target = n(2);
    e.mana = n(3);
    e.delay = n(4);
    e.range = n(5);
    e.instanceType = n(6);
    e.instanceValue = n(7);
    e.tickType = n(8);
    e.tickValue = n(9);
    e.affectId = n(10);
    e.affectValue = n(11);
    e.duration = n(12);
    // Fields 13 and 14 are fixed texts the writer puts back; not read.
    e.instanceElement = n(15);
    e.tickElement = n(16);
    e.aggressive = n(17);
    e.maxTarget = n(18);
    e.partyCheck = n(19);
    e.affectResist = n(20);
    e.passive = n(21);
    // With exactly 23 fields the last one is both forceDamage and the name.
    if (f.size() == kMinCsvFields)
        e.forceDamage = toInt(f.at(22));
    else
        e.forceDamage = n(22);
    // The name is whatever comes last, not a fixed column. A 23-field line ending in "Fire" gives
    // forceDamage 0 and name "Fire"; csvBytes then writes it with 24 fields.
    e.name = f.last().trimmed();
    if (report) {
        for (int i : {13, 14}) {
            if (f.at(i).trimmed() != QLatin1String(kFixedColumn))
                ++report->replacedFixedColumns;
        }
        // Counts filled fields between forceDamage and the name, which are not stored. With 25
        // fields only index 23 is looked at, as 24 is the name; with 23 or 24 fields the loop does
        // not run.
        for (qsizetype i = kMinCsvFields; i + 1 < f.size(); ++i) {
            if (!f.at(i).trimmed().isEmpty())
                ++report->extraFields;
        }
    }
    *entry = e;
    return true;
}

// Returns false only when the table itself cannot be read, and then *skills and *report stay as
// they were. Trouble with the descriptions still returns true and is told through *descriptions
// and *descriptionsError.
bool SkillFiles::loadCsv(const QString& path, QList<SkillEntry>* skills, QString* error,
                         DescriptionsRead* descriptions, QString* descriptionsError, SkillLoadReport* report)
{
    // SafeFile::read refuses FIFOs and devices instead of waiting on them.
    QByteArray data;
    if (!SafeFile::read(path, &data, error))
        return false;

    SkillLoadReport counted;
    QList<SkillEntry> loaded;
    const QList<QByteArray> lines = SkillText::splitLines(data);
    for (const QByteArray& bytes : lines) {
        const QString line = SkillText::decodeLine(bytes).trimmed();
        // Blank and '#' lines are passed over without being counted, and csvBytes does not write
        // them back.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        SkillEntry entry;
        if (parseCsvLine(line, &entry, &counted))
            loaded.append(entry);
    }
    *skills = loaded;

    // A missing or unreadable descriptions file leaves the descriptions empty;
    // the caller learns which of the two it was.
    const QString descriptionsPath = descriptionsPathFor(path);
    DescriptionsRead state = DescriptionsRead::Loaded;
    QString why;
    if (!QFileInfo::exists(descriptionsPath))
        state = DescriptionsRead::Missing;
    else if (!loadDescriptions(descriptionsPath, skills, &why, &counted))
        state = DescriptionsRead::Failed;
    if (descriptions)
        *descriptions = state;
    if (descriptionsError)
        *descriptionsError = why;
    if (report)
        *report = counted;
    return true;
}

// Needs the skills already loaded, because their ids decide which lines match. When the read
// fails, neither the skills nor the report are changed.
bool SkillFiles::loadDescriptions(const QString& path, QList<SkillEntry>* skills, QString* error,
                                  SkillLoadReport* report)
{
    QByteArray data;
    if (!SafeFile::read(path, &data, error))
        return false;

    struct Line
    {
        int key;
        QString text;
        QByteArray raw;
    };
    QList<Line> read;
    int unreadable = 0;
    const QList<QByteArray> lines = SkillText::splitLines(data);
    for (QByteArray bytes : lines) {
        // Done before the raw bytes are stored, so an unmatched line goes back with a plain '\n'
        // ending.
        bytes.replace('\r', QByteArray());
        const QString line = SkillText::decodeLine(bytes);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const int bar = line.indexOf(QLatin1Char('|'));
        // Rejects a line without a bar (-1) and one with nothing before it (0). Only the first bar
        // separates, so "12|a|b" gives skill 12 the text "a|b".
        if (bar <= 0) {
            ++unreadable;
            continue;
        }
        QString text = line.mid(bar + 1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        read.append(Line{toInt(line.left(bar).trimmed()), text, bytes});
    }

    QSet<int> ids;
    for (const SkillEntry& skill : *skills)
        ids.insert(skill.id);
    // The last line of an id gives its text; lines of ids no skill has are
    // kept as they were read.
    QMap<int, QString> texts;
    QList<QByteArray> unmatched;
    int superseded = 0;
    for (const Line& l : read) {
        if (!ids.contains(l.key)) {
            unmatched.append(l.raw);
            continue;
        }
        // Counts each text that a later line replaces: three lines for one id add 2.
        if (texts.contains(l.key))
            ++superseded;
        texts.insert(l.key, l.text);
    }

    // Skills sharing an id all receive the same text; a skill without a line keeps the description
    // it had.
    for (SkillEntry& skill : *skills) {
        const auto it = texts.constFind(skill.id);
        if (it != texts.constEnd())
            skill.description = it.value();
    }
    if (report) {
        report->lostDescriptions += unreadable + superseded;
        report->unmatchedDescriptions = unmatched;
    }
    return true;
}

// The column order must mirror the indexes in parseCsvLine: 13 numbers, the two fixed texts, 8
// numbers, then the name, which has to stay last because the parser takes the last field.
QByteArray SkillFiles::csvBytes(const QList<SkillEntry>& skills)
{
    QString out;
    const QString fixed = QString::fromLatin1(kFixedColumn);
    for (const SkillEntry& s : skills) {
        const int head[] = {s.id,           s.skillPoint, s.target,   s.mana,        s.delay,
                            s.range,        s.instanceType, s.instanceValue, s.tickType, s.tickValue,
                            s.affectId,     s.affectValue, s.duration};
        const int tail[] = {s.instanceElement, s.tickElement,  s.aggressive, s.maxTarget,
                            s.partyCheck,      s.affectResist, s.passive,    s.forceDamage};
        QStringList fields;
        for (int v : head)
            fields << QString::number(v);
        fields << fixed << fixed;
        for (int v : tail)
            fields << QString::number(v);
        fields << s.name;
        out += fields.join(QLatin1Char(','));
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

QByteArray SkillFiles::descriptionsBytes(const QList<SkillEntry>& skills, const QList<QByteArray>& unmatched)
{
    QByteArray out(kDescriptionsHeader);
    // Before the skills' own lines: where a skill now has one of these ids,
    // its own text (read last) wins.
    for (const QByteArray& line : unmatched) {
        out += line;
        out += '\n';
    }
    for (const SkillEntry& s : skills) {
        // A description of nothing but white space gets no line, so it comes back empty on the
        // next load.
        if (s.description.trimmed().isEmpty())
            continue;
        QString text = s.description;
        // The format holds one description per line, so line breaks are stored as a backslash and
        // an n; loadDescriptions turns them back.
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        out += QString::number(s.id).toUtf8();
        out += '|';
        out += text.toUtf8();
        out += '\n';
    }
    return out;
}

// The two writes are separate: when the second fails, the new table is already in place.
// *tableSaved lets the caller tell that case from a failure where the table was not written.
bool SkillFiles::saveCsv(const QString& path, const QList<SkillEntry>& skills, QString* error, bool* tableSaved,
                         const QList<QByteArray>& unmatchedDescriptions)
{
    if (tableSaved)
        *tableSaved = false;
    if (!saveTable(path, skills, error))
        return false;
    if (tableSaved)
        *tableSaved = true;
    return saveDescriptions(descriptionsPathFor(path), skills, error, unmatchedDescriptions);
}

bool SkillFiles::saveTable(const QString& path, const QList<SkillEntry>& skills, QString* error)
{
    return SafeFile::write(path, csvBytes(skills), error);
}

bool SkillFiles::saveDescriptions(const QString& path, const QList<SkillEntry>& skills, QString* error,
                                  const QList<QByteArray>& unmatchedDescriptions)
{
    return SafeFile::write(path, descriptionsBytes(skills, unmatchedDescriptions), error);
}

// Each skill's place follows from its id, not its position in the list, and ids without a skill
// stay zero before the cipher step. kBinSize must cover kRecordCount * kRecordSize bytes, or the
// writes below would leave the buffer.
QByteArray SkillFiles::binImage(const QList<SkillEntry>& skills)
{
    QByteArray buffer(kBinSize, '\0');
    for (const SkillEntry& s : skills) {
        if (s.id < 0 || s.id >= kRecordCount)
            continue;
        // With 104-byte records, id 5 starts at byte 520, its skillPoint fills 520 to 523 and its
        // id is stored at 616.
        const int base = s.id * kRecordSize;
        // A later record with the same id overwrites all 104 bytes of the earlier one.
        std::fill(buffer.begin() + base, buffer.begin() + base + kRecordSize, '\0');
        putInt32(&buffer, base + 0, s.skillPoint);
        putInt32(&buffer, base + 4, s.target);
        putInt32(&buffer, base + 8, s.mana);
        putInt32(&buffer, base + 12, s.delay);
        putInt32(&buffer, base + 16, s.range);
        putInt32(&buffer, base + 20, s.instanceType);
        putInt32(&buffer, base + 24, s.instanceValue);
        putInt32(&buffer, base + 28, s.tickType);
        putInt32(&buffer, base + 32, s.tickValue);
        putInt32(&buffer, base + 36, s.affectId);
        putInt32(&buffer, base + 40, s.affectValue);
        putInt32(&buffer, base + 44, s.duration);
        // 48..63 reserved, zero
        putInt32(&buffer, base + 64, s.instanceElement);
        putInt32(&buffer, base + 68, s.tickElement);
        putInt32(&buffer, base + 72, s.aggressive);
        putInt32(&buffer, base + 76, s.maxTarget);
        putInt32(&buffer, base + 80, s.partyCheck);
        putInt32(&buffer, base + 84, s.affectResist);
        putInt32(&buffer, base + 88, s.passive);
        putInt32(&buffer, base + 92, s.forceDamage);
        putInt32(&buffer, base + 96, s.id);
        // 100..103 reserved, zero
    }
    // Has to come last: it takes the finished image, unused records included, and a field written
    // afterwards would miss it.
    ClientTableCipher::apply(buffer);
    return buffer;
}

// Uses the same range test as binImage, so the result is the number of skills an export leaves
// out. Both conditions must change together.
int SkillFiles::countOutsideTable(const QList<SkillEntry>& skills)
{
    int outside = 0;
    for (const SkillEntry& s : skills) {
        if (s.id < 0 || s.id >= kRecordCount)
            ++outside;
    }
    return outside;
}

// Success means the file was written, not that every skill is in it; countOutsideTable gives the
// number left out.
bool SkillFiles::exportBin(const QString& path, const QList<SkillEntry>& skills, QString* error)
{
    return SafeFile::write(path, binImage(skills), error);
}
