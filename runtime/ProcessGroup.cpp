#include "ProcessGroup.h"

#include "SafeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

bool ProcessGroup::signal(qint64 group, int sig)
{
    if (group < 2)
        return false;
    return ::kill(-pid_t(group), sig) == 0;
}

bool ProcessGroup::hasLiveMembers(qint64 group)
{
    if (group < 2)
        return false;
    // Cheap test first: no process at all in the group.
    if (::kill(-pid_t(group), 0) != 0 && errno == ESRCH)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QByteArray line;
        if (!SafeFile::read(QStringLiteral("/proc/%1/stat").arg(entry), &line))
            continue;
        // "pid (comm) state ppid pgrp ...": the name may hold blanks and
        // parentheses, so the fields are read after its last ')'.
        const int close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3)
            continue;
        if (fields.at(2).toLongLong() == group && fields.at(0) != "Z" && fields.at(0) != "X")
            return true;
    }
    return false;
}

bool ProcessGroup::waitUntilEmpty(qint64 group, int msecs)
{
    QElapsedTimer clock;
    clock.start();
    while (hasLiveMembers(group)) {
        if (clock.elapsed() >= msecs)
            return false;
        QThread::msleep(20);
    }
    return true;
}
