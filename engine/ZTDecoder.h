// Makes a picture buffer hold frame n of a project by driving the project's loader.
#pragma once

#include <cstdint>
#include <memory>

#include <zoetra/plugin_api.h>

#include "ZTModuleBase.h"

class ZTCSpaceConverter;

class ZTDecoder : public ZTModuleBase {
public:
    // targetFormat 0 (or the project's own format) decodes into the decoder's own buffer;
    // any other format converts each decoded frame through a ZTCSpaceConverter. The sound
    // entry is accepted for the callers' convenience and not used.
    ZTDecoder(ProjectData* pd, int32_t fd, InitDecodeFrameFn initDecodeFrame, DecodeFrameFn decodeFrame,
              DecodeAudioFn decodeAudio, uint32_t targetFormat);
    ~ZTDecoder();

    ZTDecoder(const ZTDecoder&) = delete;
    ZTDecoder& operator=(const ZTDecoder&) = delete;

    // Frame n (from 1, along the whole record chain, loop frames included). `init` starts the
    // loader's decoder for this call and, on RESET_DECODER projects, releases it at the end.
    // `given`, when not null, makes this and later decodes go into the caller's buffer.
    void displayFrame(uint32_t n, bool init, DisplayData* given);

    // Forgets which frame the buffer holds. Whoever relinks or frees the project's frame
    // records calls it (or the next call passes `init`), since the decoder goes on from the
    // record it holds.
    void forgetPosition()
    {
        currentFrame = 0;
        currentFrameData = nullptr;
    }

    // Read and written by the playback loop.
    DisplayData displayData{};
    bool decoderReleased = false;
    int32_t fd = -1;
    ProjectData* projectData = nullptr;
    uint32_t currentFrame = 0;
    FrameData* currentFrameData = nullptr;
    uint32_t targetFormat = 0;
    std::unique_ptr<ZTCSpaceConverter> converter;
    ProjectData targetData{};
    InitDecodeFrameFn loaderInitDecodeFrame = nullptr;
    DecodeFrameFn loaderDecodeFrame = nullptr;

private:
    // The buffer the loader decodes into: the converter's source picture or displayData.
    DisplayData* decodeTarget();
    bool canDecode();
    FrameData* frameAt(uint32_t n) const;
    // The last frame in first..n carrying KEY_FRAME, or 0.
    uint32_t lastKeyFrame(uint32_t first, uint32_t n) const;
    void decodeOne(uint32_t i, FrameData* record);
    void decodeRange(uint32_t first, uint32_t n);
    void restart(uint32_t n);
    void seek(uint32_t n);

    // What the destructor frees: the buffer this decoder allocated, never one it was given.
    uint8_t* ownPixels = nullptr;
};
