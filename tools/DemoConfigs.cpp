#include "DemoRelease.h"

bool writeDemoConfigs(const DemoOptions& options, QString* error)
{
    Q_UNUSED(options);
    Q_UNUSED(error);
    return true;
}
