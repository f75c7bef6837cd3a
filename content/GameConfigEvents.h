#pragma once

#include "ServerEventToggle.h"

#include <QList>
#include <QString>

class QDomDocument;

// The persistent event flags of the GameServer's gameconfig_v2.xml. A save
// edits the parsed document, so every other element, attribute, comment and
// text of the file survives, and only writes the flags whose value differs
// from what the last load read (a value the operator did not touch stays
// exactly as it was in the file, "2" or a missing attribute included).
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
    // encoding its XML declaration names; when that encoding cannot hold
    // the document, the declaration is changed to UTF-8. The UTF-8 byte
    // order mark of the file is kept.
    bool save(QString* error = nullptr) const;

    QList<ServerEventToggle> toggles;
    QString configPath;
    QString lastError;

private:
    // Bytes of the document in the encoding its declaration names (the
    // declaration is switched to UTF-8 when that encoding cannot hold it).
    static QByteArray encodeDocument(QDomDocument& doc, bool utf8Bom);

    // The values read by the last load, index = toggle index; a save writes
    // only the toggles that differ from them.
    QList<bool> loadedValues;
    bool loadFailed = false;
};
