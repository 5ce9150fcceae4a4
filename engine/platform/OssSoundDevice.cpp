#include "platform/OssSoundDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zt::platform {

int OssSoundDevice::open()
{
    // Close-on-exec: a program the player starts must not keep the device busy.
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_CLOEXEC);
    } while (fd == -1 && errno == EINTR);
    return fd;
}

int OssSoundDevice::request(int fd, unsigned long req, int* arg)
{
    return ::ioctl(fd, req, arg);
}

ssize_t OssSoundDevice::write(int fd, const void* data, size_t length)
{
    return ::write(fd, data, length);
}

int OssSoundDevice::close(int fd)
{
    return ::close(fd);
}

} // namespace zt::platform
