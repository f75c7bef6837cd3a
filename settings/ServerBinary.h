#pragma once

#include <QString>

// One program file found below a release folder.
struct ServerBinary
{
    QString path;      // base folder joined with the file's path below it
    QString fileName;  // the file's own name
    QString type;      // "DB", "GS", "API", "CLIENT" or "TOOL"
    bool isElf = false;
};
