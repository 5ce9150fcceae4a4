// A loader for the preview tests: a text file starting "ZTPREVIEWFAKE" whose key=value lines
// give the pixel format, size, frame count, durations, key frames and sound. Every picture is
// predictable from its frame number, row and column; every sound byte is `soundByte`.
//
//   LUT8: index (frame + x + 2y) & 255, palette entry i = (i, 255 - i, 7i & 255)
//   BGR3: bytes blue 4x, green 4y, red 10 x frame (each & 255)
//   R555: red frame & 31, green x & 31, blue y & 31
#include <zoetra/plugin_api.h>

#include "ScriptedLoader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

namespace scripted = zt::test::scripted;

// First line of every script, newline included; isProject tests for it and readScript requires it.
constexpr char kMagic[] = "ZTPREVIEWFAKE\n";

// Settings of the current file; keys it leaves out keep these defaults.
struct Script {
    uint32_t format = FOURCC_LUT8;
    uint32_t width = 64;
    uint32_t height = 48;
    uint32_t frames = 10;
    uint32_t timecode = 40;
    uint32_t keyEvery = 1; // 1: every frame is a key frame
    bool delta = false;
    uint32_t rate = 0; // 0: no sound
    uint32_t bits = 8;
    uint32_t channels = 1;
    int soundByte = 200;
};

// Shared by all entry points: calls numbers frames since initProject, target is the buffer
// initDecodeFrame last gave, decodes counts decodeFrame calls.
Script script;
uint32_t calls = 0;
DisplayData* target = nullptr;
int decodes = 0;

uint32_t fourcc(const std::string& v)
{
    if (v == "LUT8") return FOURCC_LUT8;
    if (v == "BGR3") return FOURCC_BGR3;
    if (v == "R555") return FOURCC_R555;
    if (v == "RGB3") return FOURCC_RGB3;
    // Any other value is read as a number, with 0x for hex; text that is no number gives 0.
    return uint32_t(std::strtoul(v.c_str(), nullptr, 0));
}

// Only the file's start is read: the scripts are short.
bool readScript(int fd)
{
    // Settings fill a local copy that replaces the script only if the file is accepted, so a
    // refused file leaves the previous one in force.
    Script parsed;
    const bool ok = scripted::forEachSetting(scripted::readHead(fd, 4095), kMagic,
                                             [&parsed](const std::string& key, const std::string& value) {
        const uint32_t n = uint32_t(std::strtoul(value.c_str(), nullptr, 0));
        if (key == "format") parsed.format = fourcc(value);
        else if (key == "width") parsed.width = n;
        else if (key == "height") parsed.height = n;
        else if (key == "frames") parsed.frames = n;
        else if (key == "timecode") parsed.timecode = n;
        else if (key == "keyEvery") parsed.keyEvery = n;
        else if (key == "delta") parsed.delta = n != 0;
        else if (key == "rate") parsed.rate = n;
        else if (key == "bits") parsed.bits = n;
        else if (key == "channels") parsed.channels = n;
        else if (key == "soundByte") parsed.soundByte = int(n);
    });
    if (ok)
        script = parsed;
    return ok;
}

uint32_t soundBytesPerFrame()
{
    // The 64-bit product keeps rate x timecode from overflowing: 8000 per second at 40 ms is 320
    // samples, times 1 byte and 1 channel, 320 bytes.
    return uint32_t(uint64_t(script.rate) * script.timecode / 1000 * (script.bits / 8) * script.channels);
}

} // namespace

extern "C" {

ZT_PLUGIN_EXPORT int previewFakeDecodes()
{
    return decodes;
}

int32_t isProject(int32_t fd)
{
    return scripted::startsWith(fd, kMagic);
}

ErrorInfo* initProject(int32_t fd, ProjectData* pd)
{
    static ErrorInfo error;
    // Resetting calls restarts frame numbering at 1 for each project opened.
    calls = 0;
    if (!readScript(fd))
        return scripted::refuse(error, "not a preview test file");
    pd->kind = KIND_ANIMATION;
    std::strcpy(pd->name, "PreviewFake");
    pd->colorSpace = script.format;
    pd->width = uint16_t(script.width);
    pd->height = uint16_t(script.height);
    pd->frameCount = script.frames;
    pd->flags = script.delta ? DELTA_FRAMES : 0;
    for (int i = 0; i < 256; ++i)
        pd->palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(7 * i), 0};
    // Sound fields are set only for a nonzero rate; maxAudioChunk equals each frame's audioSize.
    if (script.rate) {
        pd->hasAudio = 1;
        pd->samplesPerSecond = script.rate;
        pd->bitsPerSample = script.bits;
        pd->channels = script.channels;
        pd->maxAudioChunk = soundBytesPerFrame();
    }
    return nullptr;
}

int32_t exNextFrame(int32_t, ProjectData*, FrameData* frame)
{
    ++calls;
    frame->timecode = script.timecode;
    frame->dataSize = 100;
    // Frame number 1, 2, ... goes into loaderData, which decodeFrame uses as k.
    frame->loaderData = calls;
    frame->width = uint16_t(script.width);
    frame->height = uint16_t(script.height);
    // keyEvery 0 counts as 1; with 3, frames 1, 4, 7 are key frames.
    const uint32_t every = script.keyEvery ? script.keyEvery : 1;
    frame->flags = (calls - 1) % every == 0 ? KEY_FRAME : 0;
    frame->audioSize = script.rate ? soundBytesPerFrame() : 0;
    // With frames=3, calls 1 and 2 return 0 and call 3 returns 1.
    return calls < script.frames ? 0 : 1;
}

void initDecodeFrame(int32_t, ProjectData*, DisplayData* picture)
{
    if (picture)
        target = picture;
}

void decodeFrame(FrameData* frame)
{
    // Counted before the checks, so a call with no buffer still counts.
    ++decodes;
    if (!target || !target->pixels)
        return;
    const uint32_t k = frame->loaderData;
    for (uint32_t y = 0; y < target->height; ++y) {
        uint8_t* row = target->pixels + size_t(y) * target->bytesPerLine;
        // Only width pixels per row are written, at bytesPerLine steps, so padding keeps its
        // bytes; RGB3 writes nothing. LUT8 frame 1 at (3, 2) is 1 + 3 + 4 = 8.
        for (uint32_t x = 0; x < target->width; ++x) {
            if (script.format == FOURCC_LUT8) {
                row[x] = uint8_t(k + x + 2 * y);
            } else if (script.format == FOURCC_BGR3) {
                row[3 * x] = uint8_t(4 * x);
                row[3 * x + 1] = uint8_t(4 * y);
                row[3 * x + 2] = uint8_t(10 * k);
            } else if (script.format == FOURCC_R555) {
                // Frame in bits 10 to 14, x in 5 to 9, y in 0 to 4, low byte first.
                const uint16_t v = uint16_t((k & 31) << 10 | (x & 31) << 5 | (y & 31));
                row[2 * x] = uint8_t(v & 0xFF);
                row[2 * x + 1] = uint8_t(v >> 8);
            }
        }
    }
}

int32_t decodeAudio(int32_t, FrameData* frame, uint8_t* buffer)
{
    if (!frame || !buffer)
        return 0;
    // memset stores the low byte of soundByte into all audioSize bytes.
    std::memset(buffer, script.soundByte, frame->audioSize);
    return int32_t(frame->audioSize);
}

} // extern "C"
