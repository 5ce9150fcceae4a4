/*
 * Asks waitid about any child with WNOWAIT, so nothing is reaped. ECHILD means there is no child,
 * a zero pid under WNOHANG means one still runs, and any other pid is an exited child that was
 * never reaped.
 */
#include "SoundChildCheck.h"

#include <cerrno>
#include <sys/wait.h>

namespace zt::test {

::testing::AssertionResult noChildProcessLeft()
{
    siginfo_t info {};
    const int r = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == -1 && errno == ECHILD)
        return ::testing::AssertionSuccess();
    if (r == 0 && info.si_pid == 0)
        return ::testing::AssertionFailure() << "a child process is still running";
    return ::testing::AssertionFailure() << "child " << info.si_pid << " ended but was never reaped";
}

} // namespace zt::test
