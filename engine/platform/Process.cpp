/*
 * Implements the process services on the POSIX calls: stdio is flushed before fork and waitpid is
 * retried when interrupted. A variant's fork fails without creating a child, and process() hands
 * out whichever service is installed.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::platform {

pid_t SystemProcess::fork()
{
    // Buffered output would otherwise be written twice, once by each process.
    std::fflush(nullptr);
    return ::fork();
}

pid_t SystemProcess::waitFor(pid_t pid, int* status)
{
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &st, 0);
    } while (r == -1 && errno == EINTR);
    // The status is written only when waitpid succeeds.
    if (r != -1 && status)
        *status = st;
    return r;
}

int SystemProcess::kill(pid_t pid, int signal)
{
    return ::kill(pid, signal);
}

void SystemProcess::endChild(int status)
{
    ::_exit(status);
}

pid_t FailingForkProcess::fork()
{
    errno = EAGAIN;
    return -1;
}

Process& process()
{
    return installedOrDefault<Process>([] { return std::make_unique<SystemProcess>(); });
}

} // namespace zt::platform
