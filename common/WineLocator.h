#pragma once

#include <QString>
#include <QStringList>

// Where Wine is looked for, one rule for the settings and the client page.
class WineLocator
{
public:
    // "/usr/bin/wine", "/usr/local/bin/wine", "/usr/bin/wine64",
    // "/usr/local/bin/wine64", "wine", in this order.
    static QStringList candidates();

    // A candidate that names a folder counts only when it is an executable
    // file there; a bare name is a program on the executable search path,
    // never a file that happens to lie in the current folder. Returns the
    // candidate as written, the search path's answer for a bare name, or
    // the empty text.
    static QString accept(const QString& candidate);

    // The first accepted candidate, or "wine" when none is.
    static QString find();
};
