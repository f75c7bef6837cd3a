#pragma once

#include "AccountItemSlot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Decoded form of one character file (Chars/N.bin): the st_Mob record and
// the character data that follows it. A default character is empty.
struct AccountCharacter
{
    QString name;
    int level = 0;
    int gold = 0;
    qint64 exp = 0;
    int strength = 0;      // uint16 on disk
    int intelligence = 0;  // uint16 on disk
    int dexterity = 0;     // uint16 on disk
    int constitution = 0;  // uint16 on disk
    int attack = 0;        // ATK
    int defense = 0;       // DEF
    int hp = 0;            // HP current
    int maxHp = 0;         // HP maximum
    quint32 learnedSkills = 0;       // word at 796
    quint32 learnedSkillsExtra = 0;  // word at 800
    int extraValue = 0;              // value at 1124
    QByteArray skillBar;             // 16 skill ids after a read, 0xFF = empty
    QByteArray mobSkillBar;          // 4 skill ids after a read, 0xFF = empty
    QList<AccountItemSlot> equip;      // 18 after a read
    QList<AccountItemSlot> inventory;  // 64 after a read
};
