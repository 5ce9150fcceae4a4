/*
 * Gives up raised rights for good and keeps descriptors out of programs started later. dropForGood
 * may reset the supplementary groups, then sets group ids before user ids. It reads all six ids
 * back and then tries to regain root, treating success as failure.
 */
#include "startup/Privileges.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace rights {
namespace {

std::string reason(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The real user's groups as the group database has them.
bool setRealUsersGroups(uid_t uid, gid_t gid, std::string* error)
{
    std::vector<gid_t> groups(1, gid);
    if (const passwd* pw = getpwuid(uid)) {
        // Starts with 32 slots. When they are too few, getgrouplist fails and sets n to the count
        // needed, and the call is retried at that size. If the retry fails too, only the primary
        // group is kept; with no user entry the list is just gid.
        int n = 32;
        groups.resize(size_t(n));
        if (getgrouplist(pw->pw_name, gid, groups.data(), &n) < 0) {
            groups.resize(size_t(n));
            if (n <= 0 || getgrouplist(pw->pw_name, gid, groups.data(), &n) < 0)
                n = 1, groups.assign(1, gid);
        }
        groups.resize(size_t(n));
    }
    if (setgroups(groups.size(), groups.data()) != 0) {
        *error = reason("setgroups");
        return false;
    }
    return true;
}

} // namespace

bool dropForGood(std::string* error)
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // Only an effective root acting for a non-root real user resets the groups; otherwise they
    // stay as they are.
    if (geteuid() == 0 && uid != 0 && !setRealUsersGroups(uid, gid, error))
        return false;
    // Groups first: once the user id is dropped the group ids can no longer be changed.
    if (setresgid(gid, gid, gid) != 0) {
        *error = reason("setresgid");
        return false;
    }
    if (setresuid(uid, uid, uid) != 0) {
        *error = reason("setresuid");
        return false;
    }
    uid_t ru, eu, su;
    gid_t rg, eg, sg;
    if (getresuid(&ru, &eu, &su) != 0 || getresgid(&rg, &eg, &sg) != 0) {
        *error = reason("getresuid");
        return false;
    }
    if (ru != uid || eu != uid || su != uid || rg != gid || eg != gid || sg != gid) {
        *error = "user or group ids still differ after giving up rights";
        return false;
    }
    // A successful setuid or seteuid to 0 means the drop did not take.
    if (uid != 0 && (setuid(0) == 0 || seteuid(0) == 0)) {
        *error = "root rights could be taken back";
        return false;
    }
    return true;
}

void closeOnExecAbove2()
{
#ifdef CLOSE_RANGE_CLOEXEC
    // One call covers every descriptor from 3 up; if it fails, the slower paths run.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        const long max = sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (max > 0 ? max : 1024); ++fd) {
            const int flags = fcntl(fd, F_GETFD);
            if (flags >= 0)
                fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
        return;
    }
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries such as "." leave unparsed text and are skipped. So is the directory stream's
        // own descriptor, which closedir closes.
        if (*end != 0 || fd < 3 || fd == own)
            continue;
        const int flags = fcntl(int(fd), F_GETFD);
        if (flags >= 0)
            fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    closedir(dir);
}

} // namespace rights
