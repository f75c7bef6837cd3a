#pragma once

#include <QString>
#include <QtGlobal>

// One entry of the "files" list of manifest.json.
struct PatchFileEntry
{
    QString path;   // relative to the client folder
    QString url;    // relative to the base URL; the path when absent
    qint64 size = 0;
    QString sha256; // hexadecimal; empty means no digest test
};
