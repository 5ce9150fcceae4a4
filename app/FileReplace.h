// Writing a whole file so that a failure never leaves it half written: used for the settings
// file, palette files and the savers' option files.
#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

enum class LinkPolicy {
    Follow, // a symbolic link stays a link and its final target gets the content
    Refuse, // a symbolic link at the path is not written through (files nobody chose by hand)
};

// Puts `content` in place of the file at `path`. Through a temporary file in the same folder,
// renamed over the old file once completely written and on disk, so a full disk or a size limit
// leaves the old file as it was. Where the folder does not allow a new file but the file itself
// is writable, the file is written in place. A file without write permission (its own mode, not
// only access(): root passes that for every file) or that is no regular file is never replaced.
// The new file keeps the old one's permissions (and owner, where allowed). Paths are bytes: a
// folder name need not be valid UTF-8. False, with the reason in `error`, when nothing was written
// or the write failed.
bool replaceFileContent(const QByteArray& path, const QByteArray& content, QString* error,
                        LinkPolicy links = LinkPolicy::Follow);

} // namespace zt
