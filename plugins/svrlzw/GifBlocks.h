// The blocks of a one-picture GIF file around the compressed data, one function per block.
#pragma once

#include <cstdint>

#include "GifSink.h"

namespace svrlzw {

struct GifRgb {
    uint8_t red, green, blue;
};

// Signature, logical screen descriptor and the 256-entry global colour table. The version
// is "GIF89a" when a graphic control block follows, else "GIF87a".
void writeScreen(GifSink& out, bool gif89, uint16_t width, uint16_t height, uint8_t background,
                 const GifRgb (&palette)[256]);

// Graphic control extension: restore to background, no delay, transparent index.
void writeTransparency(GifSink& out, uint8_t transparentIndex);

// Image separator and descriptor (at 0,0, no local colour table) and the LZW code size byte.
void writeImageStart(GifSink& out, uint16_t width, uint16_t height, bool interlaced);

// Block terminator after the last sub-block, and the trailer.
void writeImageEnd(GifSink& out);

} // namespace svrlzw
