#include "DemoRelease.h"

bool writeDemoGameData(const DemoOptions& options, QString* error)
{
    Q_UNUSED(options);
    Q_UNUSED(error);
    return true;
}
