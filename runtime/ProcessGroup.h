#pragma once

#include <QtGlobal>

class QProcess;

// A child program and everything it starts, as one POSIX process group led
// by the child: the group's id is the child's process id. Signals reach every
// member, also those whose parent has already ended. Linux only (/proc).
class ProcessGroup
{
public:
    // Makes the process, when it starts, the leader of a group of its own.
    static void leadOwnGroup(QProcess* process);

    // Sends sig to every member of the group. False for an id that cannot
    // be a group of ours (below 2) or when no member took the signal.
    static bool signal(qint64 group, int sig);

    // True while a member of the group has not ended (zombies, which wait
    // only to be reaped, do not count).
    static bool hasLiveMembers(qint64 group);

    // Waits, blocking, until the group has no live member or msecs passed.
    static bool waitUntilEmpty(qint64 group, int msecs);
};
