#pragma once

#include <QList>
#include <QString>

#include "SkillInfo.h"

// Skill names by id, read from the GameServer's skilldata.csv (first and last column).
class SkillCatalog
{
public:
    // Replaces the list with the skills of the file; true when at least one was read.
    bool load(const QString& path);
    // Name of the first skill with the id, else "Skill %1".
    QString skillName(int id) const;

    QList<SkillInfo> skills;
    QString lastError;
};
