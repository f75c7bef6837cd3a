#pragma once

#include <QString>

// One skill of the skill editor, as skilldata.csv and skill_descriptions.txt
// hold it and SkillData.bin receives it. A new record is all zero.
struct SkillEntry
{
    int id = 0;
    int skillPoint = 0;
    int target = 0;
    int mana = 0;
    int delay = 0;
    int range = 0;
    int instanceType = 0;
    int instanceValue = 0;
    int tickType = 0;
    int tickValue = 0;
    int affectId = 0;
    int affectValue = 0;
    int duration = 0;
    int instanceElement = 0;
    int tickElement = 0;
    int aggressive = 0;
    int maxTarget = 0;
    int partyCheck = 0;
    int affectResist = 0;
    int passive = 0;
    int forceDamage = 0;
    QString name;
    QString description;
};
