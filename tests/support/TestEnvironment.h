#pragma once

#include <QString>

// Per-run environment of a test binary. prepare() must run before the
// application object exists.
class TestEnvironment
{
public:
    static void prepare();
    // The private home folder of this run.
    static QString home();
};
