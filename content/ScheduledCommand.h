#pragma once

#include <QString>

// One GM command of Data/Scheduled.xml, fired on a calendar date and time.
// No field is limited to a range: whatever the file holds is kept.
struct ScheduledCommand
{
    int month = 1;
    int day = 1;
    int hour = 0;
    int min = 0;
    QString commandline;   // run by the server as an /admin command, e.g. "+boss status 1"

    // Which <command> of the loaded file this record was read from (its
    // position among the root's command elements); -1 for a new one. The
    // writer updates that element in place.
    int sourceIndex = -1;
};
