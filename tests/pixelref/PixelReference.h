// The colour conversions, scaling, error diffusion and nearest-colour search written the plain
// way: one pixel at a time, one channel at a time, straight from their descriptions. Slow on
// purpose; the converter's fast paths must give exactly these bytes.
#pragma once

#include <cstdint>
#include <vector>

#include <zoetra/plugin_api.h>

namespace pixelref {

int bytesPerPixel(uint32_t fourcc);

// The pairs of formats the converter offers, in the order of its table.
struct Pair {
    uint32_t from, to;
};
extern const Pair supportedPairs[21];

// One YUV9 sample to red, green, blue through the single-precision tables.
void yuvToRGB(int y, int u, int v, int& red, int& green, int& blue);

// The nearest palette entry: the lowest index of the smallest squared distance below 19600,
// else 0; an exact match ends the search.
int plainNearest(const PaletteEntry* palette, int red, int green, int blue);

// The nearest entry answered once per 5-5-5 colour cell, for the first colour asked of it.
class CellNearest {
public:
    explicit CellNearest(const PaletteEntry* palette) : palette(palette), answer(32768, -1) {}
    uint8_t operator()(int red, int green, int blue);

private:
    const PaletteEntry* palette;
    std::vector<int> answer;
};

// One row of `count` pixels from one format to another; `sourcePalette` for LUT8 sources,
// `nearest` for LUT8 destinations. YUV9 sources go through convertYUV9.
void convertRow(uint32_t from, uint32_t to, const uint8_t* source, uint8_t* dest, uint32_t count,
                const PaletteEntry* sourcePalette, CellNearest* nearest);

// A whole YUV9 picture of width x height (planes Y, V, U) into packed destination pixels.
void convertYUV9(uint32_t to, const uint8_t* planes, uint32_t width, uint32_t height, uint8_t* dest,
                 CellNearest* nearest);

enum class Scale { nearest = 0, bilinear = 1, centred = 2 };

// One frame the way the converter's convertFrame makes it. `dest` holds what the destination
// held before (kept where a conversion leaves bytes alone); the result is the destination's
// bytes, bytesPerLine x height. `diffusionWidth` is the width error diffusion covers.
struct Frame {
    uint32_t from = 0, to = 0;
    DisplayData source{};
    DisplayData dest{};
    const PaletteEntry* sourcePalette = nullptr;
    const PaletteEntry* destPalette = nullptr;
    Scale scale = Scale::nearest;
    bool diffusion = false;
    uint32_t diffusionWidth = 0;
};
std::vector<uint8_t> convertFrame(const Frame& frame);

} // namespace pixelref
