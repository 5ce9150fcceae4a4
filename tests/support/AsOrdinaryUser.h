// Runs a check with the rights of an ordinary user. Root may write any file and create files in
// any folder, so as root the check runs in a child that first becomes "nobody"; a test that makes
// files for it must make them reachable for that user.
#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

inline constexpr unsigned kNobody = 65534;

// True when `check` returned true. In the child nothing but the check runs, and it ends with
// _exit so no test framework state is flushed twice.
inline bool asOrdinaryUser(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zt::test
