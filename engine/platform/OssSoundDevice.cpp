/*
 * Talks to an OSS device node through open, ioctl, write and close. Open and each ioctl are
 * retried while a signal interrupts them. Each call returns the system's result, -1 on failure,
 * and the device's answer is written back into the reference argument.
 */
#include "platform/OssSoundDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <unistd.h>

namespace zt::platform {

namespace {

// Only EINTR is retried; any other failure returns at once with errno set.
int ask(int fd, unsigned long request, int* arg)
{
    int r;
    do {
        r = ::ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

} // namespace

int OssSoundDevice::open()
{
    // Close-on-exec: a program the player starts must not keep the device busy.
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_CLOEXEC);
    } while (fd == -1 && errno == EINTR);
    return fd;
}

int OssSoundDevice::setFormat(int fd, int& bits)
{
    // The sample size doubles as the format code: 8 is AFMT_U8, 16 is AFMT_S16_LE.
    static_assert(AFMT_U8 == 8 && AFMT_S16_LE == 16);
    return ask(fd, SNDCTL_DSP_SETFMT, &bits);
}

int OssSoundDevice::setChannels(int fd, int& channels)
{
    return ask(fd, SNDCTL_DSP_CHANNELS, &channels);
}

int OssSoundDevice::setRate(int fd, int& samplesPerSecond)
{
    return ask(fd, SNDCTL_DSP_SPEED, &samplesPerSecond);
}

int OssSoundDevice::sync(int fd)
{
    return ask(fd, SNDCTL_DSP_SYNC, nullptr);
}

int OssSoundDevice::reset(int fd)
{
    return ask(fd, SNDCTL_DSP_RESET, nullptr);
}

// The value is passed by copy, so the device's answer is discarded.
int OssSoundDevice::setVolume(int fd, int leftAndRight)
{
    return ask(fd, SOUND_MIXER_WRITE_VOLUME, &leftAndRight);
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
