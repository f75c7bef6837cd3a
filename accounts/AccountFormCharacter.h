#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One character as the account editor shows it: the texts of its line edits
// and item table cells, the values of its spin boxes and the states of its
// skill check boxes. The editor takes one when it has filled its widgets and
// another at save time; AccountFormReader compares the two.
struct AccountFormCharacter
{
    // Skill check boxes by skill id: 0..95 the class skills, 96..102 the
    // Sephira and Celestial skills.
    static constexpr int kSkillCount = 103;

    QString name;
    int level = 0;
    int gold = 0;
    QString exp;
    int strength = 0;
    int intelligence = 0;
    int dexterity = 0;
    int constitution = 0;
    int attack = 0;
    int defense = 0;
    int hp = 0;
    int maxHp = 0;
    // One row per slot, each the seven editable cells ID, EF1, V1, EF2, V2,
    // EF3, V3 (a cell that does not exist gives an empty text).
    QList<QStringList> equip;
    QList<QStringList> inventory;
    QList<bool> skills;     // kSkillCount entries once filled
    QList<int> skillBar;    // 16 values, -1 for an empty entry
    QList<int> mobSkillBar; // 4 values, -1 for an empty entry
};
