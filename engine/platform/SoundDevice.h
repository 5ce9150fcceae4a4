// The digital sound device: open, the handful of settings the player needs, writes, close.
// The player's sound output speaks to it only through these named operations, so a forked
// sound child works the same on the real OSS device and on the capture stand-in, and the
// device's own request codes stay inside its backend.
#pragma once

#include <memory>
#include <sys/types.h>

#include "platform/ScopedService.h"

namespace zt::platform {

// The operations a device can be asked for besides writing; the capture stand-in can be told
// to fail any of them.
enum class SoundOperation { Format, Channels, Rate, Sync, Reset, Volume };

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // A descriptor open for writing, or -1.
    virtual int open() = 0;
    // Each setting asks for a value and the device answers with the one it takes through the
    // same argument. -1 = the request failed.
    // Sample format by its size in bits: 8 unsigned, 16 signed little-endian.
    virtual int setFormat(int fd, int& bits) = 0;
    virtual int setChannels(int fd, int& channels) = 0;
    virtual int setRate(int fd, int& samplesPerSecond) = 0;
    // Waits until the device has played what it holds.
    virtual int sync(int fd) = 0;
    // Drops what the device still holds, at once.
    virtual int reset(int fd) = 0;
    // The mixer's master volume: left in the low byte, right in the next (0 ... 100 each).
    virtual int setVolume(int fd, int leftAndRight) = 0;
    virtual ssize_t write(int fd, const void* data, size_t length) = 0;
    virtual int close(int fd) = 0;
};

// The process-wide sound device: the default (the real one, or the capture stand-in when the
// trusted environment holds ZOETRA_FAKE_DSP) unless a ScopedService<SoundDevice> replaces it.
SoundDevice& soundDevice();

// The default device as the environment chooses it (ZOETRA_FAKE_DSP=<dir>[,caps]).
std::unique_ptr<SoundDevice> makeSoundDeviceFromEnvironment();

} // namespace zt::platform
