// Writing a whole file so that a failure never leaves it half written: used for the settings
// file, palette files and the savers' option files. And reading the start of such a file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace zt {

enum class LinkPolicy {
    Follow, // a symbolic link stays a link and its final target gets the content
    Refuse, // a symbolic link at the path is not written through (files nobody chose by hand)
};

// Puts `content` in place of the file at `path`, through WholeFile (whole_file.h): a temporary
// file in the same folder renamed over the old file once complete, in place where only the file
// is writable; a read-only file or one that is no regular file is never replaced. A new file gets
// 0666 less the umask. False, with the reason in `error`, when nothing was written or the write
// failed.
bool replaceFileContent(const QByteArray& path, const QByteArray& content, QString* error,
                        LinkPolicy links = LinkPolicy::Follow);

// The first `limit` bytes of the file at `path` (fewer when it is shorter) in `content`, and its
// length in `fileSize` when asked. Only a regular file is read (openRegularFile): a named pipe or
// a device would keep the reader waiting. False when the file could not be opened or read.
bool readFileStart(const QByteArray& path, qsizetype limit, QByteArray* content, qint64* fileSize = nullptr);

} // namespace zt
