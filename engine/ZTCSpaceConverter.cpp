// Set-up and the four conversion modes: direct, centred, scaled and error-diffused.
#include "ZTCSpaceConverter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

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
    std::free(lineBuffer2);
    lineBuffer1 = lineBuffer2 = nullptr;
    scaleColumn.reset();
    scaleColumnNext.reset();
    scaleFraction.reset();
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

bool ZTCSpaceConverter::allocScalingBuffers(uint32_t width, uint32_t height)
{
    intermediatePicture.width = width;
    intermediatePicture.height = height;
    intermediatePicture.bytesPerLine = 3 * width;
    intermediatePicture.pixels = allocZeroed(uint64_t(3) * width * height);
    lineBuffer1 = allocZeroed(uint64_t(3) * sourcePicture.width);
    lineBuffer2 = allocZeroed(uint64_t(3) * sourcePicture.width);
    return intermediatePicture.pixels && lineBuffer1 && lineBuffer2;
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
        if (!allocScalingBuffers(destPicture.width, destPicture.height))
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
        if (!allocScalingBuffers(destPicture.width, destPicture.height))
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
    scaleColumnNext.reset(new (std::nothrow) uint32_t[width + 1]);
    scaleFraction.reset(new (std::nothrow) float[width + 1]);
    if (!scaleColumn || !scaleColumnNext || !scaleFraction) {
        scaleColumn.reset();
        return;
    }
    const float horizontal = float(destPicture.width) / float(sourcePicture.width);
    const uint32_t last = sourcePicture.width - 1;
    for (uint32_t x = 0; x < width; ++x) {
        const float t = float(x) / horizontal;
        const uint32_t c = uint32_t(t);
        scaleFraction[x] = t - float(c);
        scaleColumn[x] = std::min(c, last);
        // The last column has no right neighbour in the converted row: it stands in for itself.
        scaleColumnNext[x] = std::min(c + 1, last);
    }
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

void ZTCSpaceConverter::convertScaled()
{
    const uint32_t width = destPicture.width;
    const uint32_t height = destPicture.height;
    const uint32_t sourceWidth = sourcePicture.width;
    const uint32_t lastRow = sourcePicture.height - 1;
    const float vertical = float(height) / float(sourcePicture.height);
    const uint32_t* column = scaleColumn.get();
    const uint32_t* columnNext = scaleColumnNext.get();
    const float* fraction = scaleFraction.get();

    // Consecutive destination rows often share a source row; a buffer holding the wanted row
    // is reused instead of converting the row again (the converters ignore the line index).
    uint8_t* upper = lineBuffer1;
    uint8_t* lower = lineBuffer2;
    uint32_t upperRow = UINT32_MAX, lowerRow = UINT32_MAX;

    for (uint32_t y = 0; y < height; ++y) {
        const float s = float(y) / vertical;
        const uint32_t row = std::min(uint32_t(s), lastRow);
        const float fy = s - float(uint32_t(s));
        if (row != upperRow) {
            if (row == lowerRow) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                (this->*toBGR3Converter)(rowOf(sourcePicture, row), upper, sourceWidth, int(y));
                upperRow = row;
            }
        }
        uint8_t* out = intermediatePicture.pixels + size_t(y) * intermediatePicture.bytesPerLine;
        if (!bilinear) {
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(out + 3 * size_t(x), upper + 3 * size_t(column[x]), 3);
        } else {
            // The last row takes its lower row from the previous step, which is its own row.
            const uint8_t* bottom = upper;
            if (y + 1 < height) {
                const uint32_t next = std::min(uint32_t(float(y + 1) / vertical), lastRow);
                if (next != lowerRow) {
                    (this->*toBGR3Converter)(rowOf(sourcePicture, next), lower, sourceWidth, int(y + 1));
                    lowerRow = next;
                }
                bottom = lower;
            }
            for (uint32_t x = 0; x < width; ++x) {
                const size_t c = 3 * size_t(column[x]);
                const size_t n = 3 * size_t(columnNext[x]);
                const float fx = fraction[x];
                for (int ch = 0; ch < 3; ++ch) {
                    const float t0 = upper[c + ch], t1 = upper[n + ch];
                    const float b0 = bottom[c + ch], b1 = bottom[n + ch];
                    const float top = t0 + fx * (t1 - t0);
                    const float low = b0 + fx * (b1 - b0);
                    out[3 * size_t(x) + ch] = uint8_t(int(top + fy * (low - top)));
                }
            }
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

void ZTCSpaceConverter::applyPixelErrorValue(uint8_t* pixel, float blueError, float greenError, float redError)
{
    // Each share is truncated before it is added, and a neighbour that would leave the byte
    // range in any channel is left alone.
    const int blue = pixel[0] + int(blueError);
    const int green = pixel[1] + int(greenError);
    const int red = pixel[2] + int(redError);
    if (blue < 0 || blue > 255 || green < 0 || green > 255 || red < 0 || red > 255)
        return;
    pixel[0] = uint8_t(blue);
    pixel[1] = uint8_t(green);
    pixel[2] = uint8_t(red);
}

void ZTCSpaceConverter::applyErrorDiffusion(DisplayData* picture)
{
    if (!picture || !picture->pixels)
        return;
    uint8_t* palette = destPalette();
    if (!palette)
        return;
    const uint32_t width = std::min(diffusionWidth, picture->width);
    const uint32_t height = picture->height;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = rowOf(*picture, y);
        uint8_t* below = y + 1 < height ? rowOf(*picture, y + 1) : nullptr;
        for (uint32_t j = 1; j <= width; ++j) {
            uint8_t* p = line + 3 * size_t(j - 1);
            const uint8_t* entry = palette + 4 * nearest(p[2], p[1], p[0]);
            const int eb = int(p[0]) - int(entry[2]);
            const int eg = int(p[1]) - int(entry[1]);
            const int er = int(p[2]) - int(entry[0]);
            if (eb <= -32 || eb > 32 || eg <= -32 || eg > 32 || er <= -32 || er > 32)
                continue;
            const float b = float(eb), g = float(eg), r = float(er);
            if (j < width)
                applyPixelErrorValue(p + 3, b * 7 / 16, g * 7 / 16, r * 7 / 16);
            if (below) {
                uint8_t* q = below + 3 * size_t(j - 1);
                applyPixelErrorValue(q, b * 5 / 16, g * 5 / 16, r * 5 / 16);
                if (j < width)
                    applyPixelErrorValue(q + 3, b * 1 / 16, g * 1 / 16, r * 1 / 16);
                if (j > 1)
                    applyPixelErrorValue(q - 3, b * 3 / 16, g * 3 / 16, r * 3 / 16);
            }
        }
    }
}
