// Plays a project's sound on the sound device while the playback loop shows the pictures.
// For every play a forked child decodes the sound frame by frame and writes it to the device;
// the device's blocking writes pace it. The child converts to what the device takes (8-bit,
// mono) and, for forced frame times, drops or repeats sample frames the device rate cannot
// match.
#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>

#include "FileDescriptor.h"
#include "ZTAudio.h"

class QWidget;

namespace zt::platform {
class SoundDevice;
class Process;
}

class ZTPlayAudio : public ZTAudio {
public:
    ZTPlayAudio(ProjectData* pd, QWidget* parent, const char* path, DecodeAudioFn decodeAudio);
    ~ZTPlayAudio();

    int openAudio();  // 0 ready, 1 no sound output
    int openDevice(); // 0 ready, 1 failure
    void setVolume(int v);
    int startFilling(int start);
    void setSpeed(uint32_t arg);
    void startAudio();
    void stopAudio();
    void restartFilling() {}

    // What a player and its tests may look at.
    pid_t childProcess() const { return childPid; }
    bool isChildRunning() const { return childRunning; }
    int lastStatus() const { return lastResult; }
    bool convertsToMono() const { return toMono; }
    bool convertsToEightBit() const { return toEightBit; }
    bool dropsSamples() const { return dropMode; }
    uint32_t adaptationInterval() const { return adaptInterval; }
    uint32_t deviceRate() const { return actualRate; }
    uint32_t playRate() const { return wantedRate; }
    uint32_t soundBytes() const { return totalSoundBytes; }

private:
    // The open device; closed through the device that opened it, once.
    class DeviceDescriptor {
    public:
        DeviceDescriptor() = default;
        ~DeviceDescriptor() { reset(); }
        DeviceDescriptor(const DeviceDescriptor&) = delete;
        DeviceDescriptor& operator=(const DeviceDescriptor&) = delete;
        void open(zt::platform::SoundDevice& on);
        void reset();
        int get() const { return fd; }
        bool valid() const { return fd >= 0; }
        zt::platform::SoundDevice* device() const { return owner; }

    private:
        zt::platform::SoundDevice* owner = nullptr;
        int fd = -1;
    };

    // The child's whole life: plays from startFrame to the last frame, then ends.
    [[noreturn]] void playInChild(pid_t parent);
    // Frame with sound: makes chunkBuffer start with this frame's chunk of `size` bytes,
    // decoding the next chunk with sound behind what was decoded beyond the chunk before.
    void fetchChunk(uint32_t size);
    // At a start on a frame without sound: the chunk of the last frame with sound before it.
    void fetchChunkBefore();
    // Puts `length` bytes of the chunk from `from` on into the frame's output, made up to
    // `atLeast` with silence where the chunk has no more.
    void sliceChunk(uint64_t from, uint64_t length, uint32_t atLeast);
    // The last frame of the run of frames without sound after frame `soundFrame` (itself
    // when a frame with sound or the end follows).
    int lastSilentFrameAfter(const FrameData* soundRecord, int soundFrame) const;
    // Puts the bytes of one frame in outputPointer/chunkLen as the device takes them.
    void adaptRate(uint32_t s);
    void convertToEightBit();
    void convertToMono();

    FrameData* playCursor = nullptr;
    FrameData* lastSoundRecord = nullptr;
    FrameData* walker = nullptr;
    [[maybe_unused]] QWidget* parentWidget; // the player window, kept for its lifetime
    zt::FileDescriptor soundFd;
    uint32_t actualRate = 0;
    uint32_t totalSoundBytes = 0;
    uint32_t wantedRate = 0;
    uint32_t forcedTime = 1;
    uint32_t lastSoundFrame = 1;
    // Two chunks long: the child decodes a chunk behind up to one chunk of held bytes.
    std::unique_ptr<uint8_t[]> chunkBuffer;
    std::unique_ptr<uint8_t[]> outputBuffer;
    uint8_t* outputPointer = nullptr;
    uint32_t chunkLen = 0;
    DeviceDescriptor dspFd;
    int lastResult = 0;
    int frameCount;
    int startFrame = 1;
    pid_t childPid = -1;
    uint32_t adaptInterval = 0;
    bool toMono = false;
    bool toEightBit = false;
    bool childRunning = false;
    bool dropMode = false;

    zt::platform::Process* processes = nullptr;
    // The child's view of chunkBuffer: the current chunk's bytes, then those decoded beyond it.
    uint32_t chunkSize = 0;
    uint32_t chunkExtra = 0;
    FrameData* decodeCursor = nullptr; // the next record to decode, number decodeFrameNumber
    int decodeFrameNumber = 1;
    // One frame's bytes before the rate adaptation and the conversions work on them.
    std::unique_ptr<uint8_t[]> frameBuffer;
};
