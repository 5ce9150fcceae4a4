// Small builders for converter tests: project records, pictures and pixel access.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <zoetra/plugin_api.h>

#include "PixelReference.h"

namespace convert_test {

inline ProjectData project(uint32_t format, uint16_t width, uint16_t height)
{
    ProjectData pd;
    std::memset(&pd, 0, sizeof(pd));
    pd.colorSpace = format;
    pd.width = width;
    pd.height = height;
    return pd;
}

inline uint8_t* pixelAt(const DisplayData& picture, uint32_t x, uint32_t y, uint32_t bytes)
{
    return picture.pixels + size_t(y) * picture.bytesPerLine + size_t(x) * bytes;
}

inline uint16_t wordAt(const DisplayData& picture, uint32_t x, uint32_t y)
{
    const uint8_t* p = pixelAt(picture, x, y, 2);
    return uint16_t(p[0] | p[1] << 8);
}

inline void putWordAt(const DisplayData& picture, uint32_t x, uint32_t y, uint16_t w)
{
    uint8_t* p = pixelAt(picture, x, y, 2);
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
}

struct RGB {
    int r, g, b;
    bool operator==(const RGB&) const = default;
};

inline void setPalette(ProjectData& pd, int index, RGB c)
{
    pd.palette[index].red = uint8_t(c.r);
    pd.palette[index].green = uint8_t(c.g);
    pd.palette[index].blue = uint8_t(c.b);
    pd.palette[index].zero = 0;
}

inline RGB paletteAt(const ProjectData& pd, int index)
{
    return {pd.palette[index].red, pd.palette[index].green, pd.palette[index].blue};
}

inline uint32_t cellOf(RGB c) { return uint32_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3); }


// The converter answers each 5-5-5 cell once and reuses the answer for the whole cell;
// this reference does the same in pixel order (the plain search of tests/pixelref).
class CachedNearest {
public:
    explicit CachedNearest(const ProjectData& palette) : cells(palette.palette) {}
    int operator()(RGB c) { return cells(c.r, c.g, c.b); }

private:
    pixelref::CellNearest cells;
};

// The YUV arithmetic as written down: single-precision table products, truncation toward zero.
struct YUVReference {
    RGB operator()(int y, int u, int v) const
    {
        RGB c{};
        pixelref::yuvToRGB(y, u, v, c.r, c.g, c.b);
        return c;
    }
};

} // namespace convert_test
