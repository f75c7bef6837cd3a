#pragma once

#include <QString>

// One NPC quest script of the GameServer's Quests folder.
struct NpcQuestFile
{
    QString fileName;  // name inside Quests/, as listed
    QString path;      // absolute path
    QString text;      // content as Latin-1, line ends as LF; empty when unreadable
    QString readError; // why the file could not be read; empty when it was
};
