// Giving up rights after the probe: for good, and with nothing root opened reaching a child.
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "startup/Privileges.h"

namespace {

// Returns the child's exit code when it ended normally and 100 plus the signal number when a
// signal ended it. A child killed by SIGABRT (6) gives 106, so each test's EXPECT_EQ(…, 0) prints
// which exit or signal ended the child. It returns -1 when waitpid fails or reports another
// process.
int waitChild(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

TEST(PrivilegesTest, DescriptorsAboveTwoBecomeCloseOnExec)
{
    const int a = ::open("/dev/null", O_RDONLY);
    const int b = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are already taken, and open returns the lowest free number, so a is 3 or
    // more. Only a is checked because b is opened after it.
    ASSERT_GE(a, 3);
    rights::closeOnExecAbove2();
    // fcntl(F_GETFD) on a closed descriptor returns -1, which has every bit set. The later GE-0
    // check therefore separates "marked" from "closed".
    EXPECT_TRUE(fcntl(a, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(b, F_GETFD) & FD_CLOEXEC);
    // Marked, not closed.
    EXPECT_GE(fcntl(a, F_GETFD), 0);
    // Standard input must keep its flags: the boundary is "above two", so 0 to 2 stay inherited by
    // programs started later.
    EXPECT_FALSE(fcntl(0, F_GETFD) & FD_CLOEXEC);
    ::close(a);
    ::close(b);
}

// Without a set-user-id start the real and effective ids already match, so the drop has nothing to
// give up. It must still report success and leave the uid as it was.
TEST(PrivilegesTest, UnraisedRightsChangeNothing)
{
    const uid_t uid = getuid();
    std::string error;
    EXPECT_TRUE(rights::dropForGood(&error)) << error;
    EXPECT_EQ(getuid(), uid);
    EXPECT_EQ(geteuid(), uid);
}

// A set-user-id root start by "nobody": real ids 65534, effective and saved ids 0.
TEST(PrivilegesTest, SetUserIdStartDropsToTheRealUserForGood)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to imitate a set-user-id start";
    // The id changes run in a forked child so the test process keeps root for the tests that
    // follow.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Opened "with raised rights", without close-on-exec.
        const int secret = ::open("/proc/self/status", O_RDONLY);
        // Each failing step exits with its own code (10 to 18), so the parent's expectation shows
        // which step broke.
        if (secret < 3)
            _exit(10);
        // The real ids become 65534 while the effective and saved ids stay 0, which is how a
        // set-user-id root program run by uid 65534 starts.
        if (setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0)
            _exit(11);
        // Real and effective still match only if the imitation did not take effect.
        if (getuid() == geteuid())
            _exit(12);
        // Same order as the start-up: mark the descriptors first, then give up the rights.
        rights::closeOnExecAbove2();
        std::string error;
        if (!rights::dropForGood(&error))
            _exit(13);
        uid_t r, e, s;
        gid_t rg, eg, sg;
        getresuid(&r, &e, &s);
        getresgid(&rg, &eg, &sg);
        // The saved ids must change too: with a saved id of 0 the process could take root back
        // later through seteuid.
        if (r != 65534 || e != 65534 || s != 65534 || rg != 65534 || eg != 65534 || sg != 65534)
            _exit(14);
        // errno is cleared so that the EPERM check refers to this setuid call. seteuid(0) and
        // setgid(0) must fail as well.
        errno = 0;
        if (setuid(0) == 0 || errno != EPERM || seteuid(0) == 0 || setgid(0) == 0)
            _exit(15);
        // Group 0 must also be gone from the supplementary groups; otherwise root's group access
        // would remain after the id change.
        gid_t groups[64];
        const int n = getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] == 0)
                _exit(16);
        // The descriptor does not survive into a program we start.
        const std::string path = "/proc/self/fd/" + std::to_string(secret);
        // /proc/self in the shell names the shell's own process, so the path exists only if the
        // descriptor survived exec. That case exits with 17; a failed execl reaches _exit(18).
        execl("/bin/sh", "sh", "-c", ("test -e " + path + " && exit 17; exit 0").c_str(), (char*)nullptr);
        _exit(18);
    }
    EXPECT_EQ(waitChild(pid), 0);
}

TEST(PrivilegesTest, RealRootStaysRoot)
{
    // Both ids must be 0: this covers a start by root itself, not a set-user-id start.
    if (geteuid() != 0 || getuid() != 0)
        GTEST_SKIP() << "runs as root only";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string error;
        // For real root the drop has to succeed and leave uid 0 in place.
        _exit(rights::dropForGood(&error) && getuid() == 0 && geteuid() == 0 ? 0 : 1);
    }
    EXPECT_EQ(waitChild(pid), 0);
}
