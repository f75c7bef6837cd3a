#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "MissionInfo.h"

// Data/Missions.xml: the daily missions of the GameServer.
//
//   <?xml version="1.0"?>
//   <missions>
//    <mission>
//     <id>1</id> <name>...</name> <type>0</type>
//     <reqs> <classes><class>1</class>...</classes> <minLevel/> <maxLevel/> </reqs>
//     <quest> <mob index name total/>... <drop index id total/>... </quest>
//     <rewards> <gold/> <exp/> <free><items><item .../>...</items></free> <pass><items/></pass> </rewards>
//    </mission>
//   </missions>
//
// The document that was loaded is kept: a save updates the elements of the
// missions that changed, in place, and leaves comments, elements and
// attributes of other kinds, and everything it did not change, as they were.
// A mission added in the editor is written in the full form above; so is
// every mission of a file written from scratch.
class MissionsModel
{
public:
    // Replaces missions with the file's. False with lastError on failure
    // (the list is empty then, and a save starts a new document).
    bool load(const QString& path);

    // Writes the document to path through the checked save helper. False
    // with the reason in error (when given) on failure: the document cannot
    // be made (see toXml), or the file cannot be written (naming the path).
    // Nothing is written then.
    bool save(const QString& path, QString* error = nullptr) const;

    // The document for the current missions. False, with a Portuguese text
    // naming the mission and the field, when it cannot hold them faithfully:
    // a typed text holds a character XML does not allow, a changed value
    // sits in an element that holds other elements, or the file uses
    // entities of its DOCTYPE.
    bool toXml(QByteArray* bytes, QString* error) const;
    // The same; empty when it cannot be made.
    QByteArray toXml() const;

    QList<MissionInfo> missions;
    QString lastError;
    // True after a load that failed because no file was at the path.
    bool fileMissing = false;

private:
    QByteArray sourceBytes;               // the file as loaded; empty when none was
    QList<MissionInfo> sourceMissions;    // the missions as read, by sourceIndex
};
