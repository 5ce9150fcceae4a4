// Set-up and the four conversion modes: direct, centred, scaled and error-diffused.
#include "ZTCSpaceConverter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "VectorLevel.h"

#ifdef ZT_X86_VECTORS
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "pixel words are read in host order");

namespace {

uint8_t* allocZeroed(uint64_t bytes)
{
    if (bytes > ZTModuleBase::maxPictureBytes)
        return nullptr;
    return static_cast<uint8_t*>(std::calloc(bytes ? size_t(bytes) : 1, 1));
}

inline uint8_t* rowOf(const DisplayData& picture, uint32_t y)
{
    return picture.pixels + size_t(y) * picture.bytesPerLine;
}

} // namespace

ZTCSpaceConverter::ZTCSpaceConverter() = default;

ZTCSpaceConverter::~ZTCSpaceConverter()
{
    releaseSetup();
    std::free(colourCells);
    std::free(cacheValid);
}

void ZTCSpaceConverter::releaseSetup()
{
    ready = false;
    lineConverter = toBGR3Converter = fromBGR3Converter = nullptr;
    if (!sourceGiven)
        freeDisplayData(&sourcePicture);
    if (!destGiven)
        freeDisplayData(&destPicture);
    std::memset(&sourcePicture, 0, sizeof(sourcePicture));
    std::memset(&destPicture, 0, sizeof(destPicture));
    sourceGiven = destGiven = 0;
    freeDisplayData(&intermediatePicture);
    std::free(lineBuffer1);
    lineBuffer1 = nullptr;
    scaleColumn.reset();
    sourceFloats.reset();
    scaleFraction.reset();
    scaleWindow.reset();
    scaleLane.reset();
    scaleValueFraction.reset();
    scaleRows.reset();
}

bool ZTCSpaceConverter::allocCellTables()
{
    if (!colourCells)
        colourCells = static_cast<uint8_t*>(std::malloc(cellTotal));
    if (!cacheValid)
        cacheValid = static_cast<uint8_t*>(std::malloc(cellTotal));
    if (!colourCells || !cacheValid)
        return false;
    std::memset(colourCells, 0, cellTotal);
    std::memset(cacheValid, 0, cellTotal);
    return true;
}

bool ZTCSpaceConverter::allocScalingBuffers()
{
    // Scaling hands each intermediate row on to the destination as soon as it is made, so its
    // intermediate is one row that stays in the cache; error diffusion needs the whole picture.
    const uint32_t width = destPicture.width, height = scaling ? 1 : destPicture.height;
    intermediatePicture.width = width;
    intermediatePicture.height = height;
    intermediatePicture.bytesPerLine = 3 * width;
    intermediatePicture.pixels = allocZeroed(uint64_t(3) * width * height);
    // One source row converted to BGR3; bilinear sampling takes it from here into floats.
    lineBuffer1 = allocZeroed(uint64_t(3) * sourcePicture.width);
    return intermediatePicture.pixels && lineBuffer1;
}

bool ZTCSpaceConverter::chooseConverters(uint32_t fromFormat, uint32_t toFormat)
{
    if (scaling || errorDiffusion) {
        toBGR3Converter = getLineConverter(fromFormat, FOURCC_BGR3);
        fromBGR3Converter = getLineConverter(FOURCC_BGR3, toFormat);
        if (!toBGR3Converter || !fromBGR3Converter)
            return false;
    }
    // The direct pair is required in every mode, also where the work goes through BGR3.
    lineConverter = getLineConverter(fromFormat, toFormat);
    return lineConverter != nullptr;
}

bool ZTCSpaceConverter::yuv9SourceFits(const DisplayData& picture) const
{
    // The YUV9 converters read the planes from the picture's width and height; a picture
    // whose sizes are not multiples of 4 reads a little beyond (w x h) x 9 / 8 bytes.
    const uint64_t luma = uint64_t(picture.width) * picture.height;
    const uint64_t groups = (uint64_t(picture.width) + 3) / 4;
    const uint64_t chromaRows = (uint64_t(picture.height) + 3) / 4;
    const uint64_t extent = luma + luma / 16 + groups * chromaRows;
    return extent <= uint64_t(picture.bytesPerLine) * picture.height;
}

int ZTCSpaceConverter::setupConverter(ProjectData* source, ProjectData* dest, int diffusion, int scaleType,
                                      DisplayData* sourceBuffer)
{
    releaseSetup();
    sourceProject = source;
    destProject = dest;
    if (!allocCellTables())
        return 1;
    cellCount = 0;
    scaling = errorDiffusion = bilinear = centred = 0;
    if (!source || !dest)
        return 1;

    if (sourceBuffer) {
        sourcePicture = *sourceBuffer;
        sourceGiven = 1;
    } else if (allocDisplayData(source, &sourcePicture) != 0) {
        return 1;
    }
    if (allocDisplayData(dest, &destPicture) != 0)
        return 1;

    sourceFormat = source->colorSpace;
    destFormat = dest->colorSpace;
    scaling = (source->width != dest->width || source->height != dest->height) ? 1 : 0;
    errorDiffusion = (destFormat == FOURCC_LUT8 && diffusion == 1) ? 1 : 0;
    bilinear = scaleType == ScaleBilinear ? 1 : 0;
    centred = scaleType == ScaleCentred ? 1 : 0;
    diffusionWidth = dest->width;

    if (scaling && centred) {
        // Centring a larger picture into a smaller one would write outside the destination.
        if (destPicture.width < sourcePicture.width || destPicture.height < sourcePicture.height)
            return 1;
    } else if (scaling && (sourcePicture.width == 0 || sourcePicture.height == 0)) {
        return 1;
    }
    // A YUV9 source converts the whole picture at once, which suits neither the one-row line
    // buffer of scaling nor the shifted rows of centring.
    if (sourceFormat == FOURCC_YUV9 && (scaling || !yuv9SourceFits(sourcePicture)))
        return 1;

    if ((scaling && !centred) || errorDiffusion) {
        if (!allocScalingBuffers())
            return 1;
    }
    if (!chooseConverters(sourceFormat, destFormat))
        return 1;
    if (scaling && !centred)
        prepareScaling();
    ready = scaling && !centred ? scaleColumn != nullptr : true;
    return ready ? 0 : 1;
}

int ZTCSpaceConverter::setupConverter(uint32_t fromFormat, uint32_t toFormat, int diffusion, int scaleType,
                                      DisplayData* sourceBuffer, DisplayData* destBuffer, ProjectData* palette)
{
    releaseSetup();
    sourceProject = palette;
    destProject = nullptr;
    if (!allocCellTables())
        return 1;
    cellCount = 0;
    scaling = errorDiffusion = bilinear = centred = 0;
    if (!sourceBuffer || !destBuffer)
        return 1;
    sourcePicture = *sourceBuffer;
    destPicture = *destBuffer;
    sourceGiven = destGiven = 1;

    sourceFormat = fromFormat;
    destFormat = toFormat;
    scaling = (sourcePicture.width != destPicture.width || sourcePicture.height != destPicture.height) ? 1 : 0;
    errorDiffusion = (toFormat == FOURCC_LUT8 && diffusion == 1) ? 1 : 0;
    bilinear = scaleType == ScaleBilinear ? 1 : 0;
    centred = scaleType == ScaleCentred ? 1 : 0;
    diffusionWidth = destPicture.width;

    // Without a destination project there is no palette to map to and no centring.
    if (toFormat == FOURCC_LUT8 || (scaling && centred))
        return 1;
    if (fromFormat == FOURCC_LUT8 && !sourceProject)
        return 1;
    if (scaling && (sourcePicture.width == 0 || sourcePicture.height == 0))
        return 1;
    // The caller's rows must hold their pixels.
    if (fromFormat != FOURCC_YUV9
        && uint64_t(sourcePicture.bytesPerLine) < uint64_t(sourcePicture.width) * bytesPerPixelOf(fromFormat))
        return 1;
    if (uint64_t(destPicture.bytesPerLine) < uint64_t(destPicture.width) * bytesPerPixelOf(toFormat))
        return 1;
    if (fromFormat == FOURCC_YUV9) {
        // The whole picture goes out packed, so the destination rows must be packed too.
        if (scaling || !yuv9SourceFits(sourcePicture)
            || uint64_t(destPicture.bytesPerLine) != uint64_t(destPicture.width) * bytesPerPixelOf(toFormat))
            return 1;
    }

    if (scaling || errorDiffusion) {
        if (!allocScalingBuffers())
            return 1;
    }
    if (!chooseConverters(fromFormat, toFormat))
        return 1;
    if (scaling)
        prepareScaling();
    ready = scaling ? scaleColumn != nullptr : true;
    return ready ? 0 : 1;
}

void ZTCSpaceConverter::updateDisplays(DisplayData* source, DisplayData* dest)
{
    if (source)
        sourcePicture.pixels = source->pixels;
    if (dest)
        destPicture.pixels = dest->pixels;
}

void ZTCSpaceConverter::prepareScaling()
{
    // Columns depend only on the sizes, so the per-pixel divisions are done once here.
    const uint32_t width = destPicture.width;
    scaleColumn.reset(new (std::nothrow) uint32_t[width + 1]);
    scaleFraction.reset(new (std::nothrow) float[width + 1]);
    // Two rows of horizontally interpolated source rows, with room for a last block of eight
    // that reaches past the row.
    scaleRowFloats = 3 * size_t(width) + 8;
    scaleRows.reset(new (std::nothrow) float[2 * scaleRowFloats]);
    // One source row as floats and its steps to the right, with room for a window of eight
    // from the last pixel; what lies beyond the row stays 0.
    sourceRowFloats = 3 * size_t(sourcePicture.width) + 8;
    sourceFloats.reset(new (std::nothrow) float[2 * sourceRowFloats]());
    if (!scaleColumn || !scaleFraction || !scaleRows || !sourceFloats) {
        scaleColumn.reset();
        return;
    }
    const float horizontal = float(destPicture.width) / float(sourcePicture.width);
    const uint32_t last = sourcePicture.width - 1;
    for (uint32_t x = 0; x < width; ++x) {
        const float t = float(x) / horizontal;
        const uint32_t c = uint32_t(t);
        scaleFraction[x] = t - float(c);
        // The right neighbour is the next column; the last column, having none in the
        // converted row, stands in for itself (see sourceRow).
        scaleColumn[x] = std::min(c, last);
    }
    prepareScaleWindows();
}

void ZTCSpaceConverter::prepareScaleWindows()
{
    const size_t values = 3 * size_t(destPicture.width);
    const size_t blocks = (values + 7) / 8;
    std::unique_ptr<uint32_t[]> window(new (std::nothrow) uint32_t[blocks]);
    std::unique_ptr<int32_t[]> lane(new (std::nothrow) int32_t[8 * blocks]);
    std::unique_ptr<float[]> fraction(new (std::nothrow) float[8 * blocks]);
    if (!window || !lane || !fraction)
        return; // the pixel loop does without
    for (size_t b = 0; b < blocks; ++b) {
        window[b] = 3 * scaleColumn[8 * b / 3];
        for (size_t k = 8 * b; k < 8 * b + 8; ++k) {
            // Values past the row repeat the window's first, with nothing added.
            const uint32_t at = k < values ? 3 * scaleColumn[k / 3] + uint32_t(k % 3) - window[b] : 0;
            if (at > 7)
                return;
            lane[k] = int32_t(at);
            fraction[k] = k < values ? scaleFraction[k / 3] : 0.0f;
        }
    }
    scaleWindow = std::move(window);
    scaleLane = std::move(lane);
    scaleValueFraction = std::move(fraction);
}

void ZTCSpaceConverter::prepareFrame()
{
    if (sourceFormat != FOURCC_LUT8 || !sourceProject)
        return;
    if (!sourceBGRA)
        sourceBGRA.reset(new (std::nothrow) uint32_t[256]);
    if (!sourceR565)
        sourceR565.reset(new (std::nothrow) uint16_t[256]);
    const PaletteEntry* palette = sourceProject->palette;
    for (int i = 0; i < 256; ++i) {
        const uint32_t r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        if (sourceBGRA)
            sourceBGRA[i] = b | g << 8 | r << 16;
        if (sourceR565)
            sourceR565[i] = uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    }
}

void ZTCSpaceConverter::convertFrame()
{
    if (!ready || !sourcePicture.pixels || !destPicture.pixels)
        return;
    prepareFrame();
    if (scaling && centred)
        convertCentred();
    else if (scaling)
        convertScaled();
    else if (errorDiffusion)
        convertDiffused();
    else
        convertDirect();
}

void ZTCSpaceConverter::convertDirect()
{
    const uint32_t rows = std::min(destPicture.height, sourcePicture.height);
    const uint32_t count = std::min(destPicture.width, sourcePicture.width);
    // Pictures whose rows lie back to back are one long row each: the row converters work pixel
    // by pixel and ignore the line index, so one call gives the same bytes (a copy becomes one
    // copy of the whole plane). The YUV9 converters read whole pictures and are left alone.
    const size_t sourceRow = size_t(count) * bytesPerPixelOf(sourceFormat);
    const size_t destRow = size_t(count) * bytesPerPixelOf(destFormat);
    if (sourceFormat != FOURCC_YUV9 && sourcePicture.bytesPerLine == sourceRow && destPicture.bytesPerLine == destRow
        && uint64_t(count) * rows <= UINT32_MAX) {
        (this->*lineConverter)(sourcePicture.pixels, destPicture.pixels, count * rows, 0);
        return;
    }
    for (uint32_t y = 0; y < rows; ++y)
        (this->*lineConverter)(rowOf(sourcePicture, y), rowOf(destPicture, y), count, int(y));
}

void ZTCSpaceConverter::convertCentred()
{
    const uint32_t top = (destPicture.height - sourcePicture.height) / 2;
    const size_t left = size_t((destPicture.width - sourcePicture.width) / 2) * bytesPerPixelOf(destFormat);
    for (uint32_t y = 0; y < sourcePicture.height; ++y)
        (this->*lineConverter)(rowOf(sourcePicture, y), rowOf(destPicture, y + top) + left, sourcePicture.width,
                               int(y));
}

namespace {

// A converted source row as floats, and per value the step to the same channel of the pixel
// to the right; the last pixel stands in for its own right neighbour, so its steps are 0. The
// values are whole numbers, so every step is exact and P(c) + fx x step equals
// P(c) + fx x (P(c + 1) - P(c)). `values` and `steps` have a spare lane after the row.
#ifdef ZT_X86_VECTORS
__attribute__((target("avx2"))) inline __m256 eightFloats(const uint8_t* bytes)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes))));
}

// Eight values and their steps a step, both straight from the bytes, the pixel to the right
// being three bytes on; up to the last pixel, whose right neighbour is not in the row.
__attribute__((target("avx2"))) size_t sourceRowAVX2(float* values, float* steps, const uint8_t* row, size_t last)
{
    size_t i = 0;
    for (; i + 8 <= last; i += 8) {
        const __m256 value = eightFloats(row + i);
        _mm256_storeu_ps(values + i, value);
        _mm256_storeu_ps(steps + i, _mm256_sub_ps(eightFloats(row + i + 3), value));
    }
    return i;
}
#endif

void sourceRow(float* values, float* steps, const uint8_t* row, uint32_t width)
{
    const size_t n = 3 * size_t(width), last = n - 3;
    size_t done = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        done = sourceRowAVX2(values, steps, row, last);
#endif
    size_t i = done;
#ifdef ZT_X86_VECTORS
    const bool sse2 = vectorsAtLeast(VectorLevel::sse2);
    const __m128i zero = _mm_setzero_si128();
    for (; sse2 && i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
        _mm_storeu_ps(values + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        _mm_storeu_ps(values + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        _mm_storeu_ps(values + i + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        _mm_storeu_ps(values + i + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
#endif
    for (; i < n; ++i)
        values[i] = row[i];
    i = done;
#ifdef ZT_X86_VECTORS
    for (; sse2 && i + 4 <= last; i += 4)
        _mm_storeu_ps(steps + i, _mm_sub_ps(_mm_loadu_ps(values + i + 3), _mm_loadu_ps(values + i)));
#endif
    for (; i < last; ++i)
        steps[i] = values[i + 3] - values[i];
    for (; i <= n; ++i)
        steps[i] = 0;
    values[n] = 0;
}

// Where the eight values of each block of a row come from (the converter's scaleWindow,
// scaleLane and scaleValueFraction); `start` is null when some block's sources do not fit.
struct ScaleWindows {
    const uint32_t* start;
    const int32_t* lane;
    const float* fraction;
};

#ifdef ZT_X86_VECTORS
// Eight values a step, whatever pixels and channels they belong to: the block's values and
// steps are picked out of an eight-value window of the source row, so there is one load per
// block instead of one per pixel. The last block may write up to 7 values past the row.
__attribute__((target("avx2"))) void horizontalPassAVX2(float* out, const float* values, const float* steps,
                                                        const ScaleWindows& windows, size_t count)
{
    const uint32_t* start = windows.start;
    const int32_t* lanes = windows.lane;
    const float* fraction = windows.fraction;
    for (size_t k = 0, b = 0; k < count; k += 8, ++b) {
        const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + k));
        const __m256 v = _mm256_permutevar8x32_ps(_mm256_loadu_ps(values + start[b]), lane);
        const __m256 step = _mm256_permutevar8x32_ps(_mm256_loadu_ps(steps + start[b]), lane);
        _mm256_storeu_ps(out + k, _mm256_add_ps(v, _mm256_mul_ps(_mm256_loadu_ps(fraction + k), step)));
    }
}
#endif

// The horizontal half of bilinear sampling for one source row: per destination column the
// three channels P(c) + fx x step(c), as floats side by side.
void horizontalPass(float* out, const float* values, const float* steps, const uint32_t* column,
                    const float* fraction, uint32_t width, const ScaleWindows& windows)
{
#ifdef ZT_X86_VECTORS
    if (windows.start && vectorsAtLeast(VectorLevel::avx2)) {
        horizontalPassAVX2(out, values, steps, windows, 3 * size_t(width));
        return;
    }
    if (vectorsAtLeast(VectorLevel::sse2)) {
        // Each pixel stores four lanes; the fourth is overwritten by the next pixel, and `out`
        // has room for the last one's.
        for (uint32_t x = 0; x < width; ++x) {
            const size_t c = 3 * size_t(column[x]);
            _mm_storeu_ps(out + 3 * size_t(x), _mm_add_ps(_mm_loadu_ps(values + c),
                                                          _mm_mul_ps(_mm_set1_ps(fraction[x]), _mm_loadu_ps(steps + c))));
        }
        return;
    }
#endif
    for (uint32_t x = 0; x < width; ++x) {
        const size_t c = 3 * size_t(column[x]);
        for (int ch = 0; ch < 3; ++ch)
            out[3 * size_t(x) + ch] = values[c + ch] + fraction[x] * steps[c + ch];
    }
}

#ifdef ZT_X86_VECTORS
// Thirty-two values a step. Multiply and add stay two roundings, as everywhere else: the
// target has no fused multiply-add. Without a fraction (Mix false) the value is top itself,
// as top + 0 x (top - top) is.
template <bool Mix>
__attribute__((target("avx2"))) inline __m256i mixed(const float* top, const float* bottom, __m256 wy)
{
    const __m256 t = _mm256_loadu_ps(top);
    if constexpr (!Mix)
        return _mm256_cvttps_epi32(t);
    const __m256 b = _mm256_loadu_ps(bottom);
    return _mm256_cvttps_epi32(_mm256_add_ps(t, _mm256_mul_ps(wy, _mm256_sub_ps(b, t))));
}

template <bool Mix>
__attribute__((target("avx2"))) size_t verticalPassAVX2(uint8_t* out, const float* top, const float* bottom,
                                                        float fy, size_t count)
{
    const __m256 wy = _mm256_set1_ps(fy);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i ab =
            _mm256_packs_epi32(mixed<Mix>(top + i, bottom + i, wy), mixed<Mix>(top + i + 8, bottom + i + 8, wy));
        const __m256i cd = _mm256_packs_epi32(mixed<Mix>(top + i + 16, bottom + i + 16, wy),
                                              mixed<Mix>(top + i + 24, bottom + i + 24, wy));
        // The packs work within 128-bit halves; the permutation puts the values back in order.
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    return i;
}
#endif

// The vertical half, value by value: top + fy x (bottom - top), truncated to a byte.
void verticalPass(uint8_t* out, const float* top, const float* bottom, float fy, size_t count)
{
    size_t i = 0;
#ifdef ZT_X86_VECTORS
    if (vectorsAtLeast(VectorLevel::avx2))
        i = fy == 0.0f ? verticalPassAVX2<false>(out, top, bottom, fy, count)
                       : verticalPassAVX2<true>(out, top, bottom, fy, count);
    const bool sse2 = vectorsAtLeast(VectorLevel::sse2);
    const __m128 wy = _mm_set1_ps(fy);
    const auto at = [&](size_t k) {
        const __m128 t = _mm_loadu_ps(top + k), b = _mm_loadu_ps(bottom + k);
        return _mm_cvttps_epi32(_mm_add_ps(t, _mm_mul_ps(wy, _mm_sub_ps(b, t))));
    };
    for (; sse2 && i + 16 <= count; i += 16) {
        const __m128i low = _mm_packs_epi32(at(i), at(i + 4));
        const __m128i high = _mm_packs_epi32(at(i + 8), at(i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i)
        out[i] = uint8_t(int(top[i] + fy * (bottom[i] - top[i])));
}

} // namespace

void ZTCSpaceConverter::convertScaled()
{
    const uint32_t width = destPicture.width;
    const uint32_t height = destPicture.height;
    const uint32_t sourceWidth = sourcePicture.width;
    const uint32_t lastRow = sourcePicture.height - 1;
    const float vertical = float(height) / float(sourcePicture.height);
    const uint32_t* column = scaleColumn.get();
    const size_t destRowBytes = size_t(width) * bytesPerPixelOf(destFormat);
    uint8_t* out = intermediatePicture.pixels;

    // Bilinear: each source row is converted and interpolated horizontally once, into one of
    // two float rows; every destination row then only mixes its two rows vertically. The
    // converters ignore the line index, so a row converted for one destination row serves all.
    float* upper = scaleRows.get();
    float* lower = upper + scaleRowFloats;
    uint32_t upperRow = UINT32_MAX, lowerRow = UINT32_MAX;
    float* values = sourceFloats.get();
    float* steps = values + sourceRowFloats;
    const ScaleWindows windows{scaleWindow.get(), scaleLane.get(), scaleValueFraction.get()};
    const auto horizontal = [&](uint32_t row, float* into) {
        (this->*toBGR3Converter)(rowOf(sourcePicture, row), lineBuffer1, sourceWidth, int(row));
        sourceRow(values, steps, lineBuffer1, sourceWidth);
        horizontalPass(into, values, steps, column, scaleFraction.get(), width, windows);
    };

    // What a destination row depends on; a row equal in all three is a copy of the row above.
    uint32_t previousRow = UINT32_MAX, previousNext = UINT32_MAX;
    float previousFy = -1;

    for (uint32_t y = 0; y < height; ++y) {
        const float s = float(y) / vertical;
        const uint32_t row = std::min(uint32_t(s), lastRow);
        float fy = s - float(uint32_t(s));
        // The last row takes its lower row from the previous step, which is its own row.
        uint32_t next = row;
        if (bilinear && y + 1 < height)
            next = std::min(uint32_t(float(y + 1) / vertical), lastRow);
        // Without a vertical mix (nearest, the same row below, or no fraction) a row is its
        // upper row's horizontal pass alone: top + 0 x (bottom - top) is top.
        if (!bilinear || next == row || fy == 0.0f) {
            next = row;
            fy = 0;
        }
        if (row == previousRow && next == previousNext && fy == previousFy) {
            std::memcpy(rowOf(destPicture, y), rowOf(destPicture, y - 1), destRowBytes);
            continue;
        }
        previousRow = row;
        previousNext = next;
        previousFy = fy;

        if (!bilinear) {
            (this->*toBGR3Converter)(rowOf(sourcePicture, row), lineBuffer1, sourceWidth, int(y));
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(out + 3 * size_t(x), lineBuffer1 + 3 * size_t(column[x]), 3);
        } else {
            if (row != upperRow) {
                if (row == lowerRow) {
                    std::swap(upper, lower);
                    std::swap(upperRow, lowerRow);
                } else {
                    horizontal(row, upper);
                    upperRow = row;
                }
            }
            const float* bottom = upper;
            if (next != row) {
                if (next != lowerRow) {
                    horizontal(next, lower);
                    lowerRow = next;
                }
                bottom = lower;
            }
            verticalPass(out, upper, bottom, fy, size_t(width) * 3);
        }
        (this->*fromBGR3Converter)(out, rowOf(destPicture, y), width, int(y));
    }
}

void ZTCSpaceConverter::convertDiffused()
{
    const uint32_t rows = std::min(sourcePicture.height, intermediatePicture.height);
    const uint32_t count = std::min(sourcePicture.width, intermediatePicture.width);
    for (uint32_t y = 0; y < rows; ++y)
        (this->*toBGR3Converter)(rowOf(sourcePicture, y), rowOf(intermediatePicture, y), count, int(y));
    applyErrorDiffusion(&intermediatePicture);
    for (uint32_t y = 0; y < destPicture.height; ++y)
        (this->*fromBGR3Converter)(rowOf(intermediatePicture, y), rowOf(destPicture, y), destPicture.width, int(y));
}

namespace {

// Adds the three shares to a neighbour, or leaves it whole when any channel would leave
// the byte range. Written without branches: which neighbours overflow depends on the picture.
inline void addShares(uint8_t* pixel, int blue, int green, int red)
{
    blue += pixel[0];
    green += pixel[1];
    red += pixel[2];
    const bool fits = (unsigned(blue) | unsigned(green) | unsigned(red)) <= 255u;
    pixel[0] = fits ? uint8_t(blue) : pixel[0];
    pixel[1] = fits ? uint8_t(green) : pixel[1];
    pixel[2] = fits ? uint8_t(red) : pixel[2];
}

// The share e x k / 16 truncated toward zero. For the errors that are spread (-32 < e <= 32)
// the product is a small integer and the division by 16 exact in single precision, so the
// integer quotient equals the truncated floating-point share.
inline int share(int error, int k) { return error * k / 16; }

} // namespace

void ZTCSpaceConverter::applyPixelErrorValue(uint8_t* pixel, float blueError, float greenError, float redError)
{
    // Each share is truncated before it is added.
    addShares(pixel, int(blueError), int(greenError), int(redError));
}

void ZTCSpaceConverter::applyErrorDiffusion(DisplayData* picture)
{
    if (!picture || !picture->pixels)
        return;
    uint8_t* palette = destPalette();
    if (!palette || !cacheValid || !colourCells)
        return;
    const uint32_t width = std::min(diffusionWidth, picture->width);
    const uint32_t height = picture->height;
    const PaletteMapper nearest = paletteMapper();
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = rowOf(*picture, y);
        uint8_t* below = y + 1 < height ? rowOf(*picture, y + 1) : nullptr;
        for (uint32_t j = 1; j <= width; ++j) {
            uint8_t* p = line + 3 * size_t(j - 1);
            const uint8_t* entry = palette + 4 * nearest(p[2], p[1], p[0]);
            const int eb = int(p[0]) - int(entry[2]);
            const int eg = int(p[1]) - int(entry[1]);
            const int er = int(p[2]) - int(entry[0]);
            // -32 < e <= 32 for all three, as one unsigned comparison each.
            if (unsigned(eb + 31) > 63u || unsigned(eg + 31) > 63u || unsigned(er + 31) > 63u)
                continue;
            if (j < width)
                addShares(p + 3, share(eb, 7), share(eg, 7), share(er, 7));
            if (below) {
                uint8_t* q = below + 3 * size_t(j - 1);
                addShares(q, share(eb, 5), share(eg, 5), share(er, 5));
                if (j < width)
                    addShares(q + 3, share(eb, 1), share(eg, 1), share(er, 1));
                if (j > 1)
                    addShares(q - 3, share(eb, 3), share(eg, 3), share(er, 3));
            }
        }
    }
}
