// A stand-in for the sound device: what is "played" goes into <dir>/dsp.raw and every call is
// logged to <dir>/dsp.log, one line "pid WHAT arg -> answer". Both files are opened for
// appending, so a forked sound child that inherits the descriptor writes into the same file,
// and the lines of parent and child come out in the order they happened.
#pragma once

#include "platform/SoundDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zt::platform {

class CaptureSoundDevice : public SoundDevice {
public:
    struct Capabilities {
        int bits = 0;                      // 0: any sample size; else the only one it answers
        int channels = 0;                  // 0: any channel count; else the only one it answers
        std::vector<int> rates;            // empty: any rate; else it answers the nearest of these
        std::vector<SoundOperation> failing; // operations that fail
        bool failOpen = false;
        bool pace = false; // writes take as long as the sound lasts, so a child plays in real time
    };

    CaptureSoundDevice(std::string dir, Capabilities caps);

    // "<dir>[,bits=N][,channels=N][,rates=N/N/...][,fail=NAME/NAME...][,pace][,noopen]";
    // NAME is SETFMT, CHANNELS, SPEED, SYNC, RESET or VOLUME. Null when the text is malformed.
    static std::unique_ptr<CaptureSoundDevice> fromSetting(std::string_view setting);

    int open() override;
    int setFormat(int fd, int& bits) override { return request(SoundOperation::Format, fd, &bits); }
    int setChannels(int fd, int& channels) override { return request(SoundOperation::Channels, fd, &channels); }
    int setRate(int fd, int& rate) override { return request(SoundOperation::Rate, fd, &rate); }
    int sync(int fd) override { return request(SoundOperation::Sync, fd, nullptr); }
    int reset(int fd) override { return request(SoundOperation::Reset, fd, nullptr); }
    int setVolume(int fd, int leftAndRight) override { return request(SoundOperation::Volume, fd, &leftAndRight); }
    ssize_t write(int fd, const void* data, size_t length) override;
    int close(int fd) override;

    const Capabilities& capabilities() const { return caps; }
    std::string rawPath() const { return dir + "/dsp.raw"; }
    std::string logPath() const { return dir + "/dsp.log"; }

    // The name an operation is logged under: the OSS request's name.
    static const char* requestName(SoundOperation op);

private:
    int request(SoundOperation op, int fd, int* arg);
    void log(const char* line);
    int answer(SoundOperation op, int asked) const;

    std::string dir;
    std::string rawFile;
    std::string logFile;
    Capabilities caps;
    // The format the device was last set to, for the pacing of writes.
    int currentBits = 8;
    int currentChannels = 1;
    int currentRate = 8000;
    // Pacing: when the first write of the stream came, and the bytes written since.
    double pacedFrom = 0;
    uint64_t pacedBytes = 0;
};

} // namespace zt::platform
