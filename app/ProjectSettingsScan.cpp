#include "ProjectSettings.h"

#include "ProjectInfo.h"
#include "ProjectScanner.h"

// Kept apart from the store code: the scan of the configured (or detected)
// release folder. Changes nothing in the settings.
ProjectInfo ProjectSettings::scanCurrentProject() const
{
    QString base = releaseRoot();
    if (base.isEmpty())
        base = findReleaseRoot();
    if (base.isEmpty())
        return ProjectInfo();
    return ProjectScanner().scanProject(base);
}
