// The line converters, one per supported pair of pixel formats, and the YUV9 arithmetic.
#include "ZTCSpaceConverter.h"

#include <cstring>
#include <new>

namespace {

inline uint16_t word(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

inline void putWord(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }

inline uint16_t toR565(uint32_t r, uint32_t g, uint32_t b)
{
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

} // namespace

ZTCSpaceConverter::LineConverter ZTCSpaceConverter::getLineConverter(uint32_t from, uint32_t to)
{
    struct Pair {
        uint32_t from, to;
        LineConverter convert;
    };
    static const Pair pairs[] = {
        {FOURCC_LUT8, FOURCC_LUT8, &ZTCSpaceConverter::convertLUT8ToLUT8},
        {FOURCC_LUT8, FOURCC_R565, &ZTCSpaceConverter::convertLUT8ToR565},
        {FOURCC_LUT8, FOURCC_BGR3, &ZTCSpaceConverter::convertLUT8ToBGR3},
        {FOURCC_LUT8, FOURCC_BGRA, &ZTCSpaceConverter::convertLUT8ToBGRA},
        {FOURCC_R555, FOURCC_LUT8, &ZTCSpaceConverter::convertR555ToLUT8},
        {FOURCC_R555, FOURCC_R555, &ZTCSpaceConverter::convertR555ToR555},
        {FOURCC_R555, FOURCC_R565, &ZTCSpaceConverter::convertR555ToR565},
        {FOURCC_R555, FOURCC_BGR3, &ZTCSpaceConverter::convertR555ToBGR3},
        {FOURCC_R555, FOURCC_BGRA, &ZTCSpaceConverter::convertR555ToBGRA},
        {FOURCC_BGR3, FOURCC_LUT8, &ZTCSpaceConverter::convertBGR3ToLUT8},
        {FOURCC_BGR3, FOURCC_R555, &ZTCSpaceConverter::convertBGR3ToR555},
        {FOURCC_BGR3, FOURCC_R565, &ZTCSpaceConverter::convertBGR3ToR565},
        {FOURCC_BGR3, FOURCC_BGR3, &ZTCSpaceConverter::convertBGR3ToBGR3},
        {FOURCC_BGR3, FOURCC_BGRA, &ZTCSpaceConverter::convertBGR3ToBGRA},
        {FOURCC_BGRA, FOURCC_LUT8, &ZTCSpaceConverter::convertBGRAToLUT8},
        {FOURCC_BGRA, FOURCC_BGR3, &ZTCSpaceConverter::convertBGRAToBGR3},
        {FOURCC_BGRA, FOURCC_BGRA, &ZTCSpaceConverter::convertBGRAToBGRA},
        {FOURCC_BGRA, FOURCC_R565, &ZTCSpaceConverter::convertBGRAToR565},
        {FOURCC_YUV9, FOURCC_LUT8, &ZTCSpaceConverter::convertYUV9ToLUT8},
        {FOURCC_YUV9, FOURCC_BGR3, &ZTCSpaceConverter::convertYUV9ToBGR3},
        {FOURCC_YUV9, FOURCC_BGRA, &ZTCSpaceConverter::convertYUV9ToBGRA},
    };
    if (from == FOURCC_YUV9 && !buildYUVTables())
        return nullptr;
    for (const Pair& pair : pairs) {
        if (pair.from == from && pair.to == to)
            return pair.convert;
    }
    return nullptr;
}

// ---- palette sources: the converter refreshes the source tables before every frame

void ZTCSpaceConverter::convertLUT8ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const PaletteEntry* palette = sourceProject->palette;
    for (uint32_t i = 0; i < count; ++i) {
        const PaletteEntry& e = palette[s[i]];
        d[i] = nearest(e.red, e.green, e.blue);
    }
}

void ZTCSpaceConverter::convertLUT8ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const uint16_t* table = sourceR565.get();
    for (uint32_t i = 0; i < count; ++i)
        putWord(d + 2 * size_t(i), table[s[i]]);
}

void ZTCSpaceConverter::convertLUT8ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const PaletteEntry* palette = sourceProject->palette;
    for (uint32_t i = 0; i < count; ++i, d += 3) {
        const PaletteEntry& e = palette[s[i]];
        d[0] = e.blue;
        d[1] = e.green;
        d[2] = e.red;
    }
}

void ZTCSpaceConverter::convertLUT8ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const uint32_t* table = sourceBGRA.get();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, d + 4 * size_t(i), 4);
        pixel = (pixel & 0xFF000000u) | table[s[i]];
        std::memcpy(d + 4 * size_t(i), &pixel, 4);
    }
}

// ---- 15-bit sources

void ZTCSpaceConverter::convertR555ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = word(s + 2 * size_t(i));
        d[i] = nearest((w >> 7) & 0xF8, (w >> 2) & 0xF8, (w << 3) & 0xF8);
    }
}

void ZTCSpaceConverter::convertR555ToR555(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    std::memcpy(d, s, 2 * size_t(count));
}

void ZTCSpaceConverter::convertR555ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = word(s + 2 * size_t(i));
        putWord(d + 2 * size_t(i), uint16_t(((w >> 10) & 0x1F) << 11 | ((w >> 5) & 0x1F) << 6 | (w & 0x1F)));
    }
}

void ZTCSpaceConverter::convertR555ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, d += 3) {
        const uint32_t w = word(s + 2 * size_t(i));
        d[0] = uint8_t((w << 3) & 0xF8);
        d[1] = uint8_t((w >> 2) & 0xF8);
        d[2] = uint8_t((w >> 7) & 0xF8);
    }
}

void ZTCSpaceConverter::convertR555ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, d += 4) {
        const uint32_t w = word(s + 2 * size_t(i));
        d[0] = uint8_t((w << 3) & 0xF8);
        d[1] = uint8_t((w >> 2) & 0xF8);
        d[2] = uint8_t((w >> 7) & 0xF8);
    }
}

// ---- 24-bit sources

void ZTCSpaceConverter::convertBGR3ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, s += 3)
        d[i] = nearest(s[2], s[1], s[0]);
}

void ZTCSpaceConverter::convertBGR3ToR555(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, s += 3)
        putWord(d + 2 * size_t(i), uint16_t((s[2] >> 3) << 10 | (s[1] >> 3) << 5 | s[0] >> 3));
}

void ZTCSpaceConverter::convertBGR3ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    uint32_t i = 0;
    // Four pixels are twelve bytes: three word loads instead of twelve byte loads.
    for (; i + 4 <= count; i += 4, s += 12) {
        uint32_t a, b, c;
        std::memcpy(&a, s, 4);     // b0 g0 r0 b1
        std::memcpy(&b, s + 4, 4); // g1 r1 b2 g2
        std::memcpy(&c, s + 8, 4); // r2 b3 g3 r3
        const uint64_t p0 = toR565((a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
        const uint64_t p1 = toR565((b >> 8) & 0xFF, b & 0xFF, a >> 24);
        const uint64_t p2 = toR565(c & 0xFF, b >> 24, (b >> 16) & 0xFF);
        const uint64_t p3 = toR565(c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF);
        const uint64_t four = p0 | p1 << 16 | p2 << 32 | p3 << 48;
        std::memcpy(d + 2 * size_t(i), &four, 8);
    }
    for (; i < count; ++i, s += 3)
        putWord(d + 2 * size_t(i), toR565(s[2], s[1], s[0]));
}

void ZTCSpaceConverter::convertBGR3ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    std::memcpy(d, s, 3 * size_t(count));
}

void ZTCSpaceConverter::convertBGR3ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, s += 3, d += 4) {
        const uint32_t pixel = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
        std::memcpy(d, &pixel, 4);
    }
}

// ---- 32-bit sources

void ZTCSpaceConverter::convertBGRAToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, s += 4)
        d[i] = nearest(s[2], s[1], s[0]);
}

void ZTCSpaceConverter::convertBGRAToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

void ZTCSpaceConverter::convertBGRAToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    std::memcpy(d, s, 4 * size_t(count));
}

void ZTCSpaceConverter::convertBGRAToR565(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    for (uint32_t i = 0; i < count; ++i, s += 4)
        putWord(d + 2 * size_t(i), toR565(s[2], s[1], s[0]));
}

// ---- YUV9: luma plane, then V, then U, one chroma sample per 4 x 4 block

bool ZTCSpaceConverter::buildYUVTables()
{
    if (yuvTables)
        return true;
    yuvTables.reset(new (std::nothrow) int32_t[4 * 256]);
    if (!yuvTables)
        return false;
    yuvBlueU = yuvTables.get();
    yuvRedV = yuvBlueU + 256;
    yuvGreenU = yuvRedV + 256;
    yuvGreenV = yuvGreenU + 256;
    // Single-precision products, as the tables were always built; double precision moves
    // one green value by one.
    for (int i = 0; i < 256; ++i) {
        const float x = float(2 * i - 255);
        yuvBlueU[i] = int32_t(58065.39453125f * x + 32768.0f) >> 16;
        yuvRedV[i] = int32_t(45941.234375f * x + 32768.0f) >> 16;
        yuvGreenU[i] = int32_t(-11277.279296875f * x);
        yuvGreenV[i] = int32_t(-23401.439453125f * x) + 32768;
    }
    return true;
}

void ZTCSpaceConverter::yuv_to_rgb(uint32_t y, uint32_t u, uint32_t v, uint32_t* red, uint32_t* green,
                                   uint32_t* blue)
{
    if (!buildYUVTables())
        return;
    u &= 0xFF;
    v &= 0xFF;
    const int32_t luma = int32_t(y & 0xFF);
    *red = yuvClamp(luma + yuvRedV[v]);
    *green = yuvClamp(luma + ((yuvGreenV[v] + yuvGreenU[u]) >> 16));
    *blue = yuvClamp(luma + yuvBlueU[u]);
}

void ZTCSpaceConverter::convertYUV9ToLUT8(const uint8_t* s, uint8_t* d, uint32_t, int line)
{
    if (line != 0)
        return;
    walkYUV9(s, sourcePicture.width, sourcePicture.height,
             [&](size_t i, uint32_t r, uint32_t g, uint32_t b) { d[i] = nearest(r, g, b); });
}

void ZTCSpaceConverter::convertYUV9ToBGR3(const uint8_t* s, uint8_t* d, uint32_t, int line)
{
    if (line != 0)
        return;
    walkYUV9(s, sourcePicture.width, sourcePicture.height, [&](size_t i, uint32_t r, uint32_t g, uint32_t b) {
        d[3 * i] = uint8_t(b);
        d[3 * i + 1] = uint8_t(g);
        d[3 * i + 2] = uint8_t(r);
    });
}

void ZTCSpaceConverter::convertYUV9ToBGRA(const uint8_t* s, uint8_t* d, uint32_t, int line)
{
    if (line != 0)
        return;
    walkYUV9(s, sourcePicture.width, sourcePicture.height, [&](size_t i, uint32_t r, uint32_t g, uint32_t b) {
        d[4 * i] = uint8_t(b);
        d[4 * i + 1] = uint8_t(g);
        d[4 * i + 2] = uint8_t(r);
    });
}
