/*
 * Loads the scripts of one folder into files and searches script text for item ids missing from a
 * given set. The check works on the text it is handed, not on files, so unsaved editor text can be
 * checked too. One unreadable script does not stop the scan.
 */
#include "NpcQuestModel.h"

#include "Latin1Text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

void NpcQuestModel::scan(const QString& questsDir)
{
    lastError.clear();
    files.clear();

    const QDir dir(questsDir);
    if (questsDir.isEmpty() || !dir.exists()) {
        lastError = QStringLiteral("Pasta Quests nao encontrada: ") + questsDir;
        return;
    }
    // Regular files only (no folders, no hidden files, no FIFOs or devices);
    // the pattern matches without regard to case.
    QStringList names = dir.entryList({QStringLiteral("*.c")}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // Capitals sort first: "B.c" (66) comes before "a.c" (97).
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    for (const QString& name : names) {
        NpcQuestFile file;
        file.fileName = name;
        file.path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        QString why;
        // An empty readError means the script was read, so a failure without a reason must get a
        // text here.
        if (!Latin1Text::read(file.path, &file.text, &why))
            file.readError = why.isEmpty() ? QStringLiteral("Nao foi possivel abrir %1").arg(file.path) : why;
        files.append(file);
    }
}

QStringList NpcQuestModel::validateItemIds(const QString& text, const QSet<int>& knownIds) const
{
    QStringList missing;
    if (knownIds.isEmpty())
        return missing;
    // "ITEM 0 412" puts 412 in group 1, "EQITEM 0 412" in group 2. The leading \b keeps the first
    // alternative from matching inside EQITEM.
    static const QRegularExpression pattern(
        QStringLiteral("\\bITEM(?:-\\d+)?\\s+\\d+\\s+(\\d+)\\b|\\bEQITEM\\s+\\d+\\s+(\\d+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<int> seen;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString candidate = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        bool ok = false;
        const int id = candidate.toInt(&ok, 10);
        // Zero and numbers too large for an int are skipped, not reported.
        if (!ok || id <= 0)
            continue;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (!knownIds.contains(id))
            missing.append(QString::number(id));
    }
    return missing;
}

int NpcQuestModel::unreadableCount() const
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const NpcQuestFile& f) { return !f.readError.isEmpty(); }));
}
