// Palette building (colour-cell marks, median cut, the 3-3-2 fall-back) and the cached
// nearest-colour search.
#include "ZTCSpaceConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>

namespace {

// Squared distance below which a palette entry is chosen: an entry farther than 140 from
// a colour is never taken, and the colour falls back to entry 0.
constexpr long searchLimit = 19600;

inline long clampChannel(long v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

void releaseBoxes(CMAPBox* box)
{
    while (box) {
        CMAPBox* next = box->next;
        delete box;
        box = next;
    }
}

// Stable order by one channel byte of three-byte colours: the same order any stable sort
// gives, in two passes over the stretch.
void sortByChannel(uint8_t* colours, uint32_t count, uint32_t channel)
{
    uint32_t start[257] = {};
    for (uint32_t i = 0; i < count; ++i)
        ++start[colours[3 * size_t(i) + channel] + 1];
    for (int v = 0; v < 256; ++v)
        start[v + 1] += start[v];
    std::unique_ptr<uint8_t[]> sorted(new (std::nothrow) uint8_t[3 * size_t(count)]);
    if (!sorted) {
        struct Colour {
            uint8_t c[3];
        };
        static_assert(sizeof(Colour) == 3);
        auto* first = reinterpret_cast<Colour*>(colours);
        std::stable_sort(first, first + count,
                         [channel](const Colour& a, const Colour& b) { return a.c[channel] < b.c[channel]; });
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = colours + 3 * size_t(i);
        std::memcpy(sorted.get() + 3 * size_t(start[c[channel]]++), c, 3);
    }
    std::memcpy(colours, sorted.get(), 3 * size_t(count));
}

} // namespace

void ZTCSpaceConverter::addDisplayToLUT(uint32_t format, DisplayData* picture)
{
    if (!colourCells || !picture || !picture->pixels)
        return;
    auto mark = [this](uint32_t key) {
        if (!colourCells[key]) {
            colourCells[key] = 1;
            ++cellCount;
        }
    };
    const uint32_t width = picture->width;
    const uint32_t height = picture->height;
    // The whole buffer width is marked, the padding of a rounded-up width too.
    for (uint32_t y = 0; y < height && format != FOURCC_YUV9; ++y) {
        const uint8_t* p = picture->pixels + size_t(y) * picture->bytesPerLine;
        switch (format) {
        case FOURCC_BGR3:
            for (uint32_t x = 0; x < width; ++x, p += 3)
                mark(cellKey(p[2], p[1], p[0]));
            break;
        case FOURCC_BGRA:
            for (uint32_t x = 0; x < width; ++x, p += 4)
                mark(cellKey(p[2], p[1], p[0]));
            break;
        case FOURCC_R555:
            for (uint32_t x = 0; x < width; ++x, p += 2)
                mark((uint32_t(p[0]) | uint32_t(p[1]) << 8) & 0x7FFF);
            break;
        case FOURCC_LUT8:
            if (!sourceProject)
                return;
            for (uint32_t x = 0; x < width; ++x) {
                const PaletteEntry& e = sourceProject->palette[p[x]];
                mark(cellKey(e.red, e.green, e.blue));
            }
            break;
        default:
            return;
        }
    }
    if (format == FOURCC_YUV9 && buildYUVTables() && yuv9SourceFits(*picture))
        walkYUV9(picture->pixels, width, height,
                 [&](size_t, uint32_t r, uint32_t g, uint32_t b) { mark(cellKey(r, g, b)); });
}

void ZTCSpaceConverter::addColourTableToLUT(uint8_t* palette)
{
    if (!colourCells || !palette)
        return;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = palette + 4 * i;
        const uint32_t key = cellKey(e[0], e[1], e[2]);
        if (!colourCells[key]) {
            colourCells[key] = 1;
            ++cellCount;
        }
    }
}

void ZTCSpaceConverter::createDestColourTable()
{
    uint8_t* palette = destPalette();
    if (!colourCells || !palette)
        return;
    if (cellCount <= 256) {
        uint32_t entry = 0;
        for (uint32_t key = 0; key < cellTotal && entry < 256; ++key) {
            if (!colourCells[key])
                continue;
            uint8_t* e = palette + 4 * entry++;
            e[0] = uint8_t((key >> 7) & 0xF8);
            e[1] = uint8_t((key >> 2) & 0xF8);
            e[2] = uint8_t((key << 3) & 0xF8);
            e[3] = 0;
        }
    } else {
        bool made = false;
        if (auto* list = static_cast<uint8_t*>(std::malloc(3 * size_t(cellCount)))) {
            uint32_t n = 0;
            for (uint32_t key = 0; key < cellTotal && n < cellCount; ++key) {
                if (!colourCells[key])
                    continue;
                uint8_t* c = list + 3 * size_t(n++);
                c[0] = uint8_t((key >> 7) & 0xF8);
                c[1] = uint8_t((key >> 2) & 0xF8);
                c[2] = uint8_t((key << 3) & 0xF8);
            }
            made = medianCut(list, uint16_t(n), 256) == 0;
            std::free(list);
        }
        if (!made) {
            for (int i = 0; i < 256; ++i) {
                uint8_t* e = palette + 4 * i;
                e[0] = uint8_t(((i >> 5) & 7) * 255 / 7);
                e[1] = uint8_t(((i >> 2) & 7) * 255 / 7);
                e[2] = uint8_t((i & 3) * 85);
                e[3] = 0;
            }
        }
    }
    std::memset(colourCells, 0, cellTotal);
}

int ZTCSpaceConverter::medianCut(uint8_t* colours, uint16_t count, uint16_t maxColours)
{
    uint8_t* palette = destPalette();
    if (!palette || !colours)
        return 1;
    // One box per palette entry: more would write past the palette.
    maxColours = std::min<uint16_t>(maxColours, 256);

    CMAPBox* first = medianCutGetBox();
    if (!first)
        return 1;
    first->next = nullptr;
    first->colours = colours;
    first->count = count;
    first->sortedAxis = CMAPBox::unsortedAxis;
    medianCutCompactBox(first);

    uint32_t boxes = 1;
    while (boxes < maxColours) {
        const uint32_t older = boxes;
        uint32_t split = 0;
        CMAPBox* box = first;
        for (uint32_t i = 0; i < older && box; ++i) {
            CMAPBox* nextOlder = box->next;
            if (!medianCutSplitBox(box)) {
                releaseBoxes(first);
                return 1;
            }
            ++boxes;
            ++split;
            if (boxes >= maxColours)
                break;
            box = nextOlder;
        }
        if (split == 0)
            break;
    }

    uint32_t k = 0;
    for (CMAPBox* box = first; box; box = box->next, ++k)
        medianCutFindBoxColor(palette + 4 * k, box);
    releaseBoxes(first);
    return 0;
}

CMAPBox* ZTCSpaceConverter::medianCutGetBox()
{
    return new (std::nothrow) CMAPBox;
}

void ZTCSpaceConverter::medianCutCompactBox(CMAPBox* box)
{
    for (auto& range : box->channel) {
        range.min = 256;
        range.max = -1;
    }
    const uint8_t* c = box->colours;
    for (uint32_t i = 0; i < box->count; ++i, c += 3) {
        for (int ch = 0; ch < 3; ++ch) {
            box->channel[ch].min = std::min<int16_t>(box->channel[ch].min, c[ch]);
            box->channel[ch].max = std::max<int16_t>(box->channel[ch].max, c[ch]);
        }
    }
}

bool ZTCSpaceConverter::medianCutSplitBox(CMAPBox* box)
{
    if (box->count <= 1)
        return false;
    const int range0 = box->channel[0].max - box->channel[0].min;
    const int range1 = box->channel[1].max - box->channel[1].min;
    const int range2 = box->channel[2].max - box->channel[2].min;
    // Ties go to channel 0.
    uint32_t axis = 0;
    if (range1 > range0 && range1 > range2)
        axis = 1;
    else if (range2 > range0 && range2 > range1)
        axis = 2;
    if (axis != box->sortedAxis) {
        sortByChannel(box->colours, box->count, axis);
        box->sortedAxis = axis;
    }
    CMAPBox* upper = medianCutGetBox();
    if (!upper)
        return false;
    const uint32_t half = box->count / 2;
    upper->next = box->next;
    box->next = upper;
    upper->colours = box->colours + 3 * size_t(box->count - half);
    upper->count = half;
    upper->sortedAxis = axis;
    box->count -= half;
    medianCutCompactBox(box);
    medianCutCompactBox(upper);
    return true;
}

void ZTCSpaceConverter::medianCutFindBoxColor(uint8_t* out, CMAPBox* box)
{
    uint32_t sum[3] = {0, 0, 0};
    const uint8_t* c = box->colours;
    for (uint32_t i = 0; i < box->count; ++i, c += 3) {
        sum[0] += c[0];
        sum[1] += c[1];
        sum[2] += c[2];
    }
    // An empty box has no mean; it gets black rather than a division by zero.
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = box->count ? uint8_t(sum[ch] / box->count) : 0;
}

int ZTCSpaceConverter::getColorIndex(long red, long green, long blue, uint8_t* palette)
{
    red = clampChannel(red);
    green = clampChannel(green);
    blue = clampChannel(blue);
    const uint32_t key = cellKey(uint32_t(red), uint32_t(green), uint32_t(blue));
    if (cacheValid && cacheValid[key])
        return colourCells[key];
    if (!palette)
        return 0;
    long best = searchLimit;
    int result = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = palette + 4 * i;
        const long db = long(e[2]) - blue, dg = long(e[1]) - green, dr = long(e[0]) - red;
        const long d = db * db + dg * dg + dr * dr;
        if (d < best) {
            best = d;
            result = i;
        }
        if (d == 0)
            break;
    }
    if (cacheValid) {
        cacheValid[key] = 1;
        colourCells[key] = uint8_t(result);
    }
    return result;
}
