/*
 * Reads skill ids and names from a comma-separated file, one skill per line, and looks names up by
 * id. The list is emptied before the read, so a failed read leaves no skills and a text in
 * lastError.
 */
#include "SkillCatalog.h"

#include <QList>

#include "SafeFile.h"

#include "SkillText.h"

bool SkillCatalog::load(const QString& path)
{
    skills.clear();
    lastError.clear();

    // Read through SafeFile: a FIFO or device in the file's place is refused,
    // never waited on (this runs while the main window is being built).
    QByteArray data;
    if (!SafeFile::read(path, &data)) {
        lastError = QStringLiteral("Não foi possível abrir %1").arg(path);
        return false;
    }

    const QList<QByteArray> lines = data.split('\n');
    data.clear();
    for (const QByteArray& raw : lines) {
        const QByteArray bytes = raw.trimmed();
        if (bytes.isEmpty())
            continue;
        const QString line = SkillText::decodeLineLikeCatalog(bytes).trimmed();

        const int lastComma = line.lastIndexOf(QLatin1Char(','));
        // A comma past the first character is needed: "5,Luz" passes, ",Luz" does not.
        if (lastComma <= 0)
            continue;
        const int firstComma = line.indexOf(QLatin1Char(','));

        bool ok = false;
        int id = line.left(firstComma).toInt(&ok, 10);
        if (!ok)
            id = 0;
        // Text that is no number became id 0 and stays; a negative id drops the line.
        if (id < 0)
            continue;

        QString name = line.mid(lastComma + 1).trimmed();
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        if (name.isEmpty())
            name = QStringLiteral("Skill %1").arg(id);

        skills.append(SkillInfo{id, name});
    }
    // A readable file without a usable line gives false with lastError empty.
    return !skills.isEmpty();
}

QString SkillCatalog::skillName(int id) const
{
    for (const SkillInfo& skill : skills) {
        if (skill.id == id)
            return skill.name;
    }
    return QStringLiteral("Skill %1").arg(id);
}
