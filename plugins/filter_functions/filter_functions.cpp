#include "filter_functions.h"

#include <cerrno>
#include <unistd.h>

int32_t DosSetFilePtr(int fd, int32_t offset, int32_t whence, uint32_t* newPosition)
{
    // Only the three origins of the interface; lseek's further ones (holes, data) are not part of it.
    if (whence < 0 || whence > 2) {
        if (newPosition)
            *newPosition = 0xFFFFFFFFu;
        return -1;
    }
    const off_t pos = lseek(fd, offset, whence);
    // Positions past 2 GiB cannot be told apart from the failure value; treat them as failures.
    const int32_t result = (pos < 0 || pos > INT32_MAX) ? -1 : static_cast<int32_t>(pos);
    if (newPosition)
        *newPosition = static_cast<uint32_t>(result);
    return result;
}

int32_t DosRead(int fd, void* buffer, uint32_t count, uint32_t* done)
{
    ssize_t n;
    do {
        n = read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int err = errno;
        if (done)
            *done = 0xFFFFFFFFu;
        return err;
    }
    if (done)
        *done = static_cast<uint32_t>(n);
    return 0;
}

int32_t DosWrite(int fd, const void* buffer, uint32_t count, uint32_t* done)
{
    // One write() may take fewer bytes than asked; callers only test the result, so a short
    // write must not pass as success.
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    uint32_t written = 0;
    while (written < count) {
        const ssize_t n = write(fd, bytes + written, count - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            if (done)
                *done = 0xFFFFFFFFu;
            return err;
        }
        if (n == 0) {
            if (done)
                *done = 0xFFFFFFFFu;
            return EIO;
        }
        written += static_cast<uint32_t>(n);
    }
    if (done)
        *done = written;
    return 0;
}

int32_t DosClose(int fd)
{
    return close(fd);
}
