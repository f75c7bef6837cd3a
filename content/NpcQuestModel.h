#pragma once

#include "NpcQuestFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The quest scripts (*.c) of the GameServer's Quests folder, and the check
// of the item ids their ITEM and EQITEM clauses name.
class NpcQuestModel
{
public:
    // Replaces files with the scripts of the folder, sorted by name in
    // character-code order. A script that cannot be read is listed with its
    // readError set. A missing folder leaves files empty and sets lastError.
    void scan(const QString& questsDir);

    // Ids named by "ITEM[-n] a id" and "EQITEM a id" clauses (any case) that
    // knownIds lacks, each once, in order of first occurrence; always empty
    // when knownIds is empty.
    QStringList validateItemIds(const QString& text, const QSet<int>& knownIds) const;

    // Number of listed scripts that could not be read.
    int unreadableCount() const;

    QList<NpcQuestFile> files;
    QString lastError;
};
