/*
 * Replaces a file's content so that a failure leaves the old file as it was. `replaceFileContent`
 * first decides which file is meant: it refuses or follows a symbolic link according to the
 * policy, then checks that the target is a writable regular file. It then creates a uniquely named
 * temporary file beside the target and copies the old file's mode and owner onto it. The content
 * is written and flushed to disk, and the temporary file is renamed over the target. When the
 * folder refuses a new file but the file itself exists, `writeInPlace` overwrites it directly.
 * Every failure goes through `setError`, which returns false, so each branch returns its result
 * directly.
 */
#include "FileReplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"

namespace zt {

namespace {

// Always returns false, so a failing branch can return this call. `error` must not be null,
// because it is written without a check; the message is `what` followed by the system text for
// `code`.
bool setError(QString* error, const char* what, int code)
{
    *error = QString::fromLatin1(what) + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// The file a chain of symbolic links ends at (the path itself when it is no link).
QByteArray finalTarget(QByteArray name)
{
    // At most 40 hops, so a cycle of links ends. After 40 hops the name reached so far is
    // returned, even if it is still a link.
    for (int links = 0; links < 40; ++links) {
        struct stat link {};
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), buffer, sizeof buffer);
        // A result that fills the whole buffer may be cut short, so the walk stops there and keeps
        // the current name.
        if (n <= 0 || size_t(n) >= sizeof buffer)
            break;
        QByteArray next(buffer, n);
        const qsizetype slash = name.lastIndexOf('/');
        // A relative link target is resolved against the folder of the link. For example, "a/b/l"
        // pointing to "../x" becomes "a/b/../x".
        if (!next.startsWith('/') && slash >= 0)
            next.prepend(name.left(slash + 1));
        name = next;
    }
    return name;
}

// `write` may accept fewer bytes than asked, so the loop advances by what was written until
// nothing is left. EINTR is retried; any other error returns false and leaves errno for the
// caller. Empty content writes nothing and succeeds.
bool writeAll(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Writes, flushes and closes; a failed close can be a failed write, so its result counts.
bool finish(FileDescriptor& fd, const QByteArray& content)
{
    // `fsync` runs before the close so the bytes are on disk before the caller renames the file
    // into place.
    if (!writeAll(fd, content) || ::fsync(fd) != 0)
        return false;
    return ::close(fd.release()) == 0;
}

bool writeInPlace(const QByteArray& target, const QByteArray& content, QString* error)
{
    // `target` is already the end of any link chain, so O_NOFOLLOW makes the open fail if a link
    // has appeared there since.
    FileDescriptor fd(::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        return setError(error, "cannot open the file", errno);
    // Overwritten first and cut after, so a longer old file never loses its end before the new
    // content is there.
    if (!writeAll(fd, content) || ::ftruncate(fd, off_t(content.size())) != 0 || ::fsync(fd) != 0
        || ::close(fd.release()) != 0)
        return setError(error, "write failed", errno);
    return true;
}

} // namespace

bool replaceFileContent(const QByteArray& path, const QByteArray& content, QString* error, LinkPolicy links)
{
    struct stat own {};
    // `lstat` looks at the path itself without following it. A path that does not exist counts as
    // no link.
    const bool isLink = ::lstat(path.constData(), &own) == 0 && S_ISLNK(own.st_mode);
    if (isLink && links == LinkPolicy::Refuse)
        return setError(error, "not written through a symbolic link", ELOOP);
    const QByteArray target = isLink ? finalTarget(path) : path;

    struct stat old {};
    // `stat` follows links. When nothing exists there, `existed` is false and a brand-new file is
    // created with no mode to copy.
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return setError(error, "not a regular file", EINVAL);
    // 0222 tests the write bits of owner, group and others together.
    if (existed && ((old.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0))
        return setError(error, "the file is read-only", EACCES);

    const qsizetype slash = target.lastIndexOf('/');
    // For "name" the folder is "."; for "/name" it is "/"; for "a/b/name" it is "a/b". `base` is
    // everything after the last slash.
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray base = target.mid(slash + 1);

    // Shared by every call in the process, so the process id plus the counter gives distinct names
    // across threads and processes. For example, "/a/b.conf" with pid 4242 and counter 7 gives
    // "/a/b.conf.4242.7.tmp".
    static std::atomic<unsigned> counter{0};
    QByteArray tempName;
    FileDescriptor fd;
    int openError = EEXIST;
    // O_EXCL fails with EEXIST on a name that is already taken, and only that error leads to
    // another name. Any other error stops the loop at once, and there are at most 100 tries.
    for (int attempt = 0; attempt < 100 && !fd.isOpen() && openError == EEXIST; ++attempt) {
        tempName = folder + '/' + base + '.' + QByteArray::number(qlonglong(::getpid())) + '.' +
                   QByteArray::number(counter++) + ".tmp";
        // 0666 less the umask, as for any new file; an old file's mode is copied below.
        fd.reset(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        openError = fd.isOpen() ? 0 : errno;
    }
    if (!fd.isOpen()) {
        // A refused new file in the folder falls back to writing in place, but only for a file
        // that already exists.
        if (existed && (openError == EACCES || openError == EPERM))
            return writeInPlace(target, content, error);
        return setError(error, "cannot create a temporary file", openError);
    }

    // errno is saved first because the close and `unlink` may change it. Removing the temporary
    // file leaves the folder as it was, with the old file untouched.
    const auto abandon = [&](const char* what) {
        const int saved = errno;
        fd.reset();
        ::unlink(tempName.constData());
        return setError(error, what, saved);
    };
    if (existed) {
        // Keeps the owner when allowed (root rewriting a user's file); otherwise it is ours.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        // 07777 keeps the permission, set-ID and sticky bits without the file-type bits. This runs
        // after `fchown`, which may clear the set-ID bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return abandon("cannot set the permissions");
    }
    if (!finish(fd, content))
        return abandon("write failed");
    // The temporary file sits in the same folder, so `rename` replaces the target in one step. A
    // link that was followed stays a link, and its final target is the file replaced.
    if (::rename(tempName.constData(), target.constData()) != 0)
        return abandon("cannot replace the file");
    return true;
}

} // namespace zt
