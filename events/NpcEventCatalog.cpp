#include "NpcEventCatalog.h"

#include "ApplyPipeline.h"
#include "SafeFile.h"
#include "SkillText.h"
#include "TextLines.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QLatin1String kLiveName("NPCEvento.txt");

// The file's bytes as text, line by line, as the event model reads them: LF,
// CR LF or a lone CR end a line; each line is UTF-8, or Latin-1 when it is
// not valid UTF-8; a byte-order mark is dropped.
QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines;
    if (TextLines::hasWideByteOrderMark(bytes)) {
        const QString text = TextLines::decode(bytes);
        for (const QStringView line : TextLines::split(QStringView(text)))
            lines.append(line.toString());
        return lines;
    }
    for (const QByteArrayView line : TextLines::split(TextLines::withoutUtf8Mark(bytes)))
        lines.append(SkillText::decodeLine(line.toByteArray()));
    return lines;
}

// Block headers: '#' lines whose rest is not empty and does not begin with '='.
int blocksIn(const QStringList& lines)
{
    int count = 0;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        const QString rest = line.mid(1).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('=')))
            ++count;
    }
    return count;
}

QString descriptionIn(const QStringList& lines)
{
    static const QRegularExpression leadingRun(QStringLiteral("^=+\\s*"));
    static const QRegularExpression trailingRun(QStringLiteral("\\s*=+$"));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // A header comment.
        if (line.startsWith(QLatin1Char('#')) && line.size() > 2 && !line.startsWith(QLatin1String("# =="))) {
            const QString s = line.mid(1).trimmed();
            if (!s.contains(QLatin1String("DESATIVADO"), Qt::CaseInsensitive) && !s.contains(QLatin1String("=====")))
                return s;
        }
        // A slash comment naming the event file, between runs of '='.
        if (line.startsWith(QLatin1String("//")) && line.contains(QLatin1String("NPCEvento"), Qt::CaseInsensitive)) {
            QString s = line.mid(2).trimmed();
            s.remove(leadingRun);
            s.remove(trailingRun);
            if (s.size() > 10)
                return s.left(120);
        }
        // A trail header, '=' signs and all.
        if (line.startsWith(QLatin1Char('#')) && line.contains(QLatin1String("Trilha"), Qt::CaseInsensitive))
            return line.mid(1).trimmed();
    }
    return QString();
}

// What a scan shows of one file, from a single read of it: nothing but
// read == false when it cannot be read.
struct FileFacts
{
    bool read = false;
    QByteArray digest;
    int blockCount = 0;
    QString description;
};

FileFacts factsOf(const QString& path)
{
    FileFacts facts;
    QByteArray bytes;
    if (!SafeFile::read(path, &bytes))
        return facts;
    facts.read = true;
    facts.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    const QStringList lines = linesOf(bytes);
    facts.blockCount = blocksIn(lines);
    facts.description = descriptionIn(lines);
    return facts;
}

bool isLiveName(const QString& name)
{
    return name.compare(kLiveName, Qt::CaseInsensitive) == 0;
}

} // namespace

QString NpcEventCatalog::displayNameFromFileName(const QString& fileName)
{
    if (isLiveName(fileName))
        return QString();
    static const QRegularExpression templateName(QStringLiteral("^NPCEvento_(.+)\\.txt$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = templateName.match(fileName);
    if (m.hasMatch())
        return m.captured(1).replace(QLatin1Char('_'), QLatin1Char(' '));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

int NpcEventCatalog::countBlocks(const QString& path)
{
    return factsOf(path).blockCount;
}

QString NpcEventCatalog::readDescription(const QString& path)
{
    return factsOf(path).description;
}

QByteArray NpcEventCatalog::fileDigest(const QString& path)
{
    return factsOf(path).digest;
}

void NpcEventCatalog::scan(const QString& folder)
{
    entries.clear();
    lastError.clear();
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        lastError = QStringLiteral("Pasta não encontrada: %1").arg(folder);
        return;
    }
    activePath = dir.absoluteFilePath(kLiveName);

    // Each file is read once per scan, for its digest, blocks and description.
    QHash<QString, FileFacts> facts;
    auto factsFor = [&](const QString& path) -> const FileFacts& {
        auto it = facts.constFind(path);
        if (it == facts.constEnd())
            it = facts.insert(path, factsOf(path));
        return *it;
    };
    auto digestOf = [&](const QString& path) { return factsFor(path).digest; };
    const QByteArray liveDigest = QFileInfo::exists(activePath) ? digestOf(activePath) : QByteArray();

    QStringList names = dir.entryList({QStringLiteral("NPCEvento*.txt")}, QDir::Files);
    std::sort(names.begin(), names.end());
    names.removeAll(kLiveName);
    names.prepend(kLiveName);

    for (const QString& name : names) {
        if (name.contains(QLatin1String(".bak."), Qt::CaseInsensitive))
            continue;
        NpcEventEntry e;
        e.fileName = name;
        e.path = dir.absoluteFilePath(name);
        e.isActiveFile = isLiveName(name);
        const FileFacts& file = factsFor(e.path);
        e.blockCount = file.blockCount;
        e.minLevel = kFirstLevel;
        e.maxLevel = e.blockCount < 1 ? kFirstLevel : qMin(kFirstLevel - 1 + e.blockCount, kLastLevel);
        e.description = file.description;
        e.displayName = displayNameFromFileName(name);
        if (e.displayName.isEmpty()) {
            if (e.description.isEmpty()) {
                e.displayName = QStringLiteral("Evento Bone");
            } else {
                const qsizetype dash = e.description.indexOf(QLatin1String(" - "));
                e.displayName = (dash < 0 ? e.description : e.description.left(dash)).trimmed();
            }
        }
        e.matchesActive = !liveDigest.isEmpty() && digestOf(e.path) == liveDigest;
        // A live file under another spelling of the name: name it after the
        // file that holds the live content. An unreadable or missing live
        // file has no content to match (two unreadable files are not equal).
        if (!e.matchesActive && e.isActiveFile && !liveDigest.isEmpty()) {
            for (const QString& other : names) {
                if (isLiveName(other))
                    continue;
                if (digestOf(dir.absoluteFilePath(other)) == liveDigest) {
                    e.displayName = displayNameFromFileName(other) + QStringLiteral(" (ativo)");
                    break;
                }
            }
        }
        entries.append(e);
    }
}

QByteArray NpcEventCatalog::deactivationStub()
{
    return QByteArrayLiteral("// NPCEvento desativado pelo QEL Event Manager\n"
                             "// Recarregue no jogo: /admin +reload npcevento\n");
}

bool NpcEventCatalog::activateEvent(const QString& templatePath, const QString& livePath, QString* backupPath,
                                    QString* error)
{
    if (backupPath)
        backupPath->clear();
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo::exists(templatePath))
        return fail(QStringLiteral("Arquivo não encontrado: %1").arg(templatePath));
    const QString liveCanonical = QFileInfo(livePath).canonicalFilePath();
    if (!liveCanonical.isEmpty() && liveCanonical == QFileInfo(templatePath).canonicalFilePath()) {
        if (error)
            error->clear();
        return true;
    }

    // The template is read whole before anything is touched.
    QByteArray bytes;
    QString why;
    if (!SafeFile::read(templatePath, &bytes, &why)) {
        return fail(QStringLiteral("Falha ao copiar %1 → %2\n%3\nNada foi alterado.")
                        .arg(templatePath, livePath, why));
    }
    QString backup;
    if (!ApplyPipeline::makeTimestampedBackup(livePath, &backup, &why))
        return fail(why + QStringLiteral("\nO NPCEvento.txt ativo não foi alterado."));
    if (backupPath)
        *backupPath = backup;
    // One atomic replacement: the server finds either the old file or the
    // whole template, never no file or half of one. A live file that is a
    // link (to a template, say) is replaced itself: what it pointed to keeps
    // its bytes.
    if (!SafeFile::write(livePath, bytes, StagedFile::ReplaceLink, &why)) {
        return fail(QStringLiteral("Falha ao copiar %1 → %2\n%3\nO NPCEvento.txt anterior continua no lugar.")
                        .arg(templatePath, livePath, why));
    }
    if (error)
        error->clear();
    return true;
}

bool NpcEventCatalog::deactivateEvent(const QString& livePath, QString* backupPath, QString* error)
{
    if (backupPath)
        backupPath->clear();
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QString why;
    if (QFileInfo::exists(livePath)) {
        QString backup;
        if (!ApplyPipeline::makeTimestampedBackup(livePath, &backup, &why))
            return fail(why + QStringLiteral("\nO NPCEvento.txt ativo não foi alterado."));
        if (backupPath)
            *backupPath = backup;
        if (!SafeFile::write(livePath, deactivationStub(), StagedFile::ReplaceLink, &why)) {
            return fail(QStringLiteral("Falha ao gravar %1\n%2\nO NPCEvento.txt anterior continua no lugar.")
                            .arg(livePath, why));
        }
    } else if (!SafeFile::write(livePath, deactivationStub(), StagedFile::ReplaceLink, &why)) {
        return fail(QStringLiteral("Falha ao criar %1\n%2").arg(livePath, why));
    }
    if (error)
        error->clear();
    return true;
}
