#include "whole_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filter_functions.h"

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no link).
std::string finalTarget(std::string name)
{
    for (int links = 0; links < 40; ++links) {
        struct stat link {};
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(name.c_str(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer)
            break;
        std::string next(buffer, size_t(n));
        const size_t slash = name.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next.insert(0, name, 0, slash + 1);
        name = std::move(next);
    }
    return name;
}

// Closes and reports the first failure, keeping its error number.
bool closeChecked(int fd, int* code)
{
    if (::close(fd) == 0)
        return true;
    *code = errno;
    return false;
}

} // namespace

WholeFile::~WholeFile()
{
    abandon();
}

bool WholeFile::fail(Failure why, int code)
{
    failed = why;
    errorNumber = code;
    return false;
}

void WholeFile::abandon()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    if (!tempPath.empty())
        ::unlink(tempPath.c_str());
    tempPath.clear();
}

bool WholeFile::begin(const char* path, mode_t newMode, Links links, Existing existing)
{
    abandon();
    target.clear();
    replacing = false;
    writeFailed = false;
    failed = Failure::None;
    errorNumber = 0;
    if (!path || !*path)
        return fail(Failure::Create, ENOENT);

    struct stat own {};
    const bool isLink = ::lstat(path, &own) == 0 && S_ISLNK(own.st_mode);
    if (isLink && links == Links::Refuse)
        return fail(Failure::Link, ELOOP);
    target = isLink ? finalTarget(path) : std::string(path);

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return fail(Failure::NotRegular, EINVAL);
    if (existed && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return fail(Failure::ReadOnly, EACCES);
    if (existed && existing == Existing::Keep)
        return true;

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // Cut, so a long name still leaves room for the ending within the longest file name.
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1, 200);

    static std::atomic<unsigned> counter{0};
    int openError = EEXIST;
    for (int attempt = 0; attempt < 100 && descriptor < 0 && openError == EEXIST; ++attempt) {
        // snprintf, not std::to_string: the library's templates would be exported by a plug-in.
        char ending[48];
        std::snprintf(ending, sizeof ending, ".%ld.%u.tmp", long(::getpid()), counter++);
        tempPath = folder + '/' + base + ending;
        descriptor = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
        openError = descriptor >= 0 ? 0 : errno;
    }
    if (descriptor < 0) {
        tempPath.clear();
        if (!existed || (openError != EACCES && openError != EPERM))
            return fail(Failure::Create, openError);
        // Only the file is writable: in place, without emptying it first, so a longer old file
        // keeps its end until the new content is all there.
        descriptor = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        return descriptor >= 0 || fail(Failure::Open, errno);
    }

    if (existed) {
        // Keeps the owner when allowed (root rewriting a user's file); otherwise it is ours.
        [[maybe_unused]] const int owned = ::fchown(descriptor, old.st_uid, old.st_gid);
        if (::fchmod(descriptor, old.st_mode & 07777) != 0) {
            const int code = errno;
            abandon();
            return fail(Failure::Permissions, code);
        }
        replacing = true;
    }
    return true;
}

bool WholeFile::write(const void* bytes, size_t count)
{
    if (writeFailed)
        return false;
    if (descriptor < 0) {
        writeFailed = true;
        errorNumber = EBADF;
        return false;
    }
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const uint32_t chunk = count > (1u << 30) ? (1u << 30) : uint32_t(count);
        uint32_t done = 0;
        const int32_t result = DosWrite(descriptor, from, chunk, &done);
        if (result != 0 || done != chunk) {
            writeFailed = true;
            errorNumber = result != 0 ? result : EIO;
            return false;
        }
        from += chunk;
        count -= chunk;
    }
    return true;
}

bool WholeFile::commit(bool written)
{
    if (failed != Failure::None || target.empty())
        return false;
    if (descriptor < 0 && tempPath.empty())
        return true; // an existing file kept
    if (!written || writeFailed) {
        const int code = writeFailed ? errorNumber : (errno != 0 ? errno : EIO);
        abandon();
        return fail(Failure::Write, code);
    }

    const int fd = descriptor;
    descriptor = -1;
    int code = 0;
    if (tempPath.empty()) {
        // In place: the file ends where the new content ends.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        const bool cut = end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
        if (!cut)
            code = errno;
        return closeChecked(fd, &code) && cut ? true : fail(Failure::Write, code);
    }

    // An old file is only replaced by content that is on the disk: after a crash it is then
    // still either the old or the new file. A new file has nothing to lose.
    bool ok = !replacing || ::fsync(fd) == 0;
    if (!ok)
        code = errno;
    ok = closeChecked(fd, &code) && ok;
    if (!ok) {
        abandon();
        return fail(Failure::Write, code);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        code = errno;
        abandon();
        return fail(Failure::Rename, code);
    }
    tempPath.clear();
    return true;
}
