// An owned file descriptor, closed once by its last owner; -1 when it holds none.
#pragma once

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

} // namespace zt
