#pragma once

#include "ServerEventToggle.h"

#include <QList>
#include <QString>

// The persistent event flags of the GameServer's gameconfig_v2.xml. A save
// edits the file's text in place: only the start tag of an element whose
// flag changed is rewritten (or a new element added before the root's end),
// so every other character of the file stays as it was. It writes the flags
// whose value differs from what the last load read; an element it writes
// that is new, or lacks one of its flags' attributes, gets all its flags
// with the values the page showed. A value the operator did not touch stays
// exactly as it was in the file ("2" stays "2").
class GameConfigEvents
{
public:
    // The three built-in flags with their default values.
    void resetDefaults();

    // First toggle with exactly this id, or null.
    ServerEventToggle* findById(const QString& id);

    // Reads the flags of the file. A missing file is no failure: the flags
    // keep their defaults. False with lastError set when the file cannot be
    // read, is not XML, or its root is not <configs>; the flags then hold
    // their defaults and save() refuses to write until a load succeeds.
    bool load(const QString& path);

    // Writes the changed flags into the file of the last load (creating it,
    // with every flag, when there was no file). The file is written in the
    // encoding it was read in (a UTF-16 file as UTF-8, its declaration
    // saying so); the UTF-8 byte order mark of the file is kept.
    bool save(QString* error = nullptr) const;

    QList<ServerEventToggle> toggles;
    QString configPath;
    QString lastError;

private:
    // The values read by the last load, index = toggle index; a save writes
    // only the toggles that differ from them.
    QList<bool> loadedValues;
    bool loadFailed = false;
};
