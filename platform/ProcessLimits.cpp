/*
 * Reads and raises the soft limit of open files, and counts the free descriptors by listing
 * /proc/self/fd against that limit.
 */
#include "platform/ProcessLimits.h"

#include <QDir>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

long RaiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    // The soft limit is raised only when it is below the hard one. When setrlimit fails, the old
    // limit is the one reported.
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // An unlimited soft limit is reported as -1, the same as one that cannot be read.
    return limit.rlim_cur == RLIM_INFINITY ? -1 : long(limit.rlim_cur);
}

long FreeFileDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // The listing holds its own descriptor while it runs: it counts as open, as it is.
    const QDir fds(u"/proc/self/fd"_s);
    if (!fds.exists())
        return -1;
    const long open =
        long(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    return long(limit.rlim_cur) - open;
}
