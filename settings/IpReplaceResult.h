#pragma once

#include <QString>

// What one address replacement did to one file.
struct IpReplaceResult
{
    bool readOk = false;    // the file could be read
    int replaced = 0;       // number of addresses replaced
    bool written = false;   // the new content was written and committed
    QString error;          // Portuguese text when reading or writing failed

    bool found() const { return replaced > 0; }
    bool failed() const { return !error.isEmpty(); }
};
