// Plays a project's sound on the sound device while the playback loop shows the pictures.
// For every play a forked child decodes the sound frame by frame and writes it to the device;
// the device's blocking writes pace it. The child converts to what the device takes (8-bit,
// mono) and, for forced frame times, drops or repeats sample frames the device rate cannot
// match.
#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>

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
    // The child's whole life: plays from startFrame to the last frame, then ends.
    [[noreturn]] void playInChild(pid_t parent);
    // Puts the bytes of one frame in outputPointer/chunkLen as the device takes them.
    void adaptRate(uint32_t s);
    void convertToEightBit();
    void convertToMono();

    ProjectData* projectData;
    FrameData* playCursor = nullptr;
    FrameData* lastSoundRecord = nullptr;
    FrameData* walker = nullptr;
    [[maybe_unused]] QWidget* parentWidget; // the player window, kept for its lifetime
    DecodeAudioFn decodeAudio;
    int soundFd = -1;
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
    int dspFd = -1; // -1 while the device is not open
    int lastResult = 0;
    int frameCount;
    int startFrame = 1;
    pid_t childPid = -1;
    uint32_t adaptInterval = 0;
    bool toMono = false;
    bool toEightBit = false;
    bool childRunning = false;
    bool dropMode = false;

    // The device and process services this player was set up with.
    zt::platform::SoundDevice* device = nullptr;
    zt::platform::Process* processes = nullptr;
    // Bytes of chunkBuffer holding decoded sound of the last chunk, for the frames after it.
    uint32_t chunkValid = 0;
};
