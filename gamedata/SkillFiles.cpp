#include "SkillFiles.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

#include "ClientTableCipher.h"
#include "SafeFile.h"
#include "SkillText.h"

namespace {

const char kFixedColumn[] = "10.0.0.10.0.0.0.0";
const char kDescriptionsHeader[] = "# id|descricao (cores: &cRRGGBB) — usado pelo QEL Manager / cliente\n";

int toInt(const QString& text)
{
    // QString::toInt in base 10: 0 for text that is not a number or does not fit.
    return text.toInt(nullptr, 10);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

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

bool SkillFiles::parseCsvLine(const QString& line, SkillEntry* entry)
{
    const QStringList f = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (f.size() < kMinCsvFields)
        return false;

    SkillEntry e;
    e.id = toInt(f.at(0));
    e.skillPoint = toInt(f.at(1));
    e.target = toInt(f.at(2));
    e.mana = toInt(f.at(3));
    e.delay = toInt(f.at(4));
    e.range = toInt(f.at(5));
    e.instanceType = toInt(f.at(6));
    e.instanceValue = toInt(f.at(7));
    e.tickType = toInt(f.at(8));
    e.tickValue = toInt(f.at(9));
    e.affectId = toInt(f.at(10));
    e.affectValue = toInt(f.at(11));
    e.duration = toInt(f.at(12));
    // Fields 13 and 14 are fixed texts the writer puts back; not read.
    e.instanceElement = toInt(f.at(15));
    e.tickElement = toInt(f.at(16));
    e.aggressive = toInt(f.at(17));
    e.maxTarget = toInt(f.at(18));
    e.partyCheck = toInt(f.at(19));
    e.affectResist = toInt(f.at(20));
    e.passive = toInt(f.at(21));
    e.forceDamage = toInt(f.at(22));
    e.name = f.last().trimmed();
    *entry = e;
    return true;
}

bool SkillFiles::loadCsv(const QString& path, QList<SkillEntry>* skills, QString* error,
                         DescriptionsRead* descriptions, QString* descriptionsError)
{
    // SafeFile::read refuses FIFOs and devices instead of waiting on them.
    QByteArray data;
    if (!SafeFile::read(path, &data, error))
        return false;

    QList<SkillEntry> loaded;
    const QList<QByteArray> lines = SkillText::splitLines(data);
    for (const QByteArray& bytes : lines) {
        const QString line = SkillText::decodeLine(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        SkillEntry entry;
        if (parseCsvLine(line, &entry))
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
    else if (!loadDescriptions(descriptionsPath, skills, &why))
        state = DescriptionsRead::Failed;
    if (descriptions)
        *descriptions = state;
    if (descriptionsError)
        *descriptionsError = why;
    return true;
}

bool SkillFiles::loadDescriptions(const QString& path, QList<SkillEntry>* skills, QString* error)
{
    QByteArray data;
    if (!SafeFile::read(path, &data, error))
        return false;

    QMap<int, QString> texts;
    const QList<QByteArray> lines = SkillText::splitLines(data);
    for (QByteArray bytes : lines) {
        bytes.replace('\r', QByteArray());
        const QString line = SkillText::decodeLine(bytes);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const int bar = line.indexOf(QLatin1Char('|'));
        if (bar <= 0)
            continue;
        const int key = toInt(line.left(bar).trimmed());
        QString text = line.mid(bar + 1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        texts.insert(key, text);
    }

    for (SkillEntry& skill : *skills) {
        const auto it = texts.constFind(skill.id);
        if (it != texts.constEnd())
            skill.description = it.value();
    }
    return true;
}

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

QByteArray SkillFiles::descriptionsBytes(const QList<SkillEntry>& skills)
{
    QByteArray out(kDescriptionsHeader);
    for (const SkillEntry& s : skills) {
        if (s.description.trimmed().isEmpty())
            continue;
        QString text = s.description;
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        out += QString::number(s.id).toUtf8();
        out += '|';
        out += text.toUtf8();
        out += '\n';
    }
    return out;
}

bool SkillFiles::saveCsv(const QString& path, const QList<SkillEntry>& skills, QString* error, bool* tableSaved)
{
    if (tableSaved)
        *tableSaved = false;
    if (!saveTable(path, skills, error))
        return false;
    if (tableSaved)
        *tableSaved = true;
    return saveDescriptions(descriptionsPathFor(path), skills, error);
}

bool SkillFiles::saveTable(const QString& path, const QList<SkillEntry>& skills, QString* error)
{
    return SafeFile::write(path, csvBytes(skills), error);
}

bool SkillFiles::saveDescriptions(const QString& path, const QList<SkillEntry>& skills, QString* error)
{
    return SafeFile::write(path, descriptionsBytes(skills), error);
}

QByteArray SkillFiles::binImage(const QList<SkillEntry>& skills)
{
    QByteArray buffer(kBinSize, '\0');
    for (const SkillEntry& s : skills) {
        if (s.id < 0 || s.id >= kRecordCount)
            continue;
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
    ClientTableCipher::apply(buffer);
    return buffer;
}

bool SkillFiles::exportBin(const QString& path, const QList<SkillEntry>& skills, QString* error)
{
    return SafeFile::write(path, binImage(skills), error);
}
