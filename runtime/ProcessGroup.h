#pragma once

#include <QtGlobal>

// A child program and everything it starts, as one POSIX process group led
// by the child: the group's id is the child's process id. Signals reach every
// member, also those whose parent has already ended. Linux only (/proc).
// The child is made a group's leader when it starts (ServerPanel::createProcess).
class ProcessGroup
{
public:
    // Sends sig to every member of the group. False for an id that cannot
    // be a group of ours (below 2) or when no member took the signal.
    static bool signal(qint64 group, int sig);

    // True while a member of the group has not ended (zombies, which wait
    // only to be reaped, do not count).
    static bool hasLiveMembers(qint64 group);

    // Waits, blocking, until the group has no live member or msecs passed.
    static bool waitUntilEmpty(qint64 group, int msecs);
};
