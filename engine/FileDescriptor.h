// An owned file descriptor, closed once by its last owner; -1 when it holds none. And the
// opening of files the user names, which must not wait.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace zt {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() { reset(); }

    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // Reads as the number, so code handing it to a loader or a system call stays as it is.
    operator int() const { return fd; }
    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }

    // Hands the descriptor to a new owner (a file object, or a close whose result counts).
    int release() { return std::exchange(fd, -1); }

    // Closes what it holds and takes `newFd` (-1: nothing).
    void reset(int newFd = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = newFd;
    }

private:
    int fd = -1;
};

// Opens a file for reading, without waiting: an open of a named pipe would wait for a writer
// that may never come. Anything but a regular file (pipe, device, folder) is not opened. The
// descriptor reads as any other once open; -1 when there is none.
inline int openRegularFile(const char* path)
{
    FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!file.isOpen() || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int flags = ::fcntl(file, F_GETFL);
    if (flags == -1 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return -1;
    return file.release();
}

} // namespace zt
