// The line converters, one per supported pair of pixel formats, and the YUV9 arithmetic.
#include "ZTCSpaceConverter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "VectorLevel.h"

#ifdef ZT_X86_VECTORS
#include <immintrin.h>
#endif

namespace {

inline uint16_t word(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

inline void putWord(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }

// The two 16-bit layouts made from three-byte pixels held as b | g << 8 | r << 16: the red
// and green fields are cut out by a shift and a mask, blue is always the top five bits.
struct WordLayout {
    int redShift;
    uint32_t redMask;
    int greenShift;
    uint32_t greenMask;
};
constexpr WordLayout layoutR565{8, 0xF800, 5, 0x07E0};
// The R555 word of a colour is also its colour-cell key.
constexpr WordLayout layoutR555{9, 0x7C00, 6, 0x03E0};

inline uint16_t packWord(const WordLayout& layout, const uint8_t* bgr)
{
    const uint32_t p = uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
    return uint16_t(((p >> layout.redShift) & layout.redMask) | ((p >> layout.greenShift) & layout.greenMask)
                    | ((p >> 3) & 0x1F));
}

#ifdef ZT_X86_VECTORS
// Functions compiled for SSSE3 or AVX2 run only after vectorsAtLeast has said yes.

// Four packed three-byte pixels of a 16-byte load spread into four 32-bit lanes b, g, r, 0.
__attribute__((target("ssse3"))) inline __m128i spreadBGR3(__m128i bytes)
{
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

// Four b | g << 8 | r << 16 lanes to their words, one word in the low half of each lane. SSE2
// only, so the plain SSE2 loops use it as well as the SSSE3 ones.
template <const WordLayout& L> inline __m128i lanesToWords(__m128i p)
{
    const __m128i red = _mm_and_si128(_mm_srli_epi32(p, L.redShift), _mm_set1_epi32(int(L.redMask)));
    const __m128i green = _mm_and_si128(_mm_srli_epi32(p, L.greenShift), _mm_set1_epi32(int(L.greenMask)));
    const __m128i blue = _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x001F));
    return _mm_or_si128(_mm_or_si128(red, green), blue);
}

// Returns the number of pixels done; the caller finishes the rest one by one. Each 16-byte
// load reads at most 4 bytes beyond the pixels it converts, so the loops stop early enough.
template <const WordLayout& L>
__attribute__((target("ssse3"))) uint32_t bgr3ToWordsSSSE3(const uint8_t* s, uint8_t* d, uint32_t count)
{
    const __m128i low16 = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    uint32_t i = 0;
    for (; i + 10 <= count; i += 8) {
        const uint8_t* p = s + 3 * size_t(i);
        const __m128i a = lanesToWords<L>(spreadBGR3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        const __m128i b = lanesToWords<L>(spreadBGR3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12))));
        const __m128i words = _mm_unpacklo_epi64(_mm_shuffle_epi8(a, low16), _mm_shuffle_epi8(b, low16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * size_t(i)), words);
    }
    return i;
}

// Eight pixels from 24 bytes: two 4-pixel groups, one per 128-bit half.
__attribute__((target("avx2"))) inline __m256i loadTwoGroups(const uint8_t* p)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
}

// Two groups of four three-byte pixels spread into eight 32-bit lanes b, g, r, 0.
__attribute__((target("avx2"))) inline __m256i spreadTwoGroups(__m256i bytes)
{
    return _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
                                                       -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

// Eight b | g << 8 | r << 16 lanes to their words, one word in the low half of each lane; a
// fourth byte is cut away with the rest.
template <const WordLayout& L> __attribute__((target("avx2"))) inline __m256i lanesToWordsAVX2(__m256i p)
{
    const __m256i red = _mm256_and_si256(_mm256_srli_epi32(p, L.redShift), _mm256_set1_epi32(int(L.redMask)));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(p, L.greenShift), _mm256_set1_epi32(int(L.greenMask)));
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(red, green), blue);
}

// The eight words in the low 8 bytes of each half.
template <const WordLayout& L> __attribute__((target("avx2"))) inline __m256i groupsToWords(__m256i bytes)
{
    const __m256i low16 = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                                           12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(lanesToWordsAVX2<L>(spreadTwoGroups(bytes)), low16);
}

// Sixteen pixels a step; the last load reads 4 bytes beyond the step's 48.
template <const WordLayout& L>
__attribute__((target("avx2"))) uint32_t bgr3ToWordsAVX2(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 18 <= count; i += 16) {
        const uint8_t* p = s + 3 * size_t(i);
        const __m256i a = groupsToWords<L>(loadTwoGroups(p));      // pixels 0-3 | 4-7
        const __m256i b = groupsToWords<L>(loadTwoGroups(p + 24)); // pixels 8-11 | 12-15
        const __m256i words = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * size_t(i)), words);
    }
    return i;
}

// Four b, g, r, x pixels to twelve packed bytes in the low 12 of the 16; the rest are 0.
__attribute__((target("ssse3"))) inline __m128i dropFourthBytes(__m128i pixels)
{
    return _mm_shuffle_epi8(pixels, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

// Eight pixels a step. The second group's load reads 4 bytes past its 12, so the loop stops
// while two pixels are left.
__attribute__((target("avx2"))) uint32_t bgr3ToBGRAAVX2(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 10 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * size_t(i)),
                            spreadTwoGroups(loadTwoGroups(s + 3 * size_t(i))));
    return i;
}

// Sixteen pixels a step; the pack works within 128-bit halves, the permutation puts the words
// back in order.
__attribute__((target("avx2"))) uint32_t bgraToR565AVX2(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* p = s + 4 * size_t(i);
        const __m256i a = lanesToWordsAVX2<layoutR565>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m256i b = lanesToWordsAVX2<layoutR565>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * size_t(i)),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return i;
}

__attribute__((target("ssse3"))) uint32_t bgr3ToBGRASSSE3(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 6 <= count; i += 4) {
        const __m128i p = spreadBGR3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * size_t(i))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * size_t(i)), p);
    }
    return i;
}
#endif

#ifdef ZT_X86_VECTORS
// Eight R555 words to eight R565 words: red and green move up one bit, blue stays.
inline __m128i r555WordsToR565(__m128i w)
{
    return _mm_or_si128(_mm_and_si128(_mm_slli_epi16(w, 1), _mm_set1_epi16(int16_t(0xFFC0))),
                        _mm_and_si128(w, _mm_set1_epi16(0x001F)));
}

// Four R555 words (zero-extended to 32 bits) to b | g << 8 | r << 16.
inline __m128i r555LanesToBGR(__m128i w)
{
    const __m128i blue = _mm_and_si128(_mm_slli_epi32(w, 3), _mm_set1_epi32(0xF8));
    const __m128i green = _mm_and_si128(_mm_slli_epi32(w, 6), _mm_set1_epi32(0xF800));
    const __m128i red = _mm_and_si128(_mm_slli_epi32(w, 9), _mm_set1_epi32(0xF80000));
    return _mm_or_si128(_mm_or_si128(blue, green), red);
}

// Stores four b | g << 8 | r << 16 pixels over four BGRA pixels, keeping their fourth bytes.
inline void storeKeepingFourth(uint8_t* d, __m128i pixels)
{
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_or_si128(pixels, _mm_and_si128(old, _mm_set1_epi32(int(0xFF000000u)))));
}

// Four 32-bit lanes holding values up to 0xFFFF, twice, to eight 16-bit words.
inline __m128i packLowWords(__m128i a, __m128i b)
{
    // Sign-extended low halves pack without saturation.
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}
#endif

#ifdef ZT_X86_VECTORS
__attribute__((target("avx2"))) uint32_t r555ToR565AVX2(const uint8_t* s, uint8_t* d, uint32_t count)
{
    const __m256i redGreen = _mm256_set1_epi16(int16_t(0xFFC0)), blue = _mm256_set1_epi16(0x001F);
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * size_t(i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * size_t(i)),
                            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(w, 1), redGreen),
                                            _mm256_and_si256(w, blue)));
    }
    return i;
}

// Stores eight b | g << 8 | r << 16 pixels over eight BGRA pixels, keeping their fourth bytes.
__attribute__((target("avx2"))) inline void storeKeepingFourthAVX2(uint8_t* d, __m256i pixels)
{
    __m256i* out = reinterpret_cast<__m256i*>(d);
    _mm256_storeu_si256(out, _mm256_or_si256(pixels, _mm256_and_si256(_mm256_loadu_si256(out),
                                                                       _mm256_set1_epi32(int(0xFF000000u)))));
}

// Eight R555 words (zero-extended to 32 bits) to b | g << 8 | r << 16, as r555LanesToBGR.
__attribute__((target("avx2"))) inline __m256i r555LanesToBGRAVX2(__m256i w)
{
    const __m256i blue = _mm256_and_si256(_mm256_slli_epi32(w, 3), _mm256_set1_epi32(0xF8));
    const __m256i green = _mm256_and_si256(_mm256_slli_epi32(w, 6), _mm256_set1_epi32(0xF800));
    const __m256i red = _mm256_and_si256(_mm256_slli_epi32(w, 9), _mm256_set1_epi32(0xF80000));
    return _mm256_or_si256(_mm256_or_si256(blue, green), red);
}

__attribute__((target("avx2"))) uint32_t r555ToBGRAAVX2(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * size_t(i)));
        storeKeepingFourthAVX2(d + 4 * size_t(i), r555LanesToBGRAVX2(_mm256_cvtepu16_epi32(words)));
    }
    return i;
}

// The palette colours of four indices.
inline __m128i lookUpFour(const uint32_t* table, const uint8_t* indices)
{
    return _mm_setr_epi32(int(table[indices[0]]), int(table[indices[1]]), int(table[indices[2]]),
                          int(table[indices[3]]));
}

// Eight look-ups a step put together in one vector. AVX2's gather would do the same in one
// instruction but costs more than the eight loads it stands for.
__attribute__((target("avx2"))) uint32_t lut8ToBGRAAVX2(const uint8_t* s, uint8_t* d, uint32_t count,
                                                        const uint32_t* table)
{
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i colours =
            _mm256_inserti128_si256(_mm256_castsi128_si256(lookUpFour(table, s + i)), lookUpFour(table, s + i + 4), 1);
        storeKeepingFourthAVX2(d + 4 * size_t(i), colours);
    }
    return i;
}

// Four BGRA pixels to four BGR3 pixels: 16 bytes in, 12 out (the store writes 16).
__attribute__((target("ssse3"))) uint32_t bgraToBGR3SSSE3(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
    // Each store writes 4 bytes past its 12: stop while two pixels are left for the tail.
    for (; i + 6 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * size_t(i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * size_t(i)), dropFourthBytes(p));
    }
    return i;
}

// Two groups of four b | g << 8 | r << 16 lanes as eight BGR3 pixels. The second store writes
// 4 bytes past the 24, so the loops below stop while two pixels are left for the tail.
__attribute__((target("ssse3"))) inline void storeBGR3Pair(uint8_t* d, __m128i a, __m128i b)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), dropFourthBytes(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12), dropFourthBytes(b));
}

__attribute__((target("ssse3"))) uint32_t lut8ToBGR3SSSE3(const uint8_t* s, uint8_t* d, uint32_t count,
                                                          const uint32_t* table)
{
    uint32_t i = 0;
    for (; i + 10 <= count; i += 8)
        storeBGR3Pair(d + 3 * size_t(i), lookUpFour(table, s + i), lookUpFour(table, s + i + 4));
    return i;
}

__attribute__((target("ssse3"))) uint32_t r555ToBGR3SSSE3(const uint8_t* s, uint8_t* d, uint32_t count)
{
    const __m128i zero = _mm_setzero_si128();
    uint32_t i = 0;
    for (; i + 10 <= count; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * size_t(i)));
        storeBGR3Pair(d + 3 * size_t(i), r555LanesToBGR(_mm_unpacklo_epi16(w, zero)),
                      r555LanesToBGR(_mm_unpackhi_epi16(w, zero)));
    }
    return i;
}

// Sixteen YUV9 pixels, four groups of four sharing one chroma pair each, as bytes: the
// offsets per group, added to the luma in 16 bits and clamped by the unsigned pack.
struct YUVBlock {
    __m128i blue, green, red; // 16 bytes each
};

// Eight 16-bit lanes: four of `a`, then four of `b`.
inline __m128i twoGroups(int32_t a, int32_t b)
{
    const auto x = int16_t(a), y = int16_t(b);
    return _mm_setr_epi16(x, x, x, x, y, y, y, y);
}

inline __m128i addClamped(__m128i lumaLow, __m128i lumaHigh, const int32_t (&offset)[4])
{
    const __m128i low = _mm_add_epi16(lumaLow, twoGroups(offset[0], offset[1]));
    const __m128i high = _mm_add_epi16(lumaHigh, twoGroups(offset[2], offset[3]));
    return _mm_packus_epi16(low, high);
}

// The four b | g << 8 | r << 16 words of pixels 4k .. 4k + 3 of a block.
inline void blockPixels(const YUVBlock& b, __m128i (&out)[4])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLow = _mm_unpacklo_epi8(b.blue, b.green), bgHigh = _mm_unpackhi_epi8(b.blue, b.green);
    const __m128i r0Low = _mm_unpacklo_epi8(b.red, zero), r0High = _mm_unpackhi_epi8(b.red, zero);
    out[0] = _mm_unpacklo_epi16(bgLow, r0Low);
    out[1] = _mm_unpackhi_epi16(bgLow, r0Low);
    out[2] = _mm_unpacklo_epi16(bgHigh, r0High);
    out[3] = _mm_unpackhi_epi16(bgHigh, r0High);
}

__attribute__((target("ssse3"))) inline void storeBGR3Block(uint8_t* d, const __m128i (&p)[4])
{
    for (int k = 0; k < 4; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12 * k), dropFourthBytes(p[k]));
}
#endif

// BGR3 pixels to 16-bit words in either layout, with vector instructions where there are some.
template <const WordLayout& L> void bgr3ToWords(const uint8_t* s, uint8_t* d, uint32_t count)
{
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        i = bgr3ToWordsAVX2<L>(s, d, count);
    if (vectorsAtLeast(VectorLevel::ssse3))
        i += bgr3ToWordsSSSE3<L>(s + 3 * size_t(i), d + 2 * size_t(i), count - i);
#endif
    for (; i < count; ++i)
        putWord(d + 2 * size_t(i), packWord(L, s + 3 * size_t(i)));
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
    const PaletteMapper nearest = paletteMapper();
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
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (sourceBGRA && vectorsAtLeast(VectorLevel::ssse3))
        i = lut8ToBGR3SSSE3(s, d, count, sourceBGRA.get());
    d += 3 * size_t(i);
#endif
    for (; i < count; ++i, d += 3) {
        const PaletteEntry& e = palette[s[i]];
        d[0] = e.blue;
        d[1] = e.green;
        d[2] = e.red;
    }
}

void ZTCSpaceConverter::convertLUT8ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const uint32_t* table = sourceBGRA.get();
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        i = lut8ToBGRAAVX2(s, d, count, table);
    const bool sse2 = vectorsAtLeast(VectorLevel::sse2);
    for (; sse2 && i + 8 <= count; i += 8) {
        storeKeepingFourth(d + 4 * size_t(i), lookUpFour(table, s + i));
        storeKeepingFourth(d + 4 * size_t(i) + 16, lookUpFour(table, s + i + 4));
    }
#endif
    for (; i + 4 <= count; i += 4) {
        uint32_t indices, pixels[4];
        std::memcpy(&indices, s + i, 4);
        std::memcpy(pixels, d + 4 * size_t(i), 16);
        pixels[0] = (pixels[0] & 0xFF000000u) | table[indices & 0xFF];
        pixels[1] = (pixels[1] & 0xFF000000u) | table[(indices >> 8) & 0xFF];
        pixels[2] = (pixels[2] & 0xFF000000u) | table[(indices >> 16) & 0xFF];
        pixels[3] = (pixels[3] & 0xFF000000u) | table[indices >> 24];
        std::memcpy(d + 4 * size_t(i), pixels, 16);
    }
    for (; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, d + 4 * size_t(i), 4);
        pixel = (pixel & 0xFF000000u) | table[s[i]];
        std::memcpy(d + 4 * size_t(i), &pixel, 4);
    }
}

// ---- 15-bit sources

void ZTCSpaceConverter::convertR555ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const PaletteMapper nearest = paletteMapper();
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
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        i = r555ToR565AVX2(s, d, count);
    const bool sse2 = vectorsAtLeast(VectorLevel::sse2);
    for (; sse2 && i + 8 <= count; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * size_t(i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * size_t(i)), r555WordsToR565(w));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t w = word(s + 2 * size_t(i));
        putWord(d + 2 * size_t(i), uint16_t(((w >> 10) & 0x1F) << 11 | ((w >> 5) & 0x1F) << 6 | (w & 0x1F)));
    }
}

namespace {

// R555 words to three or four bytes per pixel; a fourth byte is left as it is.
template <int Step> void r555ToBytes(const uint8_t* s, uint8_t* d, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, d += Step) {
        const uint32_t w = word(s + 2 * size_t(i));
        d[0] = uint8_t((w << 3) & 0xF8);
        d[1] = uint8_t((w >> 2) & 0xF8);
        d[2] = uint8_t((w >> 7) & 0xF8);
    }
}

} // namespace

void ZTCSpaceConverter::convertR555ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::ssse3))
        i = r555ToBGR3SSSE3(s, d, count);
#endif
    r555ToBytes<3>(s + 2 * size_t(i), d + 3 * size_t(i), count - i);
}

void ZTCSpaceConverter::convertR555ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        i = r555ToBGRAAVX2(s, d, count);
    const __m128i zero = _mm_setzero_si128();
    const bool sse2 = vectorsAtLeast(VectorLevel::sse2);
    for (; sse2 && i + 8 <= count; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * size_t(i)));
        storeKeepingFourth(d + 4 * size_t(i), r555LanesToBGR(_mm_unpacklo_epi16(w, zero)));
        storeKeepingFourth(d + 4 * size_t(i) + 16, r555LanesToBGR(_mm_unpackhi_epi16(w, zero)));
    }
#endif
    r555ToBytes<4>(s + 2 * size_t(i), d + 4 * size_t(i), count - i);
}

// ---- 24-bit sources

void ZTCSpaceConverter::convertBGR3ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    // The cell keys of a stretch of pixels are their R555 words, made many at a time.
    const PaletteMapper nearest = paletteMapper();
    uint16_t keys[256];
    for (uint32_t start = 0; start < count; start += 256) {
        const uint32_t n = std::min<uint32_t>(256, count - start);
        const uint8_t* p = s + 3 * size_t(start);
        bgr3ToWords<layoutR555>(p, reinterpret_cast<uint8_t*>(keys), n);
        for (uint32_t k = 0; k < n; ++k, p += 3)
            d[start + k] = nearest.byKey(keys[k], p[2], p[1], p[0]);
    }
}

void ZTCSpaceConverter::convertBGR3ToR555(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    bgr3ToWords<layoutR555>(s, d, count);
}

void ZTCSpaceConverter::convertBGR3ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    bgr3ToWords<layoutR565>(s, d, count);
}

void ZTCSpaceConverter::convertBGR3ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    std::memcpy(d, s, 3 * size_t(count));
}

void ZTCSpaceConverter::convertBGR3ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        i = bgr3ToBGRAAVX2(s, d, count);
    if (vectorsAtLeast(VectorLevel::ssse3))
        i += bgr3ToBGRASSSE3(s + 3 * size_t(i), d + 4 * size_t(i), count - i);
#endif
    for (; i < count; ++i) {
        const uint8_t* p = s + 3 * size_t(i);
        const uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        std::memcpy(d + 4 * size_t(i), &pixel, 4);
    }
}

// ---- 32-bit sources

void ZTCSpaceConverter::convertBGRAToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    const PaletteMapper nearest = paletteMapper();
    for (uint32_t i = 0; i < count; ++i, s += 4)
        d[i] = nearest(s[2], s[1], s[0]);
}

void ZTCSpaceConverter::convertBGRAToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int)
{
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::ssse3))
        i = bgraToBGR3SSSE3(s, d, count);
#endif
    s += 4 * size_t(i);
    d += 3 * size_t(i);
    for (; i < count; ++i, s += 4, d += 3) {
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
    uint32_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2)) {
        i = bgraToR565AVX2(s, d, count);
        s += 4 * size_t(i);
    }
    const bool sse2 = vectorsAtLeast(VectorLevel::sse2);
    for (; sse2 && i + 8 <= count; i += 8, s += 32) {
        const __m128i a = lanesToWords<layoutR565>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        const __m128i b = lanesToWords<layoutR565>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * size_t(i)), packLowWords(a, b));
    }
#endif
    for (; i < count; ++i, s += 4)
        putWord(d + 2 * size_t(i), packWord(layoutR565, s));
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
    const PaletteMapper nearest = paletteMapper();
    walkYUV9(s, sourcePicture.width, sourcePicture.height,
             [&](size_t i, uint32_t r, uint32_t g, uint32_t b) { d[i] = nearest(r, g, b); });
}

template <int Step> void ZTCSpaceConverter::convertYUV9ToBytes(const uint8_t* s, uint8_t* d)
{
    const uint32_t width = sourcePicture.width, height = sourcePicture.height;
    const auto emit = [&](size_t i, uint32_t r, uint32_t g, uint32_t b) {
        d[Step * i] = uint8_t(b);
        d[Step * i + 1] = uint8_t(g);
        d[Step * i + 2] = uint8_t(r);
    };
#ifdef ZT_X86_VECTORS
    // Blocks of sixteen pixels; a BGR3 block's last store writes 4 bytes past it, so the last
    // row keeps two pixels for one at a time.
    const bool vectors = Step == 4 ? vectorsAtLeast(VectorLevel::sse2) : vectorsAtLeast(VectorLevel::ssse3);
    const size_t lastRowStart = size_t(width) * (height ? height - 1 : 0);
    const auto leading = [&](const uint8_t* luma, const uint8_t* v, const uint8_t* u, size_t index, uint32_t count) {
        uint32_t x = 0;
        if (!vectors)
            return x;
        const uint32_t limit = Step == 3 && index >= lastRowStart ? (count >= 2 ? count - 2 : 0) : count;
        const __m128i zero = _mm_setzero_si128();
        for (; x + 16 <= limit; x += 16, v += 4, u += 4) {
            int32_t red[4], green[4], blue[4];
            for (int k = 0; k < 4; ++k) {
                red[k] = yuvRedV[v[k]];
                green[k] = (yuvGreenV[v[k]] + yuvGreenU[u[k]]) >> 16;
                blue[k] = yuvBlueU[u[k]];
            }
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
            const __m128i low = _mm_unpacklo_epi8(l, zero), high = _mm_unpackhi_epi8(l, zero);
            const YUVBlock block{addClamped(low, high, blue), addClamped(low, high, green), addClamped(low, high, red)};
            __m128i pixels[4];
            blockPixels(block, pixels);
            uint8_t* out = d + Step * (index + x);
            if constexpr (Step == 4) {
                for (int k = 0; k < 4; ++k)
                    storeKeepingFourth(out + 16 * k, pixels[k]);
            } else {
                storeBGR3Block(out, pixels);
            }
        }
        return x;
    };
    walkYUV9(s, width, height, emit, leading);
#else
    walkYUV9(s, width, height, emit);
#endif
}

void ZTCSpaceConverter::convertYUV9ToBGR3(const uint8_t* s, uint8_t* d, uint32_t, int line)
{
    if (line == 0)
        convertYUV9ToBytes<3>(s, d);
}

void ZTCSpaceConverter::convertYUV9ToBGRA(const uint8_t* s, uint8_t* d, uint32_t, int line)
{
    // The fourth byte is left as it is.
    if (line == 0)
        convertYUV9ToBytes<4>(s, d);
}
