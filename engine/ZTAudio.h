// A project's sound as one continuous byte stream, cut into the pieces that belong to frames.
// The loader hands the sound over in chunks (one decodeAudio call per frame record with sound)
// whose lengths need not match the frames' durations; this class joins and re-cuts them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <zoetra/plugin_api.h>

#include "FileDescriptor.h"

class ZTAudio {
public:
    // Opens `path` read-only for itself, so sound can be read apart from picture decoding.
    ZTAudio(ProjectData* pd, const char* path, DecodeAudioFn decodeAudio);
    ~ZTAudio();

    ZTAudio(const ZTAudio&) = delete;
    ZTAudio& operator=(const ZTAudio&) = delete;

    // `count` own output buffers of `size` bytes each, then the stream at frame 1.
    bool initAudio(uint32_t count, uint32_t size);
    // The same with buffers the caller owns; only the decode buffer is allocated here.
    bool initAudio(char** buffers, uint32_t count, uint32_t size);

    // The sound of frame n (1-based) in buffer 0. Consecutive frames read on without a jump.
    // size 0 when the piece cannot be held.
    void getFrameAudio(int n, uint8_t*& buffer, uint32_t& size);
    // The next `ms` milliseconds / `samples` sample frames of the stream in buffer 0.
    void getAudio(uint32_t ms, uint8_t*& buffer, uint32_t& size);
    void getAudioSamples(uint32_t samples, uint8_t*& buffer, uint32_t& size);

    void gotoFrame(int n);
    void gotoMs(uint32_t ms);
    void fillBuffer(int i);
    void clearAudio(void* buffer, uint32_t length);

    bool isValid() const { return valid; }

    // Rounds a byte count up to whole sample frames of s bytes, by the program's own rule:
    // (x div s + s - 1) * s when x is not a multiple of s.
    static uint32_t adjustToSampleFrames(uint32_t x, uint32_t s);
    // Largest piece buffer 0 is grown to; a larger piece is not played.
    static constexpr uint32_t kMaxPieceBytes = 64u << 20;

protected:
    // Bytes per sample frame as the fills count it, and as the positioning counts it.
    uint32_t fillSampleFrameSize() const;
    uint32_t seekSampleFrameSize() const;
    // Bytes of t milliseconds, adjusted to whole sample frames (capped at kMaxPieceBytes + 1).
    uint32_t bytesForMs(uint32_t t, uint32_t s) const;
    // Positions the stream at the byte offset `target` (before adjustment).
    void seekTo(double target);
    // Makes buffer 0 hold `bytes`; false when it cannot.
    bool reserveBuffer0(uint32_t bytes);
    // Fills buffer 0 with the next `bytes` of sound and hands it out (size 0 when it cannot).
    void fillPiece(uint32_t bytes, uint8_t*& buffer, uint32_t& size);
    // Clamps a decodeAudio result to what the decode buffer can hold.
    uint32_t decodedLength(int32_t result) const;
    // Moves soundCursor on to the next record with sound; false at the end of the sound.
    bool nextSoundRecord();

    ProjectData* projectData;
    FrameData* soundCursor = nullptr;
    FrameData* frameCursor = nullptr;
    std::vector<uint8_t*> buffers;
    std::unique_ptr<uint8_t[]> decodeBuffer;
    uint32_t bufferCount = 0;
    uint32_t bufferSize = 0;
    int lastFrame = 0;
    DecodeAudioFn decodeAudio;
    zt::FileDescriptor fd; // -1 when the project file could not be opened
    bool externalBuffers = false;
    bool valid = false;
    bool endOfSound = false;
    uint32_t filled = 0;
    uint32_t chunkPosition = 0;
    uint32_t soundFrame = 1;
    uint32_t chunkLength = 0;

    // Our own storage behind `buffers`, and what each buffer can hold. Buffer 0 grows into an
    // own block even when the caller owns the others, and never shrinks.
    std::vector<std::unique_ptr<uint8_t[]>> ownedBuffers;
    std::vector<uint32_t> capacities;

    friend struct ZTAudioProbe;
};
