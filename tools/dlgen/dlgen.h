// Writer of version-2 DL animation files for tests, benchmarks and fuzz seeds. Every header
// field can be set to a value that lies about the rest of the file, and the file can be cut
// short or followed by junk.
//
// Screen pixels identify where they come from: pixel(picture, row, column) is the value at
// that place of that picture, so a picture read from the wrong screen, slot, row or column
// shows a different pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dlgen {

inline constexpr uint32_t kScreenStart = 815;
inline constexpr uint32_t kScreenBytes = 64000;
inline constexpr uint16_t kPause = 0xFFFF;

struct Geometry {
    uint32_t width;
    uint32_t height;
    uint32_t perScreen; // pictures per screen
    uint32_t columns;   // grid columns (and rows)
};

// Geometry of picture format 0, 1 or 2; any other format is laid out as format 0.
Geometry geometry(uint8_t format);

struct Animation {
    uint8_t version = 2;                     // byte 0
    uint8_t format = 0;                      // byte 1
    std::vector<uint8_t> filler;             // bytes 2..41 (zero-padded; no "moov"/"mdat" by default)
    std::optional<uint8_t> screenCountField; // byte 42; default: `screens`
    std::optional<uint32_t> playListLength;  // bytes 43..46; default: the words in `playList`
    std::vector<uint8_t> palette;            // 768 bytes at 47 (zero-padded); default: testPalette()
    uint32_t screens = 1;                    // screens written from offset 815
    std::optional<size_t> screenBytes;       // keep only this many bytes of the screens (the
                                             // play list still follows them)
    std::vector<uint16_t> playList;          // words written at the end
    std::optional<size_t> truncateAt;        // cut the finished file (before junk) to this size
    std::vector<uint8_t> trailingJunk;       // bytes appended after the play list

    // Play-list helpers.
    Animation& show(uint16_t picture);
    Animation& pause(uint16_t ticks);
    // Shows pictures 0..count-1 in order.
    Animation& showAll(uint32_t count);
};

// The identifying pixel value at (row, column) of picture `picture`.
inline uint8_t pixel(uint32_t picture, uint32_t row, uint32_t column)
{
    return uint8_t(picture * 17u + row * 5u + column);
}

// Palette bytes that exercise the loader's 6-bit masking: entry i has red i & 63, green 63 - (i & 63),
// blue the raw byte i (so 0x40 and 0xFF appear with their high bits set).
std::vector<uint8_t> testPalette();

// File offset of the first pixel of `picture` (rows are 320 bytes apart).
uint64_t pictureOffset(uint8_t format, uint32_t picture);
// Offset of `picture` inside its screen.
uint32_t offsetInScreen(uint8_t format, uint32_t picture);

// The expected picture, width x height bytes, rows packed.
std::vector<uint8_t> expectedPicture(uint8_t format, uint32_t picture);

std::vector<uint8_t> build(const Animation& anim);
// Writes build(anim) to `path`; false when the file cannot be written.
bool writeFile(const Animation& anim, const std::string& path);

} // namespace dlgen
