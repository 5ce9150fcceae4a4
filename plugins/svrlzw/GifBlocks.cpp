#include "GifBlocks.h"

#include "LzwEncoder.h"

namespace svrlzw {

namespace {
constexpr int kBitsPerPixel = 8;
// Global table present, colour resolution and table size both from 8 bits per pixel.
constexpr uint8_t kScreenFlags = 0x80 | ((kBitsPerPixel - 1) << 4) | (kBitsPerPixel - 1);
static_assert(kScreenFlags == 0xF7);
} // namespace

void writeScreen(GifSink& out, bool gif89, uint16_t width, uint16_t height, uint8_t background,
                 const GifRgb (&palette)[256])
{
    out.put(gif89 ? "GIF89a" : "GIF87a", 6);
    out.putU16(width);
    out.putU16(height);
    out.putByte(kScreenFlags);
    out.putByte(background);
    out.putByte(0); // no aspect ratio
    out.put(palette, sizeof palette);
}

void writeTransparency(GifSink& out, uint8_t transparentIndex)
{
    // Disposal method 2 (restore to background) in bits 2-4, transparency flag in bit 0.
    const uint8_t block[8] = {0x21, 0xF9, 0x04, 0x09, 0x00, 0x00, transparentIndex, 0x00};
    out.put(block, sizeof block);
}

void writeImageStart(GifSink& out, uint16_t width, uint16_t height, bool interlaced)
{
    out.putByte(0x2C);
    out.putU16(0);
    out.putU16(0);
    out.putU16(width);
    out.putU16(height);
    out.putByte(interlaced ? 0x40 : 0x00);
    out.putByte(kInitialCodeSize);
}

void writeImageEnd(GifSink& out)
{
    out.putByte(0x00);
    out.putByte(0x3B);
}

} // namespace svrlzw
