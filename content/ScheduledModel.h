#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "ScheduledCommand.h"

// Data/Scheduled.xml: the GM commands the server fires on a date and time.
//
//   <?xml version="1.0"?>
//   <scheduled>
//    <command>
//     <month>12</month> <day>24</day> <hour>20</hour> <min>0</min>
//     <commandline>+boss status 1</commandline>
//    </command>
//   </scheduled>
//
// Numbers are base-10 integers (blanks around them allowed); a missing or
// unreadable one reads as 0. The loaded document is kept and updated in
// place on save: comments, other elements and whatever did not change stay
// as they were; a new command is written with its five children.
class ScheduledModel
{
public:
    // Replaces commands with the file's. False with lastError on failure
    // (the list is empty then, and a save starts a new document).
    bool load(const QString& path);

    // Writes the document to path through the checked save helper. False
    // with the reason in error (when given) on failure: the document cannot
    // be made (see toXml), or the file cannot be written (naming the path).
    // Nothing is written then.
    bool save(const QString& path, QString* error = nullptr) const;

    // The document for the current commands. False, with a Portuguese text
    // naming the row and the field, when it cannot hold them faithfully: a
    // command holds a character XML does not allow, a changed value sits in
    // an element that holds other elements, or the file uses entities of
    // its DOCTYPE.
    bool toXml(QByteArray* bytes, QString* error) const;
    // The same; empty when it cannot be made.
    QByteArray toXml() const;

    QList<ScheduledCommand> commands;
    QString lastError;
    // True after a load that failed because no file was at the path.
    bool fileMissing = false;

private:
    QByteArray sourceBytes;                 // the file as loaded; empty when none was
    QList<ScheduledCommand> sourceCommands; // the commands as read, by sourceIndex
};
