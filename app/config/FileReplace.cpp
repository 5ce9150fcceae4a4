/*
 * Writes a whole file through WholeFile and reads the start of a regular file. replaceFileContent
 * begins a WholeFile with the chosen link rule, writes all the content and commits. A failure at
 * begin or commit becomes a message built from describe's reason and the strerror text of the
 * saved error number. readFileStart reads a plain file in a loop until the limit or end of file
 * and reports the length fstat gave.
 */
#include "config/FileReplace.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"
#include "whole_file.h"

namespace zt {

namespace {

// Write and None share the generic text.
const char* describe(WholeFile::Failure failure)
{
    switch (failure) {
    case WholeFile::Failure::Link: return "not written through a symbolic link";
    case WholeFile::Failure::NotRegular: return "not a regular file";
    case WholeFile::Failure::ReadOnly: return "the file is read-only";
    case WholeFile::Failure::Create: return "cannot create a temporary file";
    case WholeFile::Failure::Open: return "cannot open the file";
    case WholeFile::Failure::Permissions: return "cannot set the permissions";
    case WholeFile::Failure::Rename: return "cannot replace the file";
    case WholeFile::Failure::Write:
    case WholeFile::Failure::None: break;
    }
    return "write failed";
}

} // namespace

bool replaceFileContent(const QByteArray& path, const QByteArray& content, QString* error, LinkPolicy links)
{
    WholeFile file;
    const auto linkRule = links == LinkPolicy::Refuse ? WholeFile::Links::Refuse : WholeFile::Links::Follow;
    // 0666 less the umask, as for any new file; an old file keeps its own mode.
    bool done = file.begin(path.constData(), 0666, linkRule);
    if (done) {
        file.write(content.constData(), size_t(content.size()));
        done = file.commit();
    }
    // The message is built only on failure and only when the caller passed somewhere to put it, as
    // the reason, then ": ", then the system error text.
    if (!done && error)
        *error = QString::fromLatin1(describe(file.failure())) + QLatin1String(": ") +
                 QString::fromLocal8Bit(std::strerror(file.error()));
    return done;
}

// The buffer is sized to `limit` first and cut to the bytes actually read. The length comes from
// fstat before any reading.
bool readFileStart(const QByteArray& path, qsizetype limit, QByteArray* content, qint64* fileSize)
{
    const FileDescriptor fd(openRegularFile(path.constData()));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd, &info) != 0)
        return false;
    content->resize(limit);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, content->data() + got, size_t(limit - got));
        // A read interrupted by a signal is retried, not treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // End of file stops early. A 100-byte file with a limit of 4096 gives 100 bytes.
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    content->resize(got);
    if (fileSize)
        *fileSize = qint64(info.st_size);
    return true;
}

} // namespace zt
