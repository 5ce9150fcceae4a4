/*
 * Converts pictures between pixel formats one pixel at a time. readPixel turns a source pixel into
 * a Colour, and writePixel packs that Colour into the destination format. convertRow applies the
 * pair across a row, and convertYUV9 does the same for a planar YUV9 picture. convertFrame starts
 * from a copy of the destination's old bytes, then takes one of three paths: centred placement,
 * direct row conversion, or a BGR3 buffer the size of the destination that is either
 * error-diffused or scaled before a last conversion. One CellNearest serves the whole frame, so
 * the order in which pixels are visited decides each cell's cached answer.
 */
#include "PixelReference.h"

#include <algorithm>
#include <cstring>

namespace pixelref {

namespace {

// Clamps to 0..255, so -4 gives 0 and 300 gives 255.
int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Per-sample tables indexed by a U or V byte, built from x running over -255..255 in steps of 2.
// blueU and redV are biased by 32768 and shifted down here. greenU and greenV stay unshifted, so
// yuvToRGB can add them and shift once, with greenV carrying the only bias.
struct YUVTables {
    int32_t blueU[256], redV[256], greenU[256], greenV[256];
    YUVTables()
    {
        for (int i = 0; i < 256; ++i) {
            // Single-precision products, kept from being fused or widened.
            volatile float x = float(2 * i - 255);
            volatile float b = 58065.39453125f * x;
            volatile float r = 45941.234375f * x;
            volatile float gu = -11277.279296875f * x;
            volatile float gv = -23401.439453125f * x;
            volatile float b2 = b + 32768.0f;
            volatile float r2 = r + 32768.0f;
            // A right shift of a negative int is arithmetic on the usual compilers, and is defined
            // that way from C++20.
            blueU[i] = int32_t(b2) >> 16;
            redV[i] = int32_t(r2) >> 16;
            greenU[i] = int32_t(gu);
            greenV[i] = int32_t(gv) + 32768;
        }
    }
};

// Function-local static, built on first use; C++11 makes that initialisation thread-safe.
const YUVTables& yuv()
{
    static const YUVTables tables;
    return tables;
}

// The size_t product keeps y times bytesPerLine from overflowing 32 bits on tall pictures.
uint8_t* rowOf(const DisplayData& picture, uint32_t y) { return picture.pixels + size_t(y) * picture.bytesPerLine; }

// The colour of one source pixel and, for R555, its word.
struct Colour {
    int r, g, b;
    uint32_t word;
};

// An R555 word is read low byte first, and each 5-bit field is moved to the top of a byte; 0x7FFF
// gives 248, 248, 248. Any format not named here is read as B, G, R bytes, which is why BGRA's
// fourth byte is ignored.
Colour readPixel(uint32_t from, const uint8_t* p, const PaletteEntry* palette)
{
    switch (from) {
    case FOURCC_LUT8: {
        const PaletteEntry& e = palette[p[0]];
        return {e.red, e.green, e.blue, 0};
    }
    case FOURCC_R555: {
        const uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        return {int((w >> 7) & 0xF8), int((w >> 2) & 0xF8), int((w << 3) & 0xF8), w};
    }
    default: // BGR3, BGRA
        return {p[2], p[1], p[0], 0};
    }
}

// Little-endian: low byte first, matching how readPixel reads R555.
void putWord(uint8_t* d, uint32_t w)
{
    d[0] = uint8_t(w);
    d[1] = uint8_t(w >> 8);
}

// One destination pixel from a colour; `p` is the source pixel for the copies.
void writePixel(uint32_t from, uint32_t to, const Colour& c, const uint8_t* p, uint8_t* d, CellNearest* nearest)
{
    // LUT8 needs a non-null nearest. For R565 from R555, the 5-bit green is shifted to bit 6, so
    // the low green bit stays 0: 0x7FFF becomes 0xFFDF. From LUT8 the bits are masked in place,
    // and other sources truncate each channel.
    switch (to) {
    case FOURCC_LUT8:
        d[0] = (*nearest)(c.r, c.g, c.b);
        break;
    case FOURCC_R555:
        if (from == FOURCC_R555)
            std::memcpy(d, p, 2);
        else
            putWord(d, uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | uint32_t(c.b >> 3));
        break;
    case FOURCC_R565:
        if (from == FOURCC_LUT8)
            putWord(d, uint32_t(c.r & 0xF8) << 8 | uint32_t(c.g & 0xFC) << 3 | uint32_t(c.b >> 3));
        else if (from == FOURCC_R555)
            putWord(d, ((c.word >> 10) & 0x1F) << 11 | ((c.word >> 5) & 0x1F) << 6 | (c.word & 0x1F));
        else
            putWord(d, uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | uint32_t(c.b >> 3));
        break;
    case FOURCC_BGR3:
        d[0] = uint8_t(c.b);
        d[1] = uint8_t(c.g);
        d[2] = uint8_t(c.r);
        break;
    case FOURCC_BGRA:
        if (from == FOURCC_BGRA) {
            std::memcpy(d, p, 4);
            break;
        }
        d[0] = uint8_t(c.b);
        d[1] = uint8_t(c.g);
        d[2] = uint8_t(c.r);
        if (from == FOURCC_BGR3)
            d[3] = 0; // LUT8, R555 and YUV9 sources leave the fourth byte
        break;
    }
}

// Pushes each pixel's error toward its nearest palette colour onto unvisited neighbours, in
// sixteenths: 7 to the right, 5 below, 1 below right and 3 below left. Rows run top to bottom and
// left to right, so a pixel's error already includes what earlier pixels spread into it. Pixels
// are BGR3. Columns at or past width are left alone.
void diffuse(DisplayData& picture, uint32_t width, const PaletteEntry* palette, CellNearest& nearest)
{
    width = std::min(width, picture.width);
    const uint32_t height = picture.height;
    // Float division then int truncation rounds toward zero: an error of 10 at weight 7 adds 4,
    // and -10 adds -4. If any channel would leave 0..255, the whole neighbour is left unchanged
    // instead of being clamped.
    auto spread = [](uint8_t* q, int eb, int eg, int er, int k) {
        const int b = q[0] + int(float(eb) * float(k) / 16.0f);
        const int g = q[1] + int(float(eg) * float(k) / 16.0f);
        const int r = q[2] + int(float(er) * float(k) / 16.0f);
        if (b < 0 || b > 255 || g < 0 || g > 255 || r < 0 || r > 255)
            return;
        q[0] = uint8_t(b);
        q[1] = uint8_t(g);
        q[2] = uint8_t(r);
    };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t j = 1; j <= width; ++j) {
            uint8_t* p = rowOf(picture, y) + 3 * size_t(j - 1);
            const PaletteEntry& e = palette[nearest(p[2], p[1], p[0])];
            const int eb = p[0] - e.blue, eg = p[1] - e.green, er = p[2] - e.red;
            // Errors outside -31..32 in any channel are dropped rather than spread.
            auto within = [](int v) { return v > -32 && v <= 32; };
            if (!within(eb) || !within(eg) || !within(er))
                continue;
            if (j < width)
                spread(p + 3, eb, eg, er, 7);
            if (y + 1 < height) {
                uint8_t* q = rowOf(picture, y + 1) + 3 * size_t(j - 1);
                spread(q, eb, eg, er, 5);
                if (j < width)
                    spread(q + 3, eb, eg, er, 1);
                if (j > 1)
                    spread(q - 3, eb, eg, er, 3);
            }
        }
    }
}

} // namespace

// In this table YUV9 appears only as a source and R565 only as a destination.
const Pair supportedPairs[21] = {
    {FOURCC_LUT8, FOURCC_LUT8}, {FOURCC_LUT8, FOURCC_R565}, {FOURCC_LUT8, FOURCC_BGR3}, {FOURCC_LUT8, FOURCC_BGRA},
    {FOURCC_R555, FOURCC_LUT8}, {FOURCC_R555, FOURCC_R555}, {FOURCC_R555, FOURCC_R565}, {FOURCC_R555, FOURCC_BGR3},
    {FOURCC_R555, FOURCC_BGRA}, {FOURCC_BGR3, FOURCC_LUT8}, {FOURCC_BGR3, FOURCC_R555}, {FOURCC_BGR3, FOURCC_R565},
    {FOURCC_BGR3, FOURCC_BGR3}, {FOURCC_BGR3, FOURCC_BGRA}, {FOURCC_BGRA, FOURCC_LUT8}, {FOURCC_BGRA, FOURCC_BGR3},
    {FOURCC_BGRA, FOURCC_BGRA}, {FOURCC_BGRA, FOURCC_R565}, {FOURCC_YUV9, FOURCC_LUT8}, {FOURCC_YUV9, FOURCC_BGR3},
    {FOURCC_YUV9, FOURCC_BGRA},
};

// u and v index the 256-entry tables, so they must be 0..255. Green rounds once on the sum of its
// two terms, not on each term.
void yuvToRGB(int y, int u, int v, int& red, int& green, int& blue)
{
    const YUVTables& t = yuv();
    red = clampByte(y + t.redV[v]);
    green = clampByte(y + ((t.greenV[v] + t.greenU[u]) >> 16));
    blue = clampByte(y + t.blueU[u]);
}

// Formats not listed, LUT8 and YUV9 among them, count as one byte; for YUV9 that is the luma
// sample.
int bytesPerPixel(uint32_t fourcc)
{
    switch (fourcc) {
    case FOURCC_R555:
    case FOURCC_R565:
        return 2;
    case FOURCC_BGR3:
    case FOURCC_RGB3:
        return 3;
    case FOURCC_BGRA:
        return 4;
    default:
        return 1;
    }
}

// The palette must hold 256 entries. Strict < keeps the first index on ties, and the distance uses
// long, so channel differences of up to 255 square without overflow.
int plainNearest(const PaletteEntry* palette, int red, int green, int blue)
{
    long best = 19600;
    int result = 0;
    for (int i = 0; i < 256; ++i) {
        const long db = long(palette[i].blue) - blue, dg = long(palette[i].green) - green,
                   dr = long(palette[i].red) - red;
        const long d = db * db + dg * dg + dr * dr;
        if (d < best) {
            best = d;
            result = i;
        }
        if (d == 0)
            break;
    }
    return result;
}

uint8_t CellNearest::operator()(int red, int green, int blue)
{
    // Keeps the top five bits of each channel, red highest: (255, 0, 8) gives 31<<10 | 1 = 31745.
    // Channels must be 0..255 or the index leaves the 32768 entries.
    const uint32_t cell = uint32_t(red >> 3) << 10 | uint32_t(green >> 3) << 5 | uint32_t(blue >> 3);
    if (answer[cell] < 0)
        answer[cell] = plainNearest(palette, red, green, blue);
    return uint8_t(answer[cell]);
}

// Both rows are tightly packed, with strides from bytesPerPixel. The raw source pointer is passed
// as well, because writePixel copies R555 and BGRA bytes verbatim.
void convertRow(uint32_t from, uint32_t to, const uint8_t* source, uint8_t* dest, uint32_t count,
                const PaletteEntry* sourcePalette, CellNearest* nearest)
{
    const int sb = bytesPerPixel(from), db = bytesPerPixel(to);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = source + size_t(i) * sb;
        writePixel(from, to, readPixel(from, p, sourcePalette), p, dest + size_t(i) * db, nearest);
    }
}

// The V plane follows the width*height luma plane, and U follows V. One chroma sample covers a 4x4
// block. u and v step after every fourth column, plus once more for a partial block, so width 10
// uses three samples per row. rowV and rowU move on only after every fourth luma row. Output is
// packed at i times the pixel size, ignoring bytesPerLine.
void convertYUV9(uint32_t to, const uint8_t* planes, uint32_t width, uint32_t height, uint8_t* dest,
                 CellNearest* nearest)
{
    const size_t lumaSize = size_t(width) * height;
    const uint8_t* rowV = planes + lumaSize;
    const uint8_t* rowU = rowV + lumaSize / 16;
    const int db = bytesPerPixel(to);
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* v = rowV;
        const uint8_t* u = rowU;
        for (uint32_t x = 0; x < width; ++x, ++i) {
            Colour c{0, 0, 0, 0};
            yuvToRGB(planes[i], *u, *v, c.r, c.g, c.b);
            writePixel(FOURCC_YUV9, to, c, nullptr, dest + i * db, nearest);
            if (x % 4 == 3) {
                ++v;
                ++u;
            }
        }
        if (width % 4) {
            ++v;
            ++u;
        }
        if (y % 4 == 3) {
            rowV = v;
            rowU = u;
        }
    }
}

std::vector<uint8_t> convertFrame(const Frame& f)
{
    DisplayData dest = f.dest;
    // Starting from the old destination bytes keeps whatever a path does not write: the border
    // around a centred picture, or BGRA's fourth byte.
    std::vector<uint8_t> out(dest.pixels, dest.pixels + size_t(dest.bytesPerLine) * dest.height);
    dest.pixels = out.data();
    const DisplayData& source = f.source;
    CellNearest nearest(f.destPalette);
    const int db = bytesPerPixel(f.to);
    const bool scaling = source.width != dest.width || source.height != dest.height;
    auto row = [&](uint32_t from, uint32_t to, const uint8_t* s, uint8_t* d, uint32_t count) {
        convertRow(from, to, s, d, count, f.sourcePalette, &nearest);
    };

    // Source width 320 into destination 640 as BGRA gives left = 160 * 4 = 640 bytes.
    if (scaling && f.scale == Scale::centred) {
        const uint32_t top = (dest.height - source.height) / 2;
        const size_t left = size_t((dest.width - source.width) / 2) * db;
        for (uint32_t y = 0; y < source.height; ++y)
            row(f.from, f.to, rowOf(source, y), rowOf(dest, y + top) + left, source.width);
        return out;
    }
    // Only the overlap of the two sizes is converted.
    if (!scaling && !f.diffusion) {
        if (f.from == FOURCC_YUV9) {
            convertYUV9(f.to, source.pixels, source.width, source.height, dest.pixels, &nearest);
            return out;
        }
        for (uint32_t y = 0; y < std::min(dest.height, source.height); ++y)
            row(f.from, f.to, rowOf(source, y), rowOf(dest, y), std::min(dest.width, source.width));
        return out;
    }

    std::vector<uint8_t> middle(size_t(dest.width) * dest.height * 3);
    DisplayData inter{middle.data(), dest.width, dest.height, dest.width * 3};
    // Diffusion runs only on this unscaled path; scaled frames are never diffused.
    if (!scaling) {
        if (f.from == FOURCC_YUV9)
            convertYUV9(FOURCC_BGR3, source.pixels, source.width, source.height, inter.pixels, nullptr);
        else
            for (uint32_t y = 0; y < std::min(source.height, inter.height); ++y)
                row(f.from, FOURCC_BGR3, rowOf(source, y), rowOf(inter, y), std::min(source.width, inter.width));
        diffuse(inter, f.diffusionWidth, f.destPalette, nearest);
    } else {
        // A destination coordinate divided by the factor gives the source coordinate, and its
        // fraction weights the interpolation. At 100 to 150 rows, y = 4 gives s ≈ 2.67, so r = 2
        // and fy ≈ 0.67.
        const float horizontal = float(dest.width) / float(source.width);
        const float vertical = float(dest.height) / float(source.height);
        std::vector<uint8_t> upper(size_t(source.width) * 3), lower(upper.size());
        for (uint32_t y = 0; y < dest.height; ++y) {
            const float s = float(y) / vertical;
            const uint32_t r = std::min(uint32_t(s), source.height - 1);
            const float fy = s - float(uint32_t(s));
            row(f.from, FOURCC_BGR3, rowOf(source, r), upper.data(), source.width);
            // The last row has no next row of its own: it is interpolated horizontally only.
            const uint32_t next = y + 1 < dest.height ? std::min(uint32_t(float(y + 1) / vertical), source.height - 1) : r;
            row(f.from, FOURCC_BGR3, rowOf(source, next), lower.data(), source.width);
            for (uint32_t x = 0; x < dest.width; ++x) {
                const float t = float(x) / horizontal;
                const uint32_t c = uint32_t(t);
                const float fx = t - float(c);
                // The last column stands in for its missing right neighbour.
                const uint32_t c0 = std::min(c, source.width - 1), c1 = std::min(c + 1, source.width - 1);
                uint8_t* o = rowOf(inter, y) + 3 * size_t(x);
                for (int ch = 0; ch < 3; ++ch) {
                    // Nearest takes the upper row at the truncated column. Bilinear blends
                    // horizontally, then vertically, and truncates the result.
                    if (f.scale != Scale::bilinear) {
                        o[ch] = upper[3 * size_t(c0) + ch];
                        continue;
                    }
                    const float t0 = upper[3 * size_t(c0) + ch], t1 = upper[3 * size_t(c1) + ch];
                    const float b0 = lower[3 * size_t(c0) + ch], b1 = lower[3 * size_t(c1) + ch];
                    const float topValue = t0 + fx * (t1 - t0);
                    const float bottomValue = b0 + fx * (b1 - b0);
                    o[ch] = uint8_t(int(topValue + fy * (bottomValue - topValue)));
                }
            }
        }
    }
    // The BGR3 buffer is converted to the destination format, and LUT8 destinations use the shared
    // nearest cache.
    for (uint32_t y = 0; y < dest.height; ++y)
        row(FOURCC_BGR3, f.to, rowOf(inter, y), rowOf(dest, y), dest.width);
    return out;
}

} // namespace pixelref
