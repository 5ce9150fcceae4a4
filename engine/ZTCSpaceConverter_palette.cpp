// Palette building (colour-cell marks, median cut, the 3-3-2 fall-back) and the cached
// nearest-colour search.
#include "ZTCSpaceConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>

#include "VectorLevel.h"

#ifdef ZT_X86_VECTORS
#include <immintrin.h>
#endif

namespace {

// Squared distance below which a palette entry is chosen: an entry farther than 140 from
// a colour is never taken, and the colour falls back to entry 0.
constexpr long searchLimit = 19600;

// Keeps a channel in 0..255 before it becomes a cell key: -5 gives 0 and 300 gives 255.
inline long clampChannel(long v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The nearest of the 256 entries, one at a time: the lowest index of the smallest distance,
// an exact match ending the search.
int plainSearch(const uint8_t* palette, long red, long green, long blue)
{
    // Starting at the limit, not at the largest long, is what makes a far entry lose. An entry at
    // exactly 140 has d 19600, which is not less than best, so result stays 0.
    long best = searchLimit;
    int result = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = palette + 4 * i;
        // Byte 0 of an entry is red, byte 1 green and byte 2 blue; byte 3 is not read.
        const long db = long(e[2]) - blue, dg = long(e[1]) - green, dr = long(e[0]) - red;
        const long d = db * db + dg * dg + dr * dr;
        // Strict less-than keeps the earlier index on a tie: entries 4 and 9, both at d 50, give
        // 4.
        if (d < best) {
            best = d;
            result = i;
        }
        // No entry can beat distance 0, so the rest of the table is skipped.
        if (d == 0)
            break;
    }
    return result;
}

#ifdef ZT_X86_VECTORS
// The vector searches rank every entry by d x 256 + index (d is at most 3 x 255 x 255, so
// this fits 31 bits): the smallest rank is the smallest distance and, of equal distances, the
// lowest index, which is what the plain search answers, in whatever order the entries are
// compared. An entry at 140 or farther is never taken, so the answer is 0 then.
inline int answerOfRank(uint32_t rank) { return rank >> 8 < uint32_t(searchLimit) ? int(rank & 0xFF) : 0; }

// Four entries at a time; the fourth byte of an entry takes no part.
int searchSSE2(const uint8_t* palette, int red, int green, int blue)
{
    // Each group of four 16-bit lanes holds red, green, blue and 0, lined up with one entry
    // widened from bytes. The 0 meets the masked fourth byte, so that product adds nothing.
    const __m128i colour = _mm_setr_epi16(int16_t(red), int16_t(green), int16_t(blue), 0, int16_t(red),
                                          int16_t(green), int16_t(blue), 0);
    const __m128i threeBytes = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    __m128i best = _mm_set1_epi32(INT32_MAX);
    for (int i = 0; i < 256; i += 4) {
        // The unaligned load reads entries i to i+3, and the mask zeroes each entry's fourth byte.
        const __m128i e = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette + 4 * i)), threeBytes);
        // Widening to 16 bits before subtracting lets the differences go as low as -255.
        const __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(e, zero), colour);  // entries 0, 1
        const __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(e, zero), colour); // entries 2, 3
        // Per entry two sums: red² + green² and blue² + 0.
        const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(low, low)), b = _mm_castsi128_ps(_mm_madd_epi16(high, high));
        // After the madd, a holds [red²+green² of entry 0, blue² of 0, the same two of 1], and b
        // holds those of entries 2 and 3. Adding the even picks to the odd picks gives the four
        // distances in entry order.
        const __m128i d = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                        _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
        // index holds the entry numbers of the four lanes, so the low byte of each rank is its
        // entry.
        const __m128i rank = _mm_or_si128(_mm_slli_epi32(d, 8), index);
        // A signed compare is right here because every rank, and INT32_MAX, fits in 31 bits.
        const __m128i less = _mm_cmplt_epi32(rank, best);
        // A blend built from and/andnot: lanes whose rank is less take it, and the others keep
        // best.
        best = _mm_or_si128(_mm_and_si128(less, rank), _mm_andnot_si128(less, best));
        index = _mm_add_epi32(index, _mm_set1_epi32(4));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), best);
    // Each lane holds the best rank of the entries congruent to it modulo 4, and the smallest of
    // the four lanes is the overall best.
    return answerOfRank(std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3])));
}

// Eight entries at a time. Within each 128-bit half the pairs of sums of entries 0-3 and 4-7
// add up in order.
__attribute__((target("avx2"))) int searchAVX2(const uint8_t* palette, int red, int green, int blue)
{
    const __m256i colour = _mm256_setr_epi16(int16_t(red), int16_t(green), int16_t(blue), 0, int16_t(red),
                                             int16_t(green), int16_t(blue), 0, int16_t(red), int16_t(green),
                                             int16_t(blue), 0, int16_t(red), int16_t(green), int16_t(blue), 0);
    const __m256i threeBytes = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i best = _mm256_set1_epi32(INT32_MAX);
    for (int i = 0; i < 256; i += 8) {
        const __m256i e =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + 4 * i)), threeBytes);
        const __m256i low = _mm256_sub_epi16(_mm256_unpacklo_epi8(e, zero), colour);  // entries 0, 1 | 4, 5
        const __m256i high = _mm256_sub_epi16(_mm256_unpackhi_epi8(e, zero), colour); // entries 2, 3 | 6, 7
        // In each 128-bit half, madd gives a [red²+green², blue²] pair per entry, and hadd adds
        // each pair. This leaves entries 0-3 in the low half and 4-7 in the high half, the same
        // order as index.
        const __m256i d = _mm256_hadd_epi32(_mm256_madd_epi16(low, low), _mm256_madd_epi16(high, high));
        // A signed 32-bit min replaces the compare and blend of the SSE2 path.
        best = _mm256_min_epi32(best, _mm256_or_si256(_mm256_slli_epi32(d, 8), index));
        index = _mm256_add_epi32(index, _mm256_set1_epi32(8));
    }
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), best);
    return answerOfRank(*std::min_element(lanes, lanes + 8));
}
#endif

// The same answer as plainSearch, with vector instructions where there are some.
int nearestEntry(const uint8_t* palette, long red, long green, long blue)
{
#ifdef ZT_X86_VECTORS
    // AVX2 is tried first, then SSE2, then the plain loop. getColorIndex clamps channels to 0..255
    // before calling, so the int and int16 casts keep the values.
    if (vectorsAtLeast(VectorLevel::avx2))
        return searchAVX2(palette, int(red), int(green), int(blue));
    if (vectorsAtLeast(VectorLevel::sse2))
        return searchSSE2(palette, int(red), int(green), int(blue));
#endif
    return plainSearch(palette, red, green, blue);
}

// Frees a box chain from its head; null frees nothing. next is read before each delete because the
// box is gone after it.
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
    // At first start[v + 1] counts the colours whose byte is v; after the prefix sum, start[v] is
    // where the first such colour goes. Bytes 5, 3, 5 give counts start[4] = 1 and start[6] = 2,
    // then start[3] = 0 and start[5] = 1. So 3 goes to slot 0 and the two 5s to slots 1 and 2, in
    // their first order.
    uint32_t start[257] = {};
    for (uint32_t i = 0; i < count; ++i)
        ++start[colours[3 * size_t(i) + channel] + 1];
    for (int v = 0; v < 256; ++v)
        start[v + 1] += start[v];
    std::unique_ptr<uint8_t[]> sorted(new (std::nothrow) uint8_t[3 * size_t(count)]);
    // Without scratch memory the colours are sorted in place as three-byte records. stable_sort
    // keeps equal bytes in order, so the result matches the counting pass.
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
        // Filling slots in input order with the post-increment is what keeps equal bytes in their
        // first order.
        std::memcpy(sorted.get() + 3 * size_t(start[c[channel]]++), c, 3);
    }
    std::memcpy(colours, sorted.get(), 3 * size_t(count));
}

} // namespace

// Marks the cell of each pixel's colour and counts only newly marked cells, so cellCount stays the
// number of distinct cells. An unknown format returns on the first row and marks nothing.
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
        // Rows are bytesPerLine apart, which can be more than width times the pixel size.
        const uint8_t* p = picture->pixels + size_t(y) * picture->bytesPerLine;
        switch (format) {
        case FOURCC_BGR3:
            // Three-byte pixels are stored blue, green, red, hence p[2] as red.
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
            // Indices need the source project's palette to become colours; without one the pass
            // stops.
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
    // YUV9 pixels are marked after conversion to RGB, but only when the tables build and the
    // picture fits the YUV9 layout; otherwise nothing is marked.
    if (format == FOURCC_YUV9 && buildYUVTables() && yuv9SourceFits(*picture))
        walkYUV9(picture->pixels, width, height,
                 [&](size_t, uint32_t r, uint32_t g, uint32_t b) { mark(cellKey(r, g, b)); });
}

// Marks the cells of all 256 four-byte entries, red in byte 0. Repeated colours count once, so
// cellCount can rise by fewer than 256.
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
    // With 256 cells or fewer, each cell gets its own entry in key order, and entries past the
    // last cell keep what they held.
    if (cellCount <= 256) {
        uint32_t entry = 0;
        for (uint32_t key = 0; key < cellTotal && entry < 256; ++key) {
            if (!colourCells[key])
                continue;
            uint8_t* e = palette + 4 * entry++;
            // The key is read as 5-5-5 red, green, blue, each shifted up three bits: key 0x7FFF
            // gives 0xF8 in all three, and key 0x0400 gives red 0x08 with green and blue 0.
            e[0] = uint8_t((key >> 7) & 0xF8);
            e[1] = uint8_t((key >> 2) & 0xF8);
            e[2] = uint8_t((key << 3) & 0xF8);
            e[3] = 0;
        }
    } else {
        bool made = false;
        // Median cut works on a packed three-byte list of the cell colours; if the allocation
        // fails, the fixed palette is used.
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
            // medianCut returns 0 only when it has written the palette.
            made = medianCut(list, uint16_t(n), 256) == 0;
            std::free(list);
        }
        if (!made) {
            for (int i = 0; i < 256; ++i) {
                uint8_t* e = palette + 4 * i;
                // Bits 5-7 of the index give red and bits 2-4 green, scaled as value x 255 / 7;
                // bits 0-1 give blue as value x 85. Index 0x20 gives red 36 with green and blue 0,
                // and index 0xFF gives white.
                e[0] = uint8_t(((i >> 5) & 7) * 255 / 7);
                e[1] = uint8_t(((i >> 2) & 7) * 255 / 7);
                e[2] = uint8_t((i & 3) * 85);
                e[3] = 0;
            }
        }
    }
    // The marks are cleared whichever way the palette was made.
    std::memset(colourCells, 0, cellTotal);
}

// Returns 0 after writing one palette entry per box, and 1 when the palette or list is missing, a
// box can't be allocated, or a box can't be split.
int ZTCSpaceConverter::medianCut(uint8_t* colours, uint16_t count, uint16_t maxColours)
{
    uint8_t* palette = destPalette();
    if (!palette || !colours)
        return 1;
    // One box per palette entry: more would write past the palette.
    maxColours = std::min<uint16_t>(maxColours, 256);

    // The first box spans the whole list with no sorted axis, so its first split always sorts.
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
        // Each round splits every box that existed when the round began, so the count doubles: 1,
        // 2, 4 and so on up to 256 after eight rounds.
        const uint32_t older = boxes;
        uint32_t split = 0;
        CMAPBox* box = first;
        for (uint32_t i = 0; i < older && box; ++i) {
            // The new upper box is linked right after box, so the next older box is saved first to
            // step over it.
            CMAPBox* nextOlder = box->next;
            // A box of one colour, or no memory for a new box, abandons the whole cut; all boxes
            // are freed and the caller falls back.
            if (!medianCutSplitBox(box)) {
                releaseBoxes(first);
                return 1;
            }
            ++boxes;
            ++split;
            // The limit can be reached mid-round: with maxColours 3, round two splits only the
            // first box.
            if (boxes >= maxColours)
                break;
            box = nextOlder;
        }
        if (split == 0)
            break;
    }

    // Box k fills entry k in chain order, and only the first three bytes of each entry are
    // written.
    uint32_t k = 0;
    for (CMAPBox* box = first; box; box = box->next, ++k)
        medianCutFindBoxColor(palette + 4 * k, box);
    releaseBoxes(first);
    return 0;
}

// Returns null on allocation failure instead of throwing; both callers check for it.
CMAPBox* ZTCSpaceConverter::medianCutGetBox()
{
    return new (std::nothrow) CMAPBox;
}

// The 256 and -1 starts mean a box with no colours ends with max below min.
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

// Sorts the box along its widest channel and moves the upper half into a new box linked right
// after it. Both boxes then get fresh ranges.
bool ZTCSpaceConverter::medianCutSplitBox(CMAPBox* box)
{
    if (box->count <= 1)
        return false;
    const int range0 = box->channel[0].max - box->channel[0].min;
    const int range1 = box->channel[1].max - box->channel[1].min;
    const int range2 = box->channel[2].max - box->channel[2].min;
    // Ties go to channel 0.
    uint32_t axis = 0;
    // Only a strictly widest channel wins: ranges 10, 50, 50 still pick channel 0.
    if (range1 > range0 && range1 > range2)
        axis = 1;
    else if (range2 > range0 && range2 > range1)
        axis = 2;
    // A box cut from one sorted along the same axis is already in order, so its sort is skipped.
    if (axis != box->sortedAxis) {
        sortByChannel(box->colours, box->count, axis);
        box->sortedAxis = axis;
    }
    CMAPBox* upper = medianCutGetBox();
    if (!upper)
        return false;
    // On odd counts the lower box keeps the larger half: from 5 colours, box keeps 3 and upper
    // takes the last 2.
    const uint32_t half = box->count / 2;
    upper->next = box->next;
    box->next = upper;
    // Both boxes point into the same list, so no colours are copied, and the list must outlive the
    // boxes.
    upper->colours = box->colours + 3 * size_t(box->count - half);
    upper->count = half;
    upper->sortedAxis = axis;
    box->count -= half;
    medianCutCompactBox(box);
    medianCutCompactBox(upper);
    return true;
}

// Writes the truncated mean of each channel: 10, 11 and 13 give 11.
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

// Channels are clamped first. When cacheValid exists, a cell's stored index answers every colour
// in that cell, not only the colour first searched.
int ZTCSpaceConverter::getColorIndex(long red, long green, long blue, uint8_t* palette)
{
    red = clampChannel(red);
    green = clampChannel(green);
    blue = clampChannel(blue);
    const uint32_t key = cellKey(uint32_t(red), uint32_t(green), uint32_t(blue));
    if (cacheValid && cacheValid[key])
        return colourCells[key];
    // With no cached answer and no palette, the answer is entry 0.
    if (!palette)
        return 0;
    const int result = nearestEntry(palette, red, green, blue);
    // The index is stored in colourCells under the same key, and only when the cache exists.
    if (cacheValid) {
        cacheValid[key] = 1;
        colourCells[key] = uint8_t(result);
    }
    return result;
}
