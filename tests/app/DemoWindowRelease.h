#pragma once

class QString;

// The whole demo release, written under `root`, as the main window's tests
// open it: its stand-in programs first on PATH and the stored settings
// pointing at it.
class DemoWindowRelease
{
public:
    static bool writeAndUse(const QString& root, QString* error);
};
