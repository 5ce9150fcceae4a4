// Writing a file whole, so that a failure never leaves it half written. Shared by the program
// (settings, palette and option files) and the savers (their output files), which carry their
// own copy like the file functions.
//
// The content goes to a temporary file in the same folder, renamed over the old file only once
// it is complete, so a full disk or a size limit leaves the old file as it was and never a part
// of the new one under its name. Where the folder allows no new file but the file itself is
// writable, the file is written in place. A file without write permission (its own mode bits as
// well as access(): root passes that for every file) or that is no regular file is never written.
// A replaced file keeps its permissions (and owner, where allowed). Paths are bytes.
#ifndef ZOETRA_WHOLE_FILE_H
#define ZOETRA_WHOLE_FILE_H

#include <cstddef>
#include <string>

#include <sys/types.h>

class WholeFile {
public:
    enum class Links {
        Follow, // a symbolic link stays a link and its final target gets the content
        Refuse, // a symbolic link at the path is not written through
    };
    enum class Existing {
        Replace, // the content replaces an existing file
        Keep,    // an existing file stays as it is; only a missing one is made
    };
    enum class Failure { None, Link, NotRegular, ReadOnly, Create, Open, Permissions, Write, Rename };

    WholeFile() = default;
    ~WholeFile(); // a file neither committed nor abandoned is abandoned
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Prepares the file at `path`; `newMode` gives the permissions of a file that did not exist
    // yet (less the umask). False when it cannot be written; failure() says why.
    bool begin(const char* path, mode_t newMode, Links links = Links::Follow, Existing existing = Existing::Replace);

    // Where the content goes; -1 when an existing file is kept.
    int fd() const { return descriptor; }
    // Writes all bytes; false, remembered for commit(), when they could not all be written.
    bool write(const void* bytes, size_t count);

    // Puts the content written so far in place of the file. With `written` false (a write of
    // the caller's own failed) the content is dropped instead. False when the file does not
    // hold the new content; the old one then stays (written in place: as far as it was
    // overwritten).
    bool commit(bool written = true);

    Failure failure() const { return failed; }
    int error() const { return errorNumber; } // the system error number of the failure

private:
    bool fail(Failure why, int code);
    void abandon();

    std::string target;   // the file that gets the content (the end of a chain of links)
    std::string tempPath; // empty when written in place or kept
    int descriptor = -1;
    bool replacing = false; // an old file is replaced through the temporary file
    bool writeFailed = false;
    Failure failed = Failure::None;
    int errorNumber = 0;
};

#endif
