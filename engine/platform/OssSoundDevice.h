// The Open Sound System's digital audio device "/dev/dsp".
#pragma once

#include "platform/SoundDevice.h"

namespace zt::platform {

// Holds only the device path; each call works on the descriptor the caller passes, so one object
// can serve several opens.
class OssSoundDevice : public SoundDevice {
public:
    explicit OssSoundDevice(const char* path = "/dev/dsp") : path(path) {}
    int open() override;
    int setFormat(int fd, int& bits) override;
    int setChannels(int fd, int& channels) override;
    int setRate(int fd, int& samplesPerSecond) override;
    int sync(int fd) override;
    int reset(int fd) override;
    int setVolume(int fd, int leftAndRight) override;
    ssize_t write(int fd, const void* data, size_t length) override;
    int close(int fd) override;

private:
    // Stored as given, not copied, so the caller's string must outlive the device.
    const char* path;
};

} // namespace zt::platform
