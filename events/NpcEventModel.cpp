#include "NpcEventModel.h"

#include "ApplyPipeline.h"
#include "SafeFile.h"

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

    QByteArray bytes;
    if (!SafeFile::read(path, &bytes)) {
        lastError = QStringLiteral("Arquivo não encontrado: %1").arg(path);
        return false;
    }
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    NpcEventBlock current;
    current.label = QStringLiteral("NPC 0");
    current.level = kFirstLevel;
    bool inBlock = false;

    const QLatin1String kRequired("itemRequired_");
    const QLatin1String kAmount("amountRequired_");
    const QLatin1String kEarned("itemEarned_");
    const QLatin1String kRate("itemRate_");

    for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (inBlock)
                blocks.append(current);
            current = NpcEventBlock();
            current.label = line.mid(1).trimmed().toString();
            if (current.label.isEmpty())
                current.label = QStringLiteral("NPC %1").arg(blocks.size());
            current.level = kFirstLevel + int(blocks.size());
            inBlock = true;
            continue;
        }
        if (line.startsWith(QLatin1String("//")))
            continue;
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
    if (blocks.isEmpty())
        addBlock(QStringLiteral("Novo NPC I"));
    sourcePath = QFileInfo(path).absoluteFilePath();
    return true;
}

bool NpcEventModel::writtenForm(QByteArray* out, QString* error) const
{
    QString text;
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
        text += QStringLiteral("# ") + block.label + QLatin1Char('\n');

        int written = 0;
        for (const EventRequiredItem& r : block.requiredItems) {
            if (r.itemId <= 0)
                continue;
            if (written >= kMaxRequired)
                break;
            text += QStringLiteral("itemRequired_%1=%2\n").arg(written).arg(r.itemId);
            text += QStringLiteral("amountRequired_%1=%2\n").arg(written).arg(r.amount > 0 ? r.amount : 1);
            ++written;
        }
        if (block.goldRequired > 0)
            text += QStringLiteral("goldRequired=%1\n").arg(block.goldRequired);

        for (int j = 0; j < block.rewards.size(); ++j) {
            const EventItemReward& r = block.rewards.at(j);
            if (r.itemId <= 0)
                continue;
            if (j > kMaxRewardIndex) {
                if (error)
                    *error = QStringLiteral("Bloco %1 (%2): o prêmio %3 passa da posição %4, que o servidor não lê. "
                                            "Nada foi gravado.")
                                 .arg(QString::number(b), block.label, QString::number(j),
                                      QString::number(kMaxRewardIndex));
                return false;
            }
            text += r.subIndex > 0 ? QStringLiteral("itemEarned_%1_%2").arg(j).arg(r.subIndex)
                                   : QStringLiteral("itemEarned_%1").arg(j);
            text += QLatin1Char('=');
            text += QString::number(r.itemId);
            // Pairs keep their places: every pair up to the last one in use
            // is written, an empty one as "0 0".
            const int pairs[3][2] = {{r.ef1, r.v1}, {r.ef2, r.v2}, {r.ef3, r.v3}};
            int used = 0;
            for (int p = 0; p < 3; ++p) {
                if (pairs[p][0] > 0 || pairs[p][1] > 0)
                    used = p + 1;
            }
            for (int p = 0; p < used; ++p)
                text += QStringLiteral(" %1 %2").arg(pairs[p][0]).arg(pairs[p][1]);
            text += QLatin1Char('\n');
            if (r.rate > 0)
                text += QStringLiteral("itemRate_%1=%2\n").arg(j).arg(r.rate);
        }
        if (!block.npcName.isEmpty())
            text += QStringLiteral("npcName=") + block.npcName + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    if (out)
        *out = text.toUtf8();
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
    const ApplyResult result = ApplyPipeline::writeWithBackup(path, data);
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
