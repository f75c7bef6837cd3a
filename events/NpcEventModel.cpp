#include "NpcEventModel.h"

#include "ApplyPipeline.h"
#include "SafeFile.h"
#include "SkillText.h"
#include "TextLines.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A decimal 32-bit integer, or 0 for anything else.
int number(QStringView text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Digits with an optional sign: a number, whether or not it fits 32 bits.
bool looksLikeInteger(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text[i].isDigit())
            return false;
    }
    return true;
}

// Index of itemRate_N: the text after the prefix as a number (0 when it is
// not one). -1 when the index is negative, beyond the roulette, or a number
// too large for 32 bits.
int rateIndex(QStringView text)
{
    bool ok = false;
    int n = text.toInt(&ok, 10);
    if (!ok) {
        if (looksLikeInteger(text))
            return -1;
        n = 0;
    }
    return (n < 0 || n > NpcEventModel::kMaxRewardIndex) ? -1 : n;
}

void growRewards(NpcEventBlock* block, int index)
{
    while (block->rewards.size() <= index)
        block->rewards.append(EventItemReward());
}

void growRequired(NpcEventBlock* block, int index)
{
    while (block->requiredItems.size() <= index)
        block->requiredItems.append(EventRequiredItem{0, 1});
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

bool fitsLatin1(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

bool endsWithLineEnd(const QByteArray& bytes)
{
    return bytes.endsWith('\n') || bytes.endsWith('\r');
}

// The two lines of the deactivation stub: they say the event is off, so
// they are not kept above an event that has blocks again.
bool isStubLine(QStringView line)
{
    return line == QLatin1String("// NPCEvento desativado pelo QEL Event Manager")
           || line == QLatin1String("// Recarregue no jogo: /admin +reload npcevento");
}

// Blocks hold the same event when every field the file stores is equal; the
// level is not stored (it is the block's place).
bool sameContent(const NpcEventBlock& a, const NpcEventBlock& b)
{
    return a.label == b.label && a.requiredItems == b.requiredItems && a.goldRequired == b.goldRequired
           && a.rewards == b.rewards && a.npcName == b.npcName;
}

} // namespace

bool NpcEventModel::parseRewardKey(const QString& key, int& index, int& subIndex) const
{
    static const QRegularExpression pattern(QStringLiteral("itemEarned_(\\d+)(?:_(\\d+))?"));
    const QRegularExpressionMatch m = pattern.match(key);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const int n = m.capturedView(1).toInt(&ok, 10);
    if (!ok)
        return false;
    index = n;
    subIndex = m.hasCaptured(2) ? number(m.capturedView(2)) : 0;
    return true;
}

bool NpcEventModel::load(const QString& path)
{
    blocks.clear();
    lastError.clear();
    sourcePath.clear();

    readBlocks.clear();
    leadingComments.clear();
    latin1Text = false;
    utf8Mark = false;

    QByteArray bytes;
    if (!SafeFile::read(path, &bytes)) {
        lastError = QStringLiteral("Arquivo não encontrado: %1").arg(path);
        return false;
    }
    // A UTF-16 or UTF-32 file is taken as its UTF-8 text; a UTF-8 mark is
    // skipped.
    QByteArray converted;
    if (TextLines::hasWideByteOrderMark(bytes))
        converted = TextLines::decode(bytes).toUtf8();
    const QByteArrayView data = converted.isEmpty() ? TextLines::withoutUtf8Mark(bytes) : QByteArrayView(converted);
    utf8Mark = converted.isEmpty() && data.size() != bytes.size();

    // Each line is decoded on its own: UTF-8 when it is valid UTF-8, else
    // Latin-1, so one accented line of another editor does not spoil the
    // file. LF, CR LF and a lone CR end a line.
    const QList<QByteArrayView> rawLines = TextLines::split(data);
    auto lineStart = [&](qsizetype i) { return i < rawLines.size() ? rawLines.at(i).data() - data.data() : data.size(); };
    bool anyLatin1 = false;
    bool anyWideUtf8 = false;
    // Where each block's lines begin in the file, and whether its label was
    // read (an empty '#' line is named after its place).
    QList<qsizetype> blockStarts;
    QList<bool> labelRead;
    bool leadingCommentSeen = false;

    NpcEventBlock current;
    current.label = QStringLiteral("NPC 0");
    current.level = kFirstLevel;
    bool inBlock = false;

    const QLatin1String kRequired("itemRequired_");
    const QLatin1String kAmount("amountRequired_");
    const QLatin1String kEarned("itemEarned_");
    const QLatin1String kRate("itemRate_");

    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        const QByteArrayView raw = rawLines.at(i);
        const QString decoded = SkillText::decodeLine(raw.toByteArray());
        if (!isAscii(raw)) {
            if (decoded.toUtf8() == raw)
                anyWideUtf8 = true;
            else
                anyLatin1 = true;
        }
        const QStringView line = QStringView(decoded).trimmed();
        if (line.isEmpty()) {
            if (!inBlock)
                leadingComments += data.sliced(lineStart(i), lineStart(i + 1) - lineStart(i)).toByteArray();
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            if (inBlock)
                blocks.append(current);
            current = NpcEventBlock();
            current.label = line.mid(1).trimmed().toString();
            labelRead.append(!current.label.isEmpty());
            if (current.label.isEmpty())
                current.label = QStringLiteral("NPC %1").arg(blocks.size());
            current.level = kFirstLevel + int(blocks.size());
            blockStarts.append(lineStart(i));
            inBlock = true;
            continue;
        }
        if (line.startsWith(QLatin1String("//"))) {
            // The comments above the first block describe the event.
            if (!inBlock && !isStubLine(line)) {
                leadingComments += data.sliced(lineStart(i), lineStart(i + 1) - lineStart(i)).toByteArray();
                leadingCommentSeen = true;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        QStringView value = line.mid(eq + 1).trimmed();
        const qsizetype comment = value.indexOf(QLatin1String("//"));
        if (comment >= 0)
            value = value.left(comment).trimmed();

        if (key.startsWith(kRequired, Qt::CaseInsensitive)) {
            const int n = number(QStringView(key).mid(kRequired.size()));
            if (n < 0 || n >= kMaxRequired)
                continue;
            growRequired(&current, n);
            const QList<QStringView> tokens = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            current.requiredItems[n].itemId = tokens.isEmpty() ? 0 : number(tokens.first());
        } else if (key.startsWith(kAmount, Qt::CaseInsensitive)) {
            const int n = number(QStringView(key).mid(kAmount.size()));
            if (n < 0 || n >= kMaxRequired)
                continue;
            growRequired(&current, n);
            const int amount = number(value);
            current.requiredItems[n].amount = amount < 1 ? 1 : amount;
        } else if (key.compare(QLatin1String("goldRequired"), Qt::CaseInsensitive) == 0) {
            current.goldRequired = number(value);
        } else if (int n = 0, sub = 0; key.startsWith(kEarned, Qt::CaseInsensitive) && parseRewardKey(key, n, sub)) {
            // A position beyond the roulette would only grow the list; the
            // server never pays it.
            if (n > kMaxRewardIndex)
                continue;
            const QList<QStringView> tokens = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            EventItemReward r;
            r.itemId = tokens.isEmpty() ? 0 : number(tokens.at(0));
            if (tokens.size() >= 3) {
                r.ef1 = number(tokens.at(1));
                r.v1 = number(tokens.at(2));
            }
            if (tokens.size() >= 5) {
                r.ef2 = number(tokens.at(3));
                r.v2 = number(tokens.at(4));
            }
            if (tokens.size() >= 7) {
                r.ef3 = number(tokens.at(5));
                r.v3 = number(tokens.at(6));
            }
            r.subIndex = sub;
            growRewards(&current, n);
            current.rewards[n] = r;
        } else if (key.startsWith(kRate, Qt::CaseInsensitive)) {
            const int n = rateIndex(QStringView(key).mid(kRate.size()));
            if (n < 0)
                continue;
            growRewards(&current, n);
            current.rewards[n].rate = number(value);
        } else if (key.startsWith(QLatin1String("npcName"), Qt::CaseInsensitive)) {
            current.npcName = value.toString();
        }
    }
    if (inBlock)
        blocks.append(current);

    for (NpcEventBlock& b : blocks) {
        b.requiredItems.removeIf([](const EventRequiredItem& r) { return r.itemId <= 0; });
    }
    // What each block was read from, so a block nobody changed is written
    // back with the very bytes it had.
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const qsizetype start = blockStarts.at(b);
        const qsizetype end = b + 1 < blockStarts.size() ? blockStarts.at(b + 1) : data.size();
        readBlocks.append(ReadBlock{blocks.at(b), data.sliced(start, end - start).toByteArray(), labelRead.at(b),
                                    int(b)});
    }
    // Blank lines above the first block are kept only beside a comment.
    if (!leadingCommentSeen)
        leadingComments.clear();
    // A file written by another editor in Latin-1 stays Latin-1 where it is
    // rewritten; otherwise new text is UTF-8.
    latin1Text = anyLatin1 && !anyWideUtf8;
    if (blocks.isEmpty())
        addBlock(QStringLiteral("Novo NPC I"));
    sourcePath = QFileInfo(path).absoluteFilePath();
    return true;
}

const NpcEventModel::ReadBlock* NpcEventModel::unchangedSource(const NpcEventBlock& block, int index) const
{
    for (const ReadBlock& r : readBlocks) {
        // A label made from the block's place holds only at that place.
        if (!r.labelRead && r.index != index)
            continue;
        if (sameContent(r.block, block))
            return &r;
    }
    return nullptr;
}

QByteArray NpcEventModel::encodeLine(const QString& line) const
{
    return latin1Text && fitsLatin1(line) ? line.toLatin1() : line.toUtf8();
}

bool NpcEventModel::writtenForm(QByteArray* out, QString* error) const
{
    // The comments above the first block, as read (after the byte-order
    // mark the file had).
    QByteArray bytes = utf8Mark ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    const qsizetype markSize = bytes.size();
    bytes += leadingComments;
    for (int b = 0; b < blocks.size(); ++b) {
        const NpcEventBlock& block = blocks.at(b);
        if (hasLineBreak(block.label)) {
            if (error)
                *error = QStringLiteral("Bloco %1: o título tem uma quebra de linha, que o arquivo não guarda. "
                                        "Nada foi gravado.")
                             .arg(b);
            return false;
        }
        if (hasLineBreak(block.npcName) || block.npcName.contains(QLatin1String("//"))) {
            if (error)
                *error = QStringLiteral("Bloco %1 (%2): a fala do NPC tem uma quebra de linha ou \"//\", que o "
                                        "arquivo não guarda (\"//\" começa um comentário). Corrija a fala; nada foi "
                                        "gravado.")
                             .arg(QString::number(b), block.label);
            return false;
        }
        for (int j = kMaxRewardIndex + 1; j < block.rewards.size(); ++j) {
            if (block.rewards.at(j).itemId <= 0)
                continue;
            if (error)
                *error = QStringLiteral("Bloco %1 (%2): o prêmio %3 passa da posição %4, que o servidor não lê. "
                                        "Nada foi gravado.")
                             .arg(QString::number(b), block.label, QString::number(j),
                                  QString::number(kMaxRewardIndex));
            return false;
        }
        if (bytes.size() > markSize && !endsWithLineEnd(bytes))
            bytes += '\n';

        // A block as it was read goes back with its own bytes: its spacing,
        // comments, other keys and encoding stay.
        if (const ReadBlock* read = unchangedSource(block, b)) {
            bytes += read->bytes;
            continue;
        }

        QStringList lines;
        lines << QStringLiteral("# ") + block.label;
        int written = 0;
        for (const EventRequiredItem& r : block.requiredItems) {
            if (r.itemId <= 0)
                continue;
            if (written >= kMaxRequired)
                break;
            lines << QStringLiteral("itemRequired_%1=%2").arg(written).arg(r.itemId);
            lines << QStringLiteral("amountRequired_%1=%2").arg(written).arg(r.amount > 0 ? r.amount : 1);
            ++written;
        }
        if (block.goldRequired > 0)
            lines << QStringLiteral("goldRequired=%1").arg(block.goldRequired);

        for (int j = 0; j < block.rewards.size(); ++j) {
            const EventItemReward& r = block.rewards.at(j);
            if (r.itemId <= 0)
                continue;
            QString line = r.subIndex > 0 ? QStringLiteral("itemEarned_%1_%2").arg(j).arg(r.subIndex)
                                          : QStringLiteral("itemEarned_%1").arg(j);
            line += QLatin1Char('=');
            line += QString::number(r.itemId);
            // Pairs keep their places: every pair up to the last one in use
            // is written, an empty one as "0 0".
            const int pairs[3][2] = {{r.ef1, r.v1}, {r.ef2, r.v2}, {r.ef3, r.v3}};
            int used = 0;
            for (int p = 0; p < 3; ++p) {
                if (pairs[p][0] > 0 || pairs[p][1] > 0)
                    used = p + 1;
            }
            for (int p = 0; p < used; ++p)
                line += QStringLiteral(" %1 %2").arg(pairs[p][0]).arg(pairs[p][1]);
            lines << line;
            if (r.rate > 0)
                lines << QStringLiteral("itemRate_%1=%2").arg(j).arg(r.rate);
        }
        if (!block.npcName.isEmpty())
            lines << QStringLiteral("npcName=") + block.npcName;
        lines << QString();
        for (const QString& line : lines)
            bytes += encodeLine(line) + '\n';
    }
    if (out)
        *out = bytes;
    return true;
}

bool NpcEventModel::save(const QString& path, QString* backupPath, QString* error) const
{
    if (backupPath)
        backupPath->clear();
    if (!lastError.isEmpty()) {
        if (error)
            *error = QStringLiteral("O último carregamento do evento falhou (%1). Nada foi gravado.").arg(lastError);
        return false;
    }
    if (blocks.isEmpty()) {
        if (error)
            *error = QStringLiteral("O evento não tem nenhum bloco. Nada foi gravado em %1.").arg(path);
        return false;
    }
    QByteArray data;
    if (!writtenForm(&data, error))
        return false;
    // An event file that is a link (a live file linked to a template) is
    // replaced itself: the template it pointed to keeps its bytes.
    const ApplyResult result = ApplyPipeline::writeWithBackup(path, data, StagedFile::ReplaceLink);
    if (!result.ok) {
        if (error)
            *error = result.message;
        return false;
    }
    if (backupPath)
        *backupPath = result.backupPath;
    return true;
}

void NpcEventModel::addBlock(const QString& label)
{
    NpcEventBlock block;
    block.label = label.isEmpty() ? QStringLiteral("NPC %1").arg(blocks.size() + 1) : label;
    block.level = kFirstLevel + int(blocks.size());
    blocks.append(block);
}

void NpcEventModel::removeBlock(int index)
{
    if (index < 0 || index >= blocks.size())
        return;
    blocks.removeAt(index);
    for (int i = index; i < blocks.size(); ++i)
        blocks[i].level = kFirstLevel + i;
}
