/*
 * Reads a mission file line by line into a list and writes the list back in one fixed form. While
 * loading, the last mission in the list is the open one: a '#' line appends a new mission and the
 * key lines after it fill that one. Writing numbers missions, mobs and rewards by position, so the
 * wording of '#' lines, unknown keys and the rewards' own numbers do not survive a load and save.
 * lastError carries notes as well as failures and may be set although load returned true.
 */
#include "ChristmasMissionModel.h"

#include "ApplyPipeline.h"
#include "Latin1Text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// toInt also fails on overflow, so "abc", an empty text and "3000000000" all give 0, while "-5"
// stays -5.
int intOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// N of a MobName_N / MobTotal_N key: the text after the first '_'. Text that
// is not a number counts as 0; a number outside the int range is too large.
enum class MobIndex { Valid, Negative, TooLarge };

// "MobName_12" gives 12, "MobName_x" gives 0, "MobTotal_-1" is Negative and "MobTotal_100" is
// TooLarge. index is written only when the result is Valid.
MobIndex mobIndex(const QString& key, int* index)
{
    const QString text = key.mid(key.indexOf(QLatin1Char('_')) + 1).trimmed();
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok) {
        // toInt fails alike on words and on overflow. The pattern tells them apart, so
        // "99999999999" is refused instead of landing on mob 0.
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
        if (number.match(text).hasMatch())
            return text.startsWith(QLatin1Char('-')) ? MobIndex::Negative : MobIndex::TooLarge;
        *index = 0;
        return MobIndex::Valid;
    }
    if (n < 0)
        return MobIndex::Negative;
    if (n > ChristmasMissionModel::maxMobIndex)
        return MobIndex::TooLarge;
    *index = n;
    return MobIndex::Valid;
}

} // namespace

bool ChristmasMissionModel::load(const QString& path)
{
    // Both are emptied before the file is opened, so a failed load leaves an empty list and not
    // the previous file's missions.
    lastError.clear();
    missions.clear();

    if (!QFileInfo::exists(path)) {
        lastError = QStringLiteral("Arquivo nao encontrado: ") + path;
        return true;
    }
    QString text;
    if (!Latin1Text::read(path, &text)) {
        lastError = QStringLiteral("Falha ao abrir");
        return false;
    }

    QStringList ignored;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int lineNo = 0; lineNo < lines.size(); ++lineNo) {
        const QString line = lines.at(lineNo).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            missions.append(ChristmasMission());
            continue;
        }
        // Only the first '=' splits the line: "Title=a=b" gives the title "a=b".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        const QString k = key.toLower();

        enum { Id, Title, MobName, MobTotal, Reward, Other } kind = Other;
        if (k == QLatin1String("id"))
            kind = Id;
        else if (k == QLatin1String("title"))
            kind = Title;
        else if (k.startsWith(QLatin1String("mobname_")))
            kind = MobName;
        else if (k.startsWith(QLatin1String("mobtotal_")))
            kind = MobTotal;
        else if (k.startsWith(QLatin1String("reward_")))
            kind = Reward;
        if (kind == Other)
            continue;

        // The index is checked before a mission is opened below, so an ignored mob line cannot
        // create an empty mission.
        int n = 0;
        if (kind == MobName || kind == MobTotal) {
            const MobIndex result = mobIndex(key, &n);
            if (result == MobIndex::Negative)
                continue;
            if (result == MobIndex::TooLarge) {
                ignored << QString::number(lineNo + 1);
                continue;
            }
        }

        // A key line before the first '#' line opens a mission of its own.
        if (missions.isEmpty())
            missions.append(ChristmasMission());
        ChristmasMission& mission = missions.last();
        switch (kind) {
        case Id:
            mission.id = intOrZero(value);
            break;
        case Title:
            mission.title = value;
            break;
        case MobName:
        case MobTotal:
            // MobName_3 on an empty list appends four entries, the first three blank. Name and
            // total of one N may come in either order, and a repeated key overwrites the earlier
            // value. With n at most maxMobIndex the list ends at 100 entries.
            while (mission.mobs.size() <= n)
                mission.mobs.append(qMakePair(QString(), 0));
            if (kind == MobName)
                mission.mobs[n].first = value;
            else
                mission.mobs[n].second = intOrZero(value);
            break;
        case Reward:
            mission.rewards.append(value);
            break;
        case Other:
            break;
        }
    }
    if (!ignored.isEmpty())
        lastError = QStringLiteral("Linhas ignoradas (indice de mob acima de %1): %2")
                        .arg(maxMobIndex)
                        .arg(ignored.join(QStringLiteral(", ")));
    return true;
}

QString ChristmasMissionModel::toText() const
{
    QString out;
    for (int k = 0; k < missions.size(); ++k) {
        const ChristmasMission& m = missions.at(k);
        // The heading counts positions and is independent of Id: the third mission is "# Missao 3"
        // whatever its id.
        out += QStringLiteral("# Missao %1\n").arg(k + 1);
        out += QStringLiteral("Id=%1\n").arg(m.id);
        out += QStringLiteral("Title=") + m.title + QLatin1Char('\n');
        // Blank entries that filled gaps are written too, so the mobs after them keep their index.
        for (int i = 0; i < m.mobs.size(); ++i) {
            // arg fills in the number before the name is joined on, so a "%1" inside a name stays
            // as it is.
            out += QStringLiteral("MobName_%1=").arg(i) + m.mobs.at(i).first + QLatin1Char('\n');
            out += QStringLiteral("MobTotal_%1=%2\n").arg(i).arg(m.mobs.at(i).second);
        }
        for (int j = 0; j < m.rewards.size(); ++j)
            out += QStringLiteral("Reward_%1=").arg(j) + m.rewards.at(j) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out;
}

bool ChristmasMissionModel::save(const QString& path, QString* error) const
{
    QByteArray bytes;
    QString why;
    // The whole text is encoded before the write step starts, so a failure here leaves the file on
    // disk as it was.
    if (!Latin1Text::encode(toText(), &bytes, &why)) {
        if (error)
            *error = why;
        return false;
    }
    const ApplyResult result = ApplyPipeline::writeWithBackup(path, bytes);
    if (!result.ok) {
        if (error)
            *error = QStringLiteral("Falha ao gravar ") + path + QLatin1Char('\n') + result.message;
        return false;
    }
    return true;
}
