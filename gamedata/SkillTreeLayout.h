#pragma once

#include <QString>
#include <QtGlobal>

#include "SkillLineage.h"

// Static knowledge of the skill tree: the class lineages, the learned-skill
// bit of each skill, the book skills and the class of a face item.
class SkillTreeLayout
{
public:
    static constexpr int kLineageCount = 12;
    // Ordered by class, then lineage: row = class * 3 + lineage.
    static const SkillLineage kLineages[kLineageCount];

    // Row classId * 3 + k; row 0 when that lies outside 0..11.
    static const SkillLineage& lineage(int classId, int k);
    static const SkillLineage* lineages();
    static int lineageCount();

    // Bit of the learned-skill word for a skill, or -1.
    static int learnBitForSkill(int skill);
    // Whether the skill's bit is set in learned; second is not used.
    static bool isSkillLearned(quint32 learned, quint32 second, int skill);
    // Sets or clears the skill's bit in *learned; second is neither read nor written.
    static void setSkillLearned(quint32* learned, quint32* second, int skill, bool on);

    static bool isBookSkill(int skill);
    static int bookItemIdForSkill(int skill);
    // Class 0..3 of a character by its face item id, or -1.
    static int classFromFaceId(int faceItemId);
    static QString classLabel(int classId);

    // "%1 — %2", with " [Livro %1]" for a book skill.
    static QString skillCheckboxLabel(int skill, const QString& name);
    // "%1 — %2", with " [%1]" when extra is not empty.
    static QString formatSkillLabel(int skill, const QString& name, const QString& extra);
};
