/*
 * Answers questions about the skill tree by arithmetic on ids, with one constant table for the
 * lineages. Each class owns 24 consecutive skills in three lineages of eight, so its rows start at
 * class * 3. Learned state is a 32-bit word that the caller keeps; reading and writing it both go
 * through learnBitForSkill(), so they agree on the bit.
 */
#include "SkillTreeLayout.h"

const SkillLineage SkillTreeLayout::kLineages[SkillTreeLayout::kLineageCount] = {
    {0, "TransKnight (TK)", "Confiança", 0, 7},
    {0, "TransKnight (TK)", "Trans", 8, 15},
    {0, "TransKnight (TK)", "Espada Mágica", 16, 23},
    {1, "Foema (FM)", "Magia Branca", 24, 31},
    {1, "Foema (FM)", "Magia Negra", 32, 39},
    {1, "Foema (FM)", "Magia Especial", 40, 47},
    {2, "Beastmaster (BM)", "Sobrevivência", 48, 55},
    {2, "Beastmaster (BM)", "Evocação", 56, 63},
    {2, "Beastmaster (BM)", "Natureza", 64, 71},
    {3, "Huntress (HT)", "Elemental", 72, 79},
    {3, "Huntress (HT)", "Troca", 80, 87},
    {3, "Huntress (HT)", "Captura", 88, 95},
};

const SkillLineage& SkillTreeLayout::lineage(int classId, int k)
{
    // Computed in 64 bits: any pair of ints gives a row number, never an overflow.
    const qint64 row = qint64(classId) * 3 + k;
    // Only the row is checked, not each argument: class 0 with k = 3 gives row 3, the first
    // lineage of class 1.
    if (row < 0 || row >= kLineageCount)
        return kLineages[0];
    return kLineages[row];
}

const SkillLineage* SkillTreeLayout::lineages()
{
    return kLineages;
}

int SkillTreeLayout::lineageCount()
{
    return kLineageCount;
}

int SkillTreeLayout::learnBitForSkill(int skill)
{
    // Classes share bits 0..23: skills 6, 30, 54 and 78 all give bit 6, so the word has a meaning
    // only together with the character's class.
    if (skill >= 0 && skill <= 95)
        return skill % 24;
    if (skill == 96)
        return 24;
    // These give bits 25..30, following bit 24 of skill 96; no skill gives bit 31.
    if (skill >= 97 && skill <= 102)
        return skill - 72;
    return -1;
}

bool SkillTreeLayout::isSkillLearned(quint32 learned, quint32 second, int skill)
{
    Q_UNUSED(second);
    const int bit = learnBitForSkill(skill);
    if (bit < 0)
        return false;
    return (learned & (quint32(1) << bit)) != 0;
}

void SkillTreeLayout::setSkillLearned(quint32* learned, quint32* second, int skill, bool on)
{
    Q_UNUSED(second);
    const int bit = learnBitForSkill(skill);
    if (!learned || bit < 0)
        return;
    const quint32 mask = quint32(1) << bit;
    if (on)
        *learned |= mask;
    else
        *learned &= ~mask;
}

bool SkillTreeLayout::isBookSkill(int skill)
{
    return skill >= 9 && skill <= 12;
}

int SkillTreeLayout::bookItemIdForSkill(int skill)
{
    return isBookSkill(skill) ? 5000 + skill : 0;
}

int SkillTreeLayout::classFromFaceId(int faceItemId)
{
    // With multiples of 5 refused, 1..9 give class 0, 11..19 class 1 and so on: 21 gives 20 / 10 =
    // 2.
    if (faceItemId < 1 || faceItemId > 39 || faceItemId % 5 == 0)
        return -1;
    return (faceItemId - 1) / 10;
}

QString SkillTreeLayout::classLabel(int classId)
{
    if (classId < 0 || classId > 3)
        return QStringLiteral("Desconhecida");
    return QString::fromUtf8(kLineages[classId * 3].className);
}

QString SkillTreeLayout::skillCheckboxLabel(int skill, const QString& name)
{
    // Both texts go in with one arg() call, so a "%1" inside name is not taken for a placeholder.
    QString label = QStringLiteral("%1 \u2014 %2").arg(QString::number(skill), name);
    if (isBookSkill(skill))
        label += QStringLiteral(" [Livro %1]").arg(bookItemIdForSkill(skill));
    return label;
}

QString SkillTreeLayout::formatSkillLabel(int skill, const QString& name, const QString& extra)
{
    QString label = QStringLiteral("%1 \u2014 %2").arg(QString::number(skill), name);
    if (!extra.isEmpty())
        label += QStringLiteral(" [%1]").arg(extra);
    return label;
}
