#pragma once

#include <QString>

// One skill of the skill catalog: its id and its display name.
struct SkillInfo
{
    int id = 0;
    QString name;
};
