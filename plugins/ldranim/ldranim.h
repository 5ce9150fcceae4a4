// The DL loader's file layout and the helpers behind its entry points, shared with the tests
// and the fuzz target that compile the loader in directly.
#pragma once

#include <zoetra/plugin_api.h>

#include <cstdint>

namespace ldranim {

inline constexpr uint8_t kVersion = 2;
inline constexpr uint32_t kFormatOffset = 1;
inline constexpr uint32_t kScreenCountOffset = 42;
inline constexpr uint32_t kPlayListLengthOffset = 43;
inline constexpr uint32_t kPaletteOffset = 47;
inline constexpr uint32_t kPaletteBytes = 768;
inline constexpr uint32_t kScreenStart = kPaletteOffset + kPaletteBytes; // 815
inline constexpr uint32_t kScreenWidth = 320;
inline constexpr uint32_t kScreenHeight = 200;
inline constexpr uint32_t kScreenBytes = kScreenWidth * kScreenHeight; // 64000
inline constexpr uint32_t kFrameTime = 40;                            // ms per play-list tick
inline constexpr uint16_t kPauseWord = 0xFFFF;
inline constexpr int32_t kCodecUncompressed = 1;
inline constexpr int32_t kCodecDummy = 100;
// exNextFrame's answer for a play list that cannot be read or names a picture the file lacks.
inline constexpr int32_t kErrorInFile = 2;
// The QuickTime test gives up (and says "not QuickTime") after this many atoms.
inline constexpr uint32_t kMaxQuicktimeAtoms = 65536;

struct PictureFormat {
    uint16_t width;
    uint16_t height;
    uint32_t perScreen; // P
    uint32_t columns;   // G, also the number of grid rows
};

inline constexpr PictureFormat kFormats[3] = {
    {320, 200, 1, 1},
    {160, 100, 4, 2},
    {80, 50, 16, 4},
};

} // namespace ldranim

// 1 when the file looks like a QuickTime movie (its atoms are walked from offset 0).
int32_t isQuicktime(int32_t fd);
// Reverses the four bytes of *value (big-endian file word to host order).
void LongToIntel(uint32_t* value);
// Fills the record of a picture frame for picture `picture`.
void InitDLFrame(ProjectData* pd, FrameData* frame, uint32_t picture);
// Reads one picture's rows from its screen, leaves them packed (width x height bytes) at the
// start of the read buffer and copies them into the picture buffer given to initDecodeFrame.
void decodeUNCOMP(FrameData* frame);
