// The digital sound device: open, requests, writes, close. The player's sound output speaks
// to it only through this interface, so a forked sound child works the same on the real OSS
// device and on the capture stand-in.
#pragma once

#include <memory>
#include <sys/types.h>

namespace zt::platform {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // A descriptor open for writing, or -1.
    virtual int open() = 0;
    // An OSS request (SNDCTL_DSP_*, SOUND_MIXER_WRITE_VOLUME) on the descriptor; the device
    // writes its answer back through arg. Requests without an argument take null. -1 = failed.
    virtual int request(int fd, unsigned long req, int* arg) = 0;
    virtual ssize_t write(int fd, const void* data, size_t length) = 0;
    virtual int close(int fd) = 0;
};

// The process-wide sound device. By default the real one, or the capture stand-in when the
// trusted environment holds ZOETRA_FAKE_DSP. setSoundDevice(nullptr) brings back the default;
// the caller keeps the object it sets alive until it is replaced.
SoundDevice& soundDevice();
void setSoundDevice(SoundDevice* replacement);

// The default device as the environment chooses it (ZOETRA_FAKE_DSP=<dir>[,caps]).
std::unique_ptr<SoundDevice> makeSoundDeviceFromEnvironment();

} // namespace zt::platform
