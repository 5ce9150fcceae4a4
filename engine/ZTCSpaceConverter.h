// Turns a picture buffer of one pixel format into one of another, with optional scaling,
// centring or reduction to a palette with error diffusion; builds 8-bit palettes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <zoetra/plugin_api.h>

#include "ZTModuleBase.h"

// One median-cut box: a stretch of the shared colour list (three bytes per colour).
struct CMAPBox {
    struct Range {
        int16_t min;
        int16_t max;
    };
    CMAPBox* next;
    Range channel[3];
    uint32_t sortedAxis; // 0..2, or unsortedAxis
    uint8_t* colours;
    uint32_t count;

    static constexpr uint32_t unsortedAxis = 3;
};

class ZTCSpaceConverter : public ZTModuleBase {
public:
    using LineConverter = void (ZTCSpaceConverter::*)(const uint8_t* source, uint8_t* dest, uint32_t count, int line);

    enum ScaleType { ScaleNearest = 0, ScaleBilinear = 1, ScaleCentred = 2 };

    // Colours are compared per 5-5-5 cell.
    static constexpr uint32_t cellTotal = 32768;
    static constexpr uint32_t yuvClamp(int32_t v) { return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v); }
    static constexpr uint32_t cellKey(uint32_t red, uint32_t green, uint32_t blue)
    {
        return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
    }

    ZTCSpaceConverter();
    ~ZTCSpaceConverter();

    ZTCSpaceConverter(const ZTCSpaceConverter&) = delete;
    ZTCSpaceConverter& operator=(const ZTCSpaceConverter&) = delete;

    // From one project's format and size to another's; the converter allocates both pictures
    // unless `sourceBuffer` is given. scaleType: 1 bilinear, 2 centred, else nearest. 0 = ready.
    int setupConverter(ProjectData* source, ProjectData* dest, int errorDiffusion, int scaleType,
                       DisplayData* sourceBuffer);
    // Between two caller-owned pictures; no destination project, so no LUT8 output and no
    // centring. `sourceProject` supplies the palette of a LUT8 source. 0 = ready.
    int setupConverter(uint32_t sourceFormat, uint32_t destFormat, int errorDiffusion, int scaleType,
                       DisplayData* sourceBuffer, DisplayData* destBuffer, ProjectData* sourceProject);

    // sourcePicture into destPicture in the mode chosen at set-up; nothing when not ready.
    void convertFrame();
    // Takes over the pixel addresses only; the sizes stay those of the set-up.
    void updateDisplays(DisplayData* source, DisplayData* dest);

    LineConverter getLineConverter(uint32_t sourceFormat, uint32_t destFormat);
    void yuv_to_rgb(uint32_t y, uint32_t u, uint32_t v, uint32_t* red, uint32_t* green, uint32_t* blue);

    void applyErrorDiffusion(DisplayData* picture);
    void applyPixelErrorValue(uint8_t* pixel, float blueError, float greenError, float redError);

    // Palette building and the nearest-colour search.
    void addDisplayToLUT(uint32_t format, DisplayData* picture);
    void addColourTableToLUT(uint8_t* palette);
    void createDestColourTable();
    int medianCut(uint8_t* colours, uint16_t count, uint16_t maxColours);
    CMAPBox* medianCutGetBox();
    void medianCutCompactBox(CMAPBox* box);
    bool medianCutSplitBox(CMAPBox* box);
    void medianCutFindBoxColor(uint8_t* out, CMAPBox* box);
    int getColorIndex(long red, long green, long blue, uint8_t* palette);

    bool isReady() const { return ready; }

    DisplayData sourcePicture{};
    DisplayData destPicture{};
    DisplayData intermediatePicture{};
    ProjectData* sourceProject = nullptr;
    ProjectData* destProject = nullptr;
    uint32_t sourceGiven = 0;
    uint32_t destGiven = 0;
    uint32_t scaling = 0;
    uint32_t errorDiffusion = 0;
    uint32_t bilinear = 0;
    uint32_t centred = 0;
    uint8_t* lineBuffer1 = nullptr;
    uint8_t* colourCells = nullptr; // marks while gathering, then palette indices
    uint8_t* cacheValid = nullptr;
    uint32_t cellCount = 0;
    LineConverter lineConverter = nullptr;
    LineConverter toBGR3Converter = nullptr;
    LineConverter fromBGR3Converter = nullptr;
    int32_t* yuvBlueU = nullptr;
    int32_t* yuvRedV = nullptr;
    int32_t* yuvGreenU = nullptr;
    int32_t* yuvGreenV = nullptr;

private:
    void releaseSetup();
    bool allocCellTables();
    bool buildYUVTables();
    bool allocScalingBuffers();
    bool chooseConverters(uint32_t sourceFormat, uint32_t destFormat);
    bool yuv9SourceFits(const DisplayData& picture) const;
    void prepareFrame();
    void prepareScaling();
    void prepareScaleWindows();

    void convertDirect();
    void convertCentred();
    void convertScaled();
    void convertDiffused();

    uint8_t* destPalette() const;

    // The nearest-colour search with the cache tables held in registers for a row's loop;
    // only while the converter is ready (both tables exist).
    struct PaletteMapper {
        ZTCSpaceConverter* converter;
        const uint8_t* valid;
        const uint8_t* cells;
        uint8_t* palette;
        uint8_t operator()(uint32_t red, uint32_t green, uint32_t blue) const
        {
            return byKey(cellKey(red, green, blue), red, green, blue);
        }
        uint8_t byKey(uint32_t key, uint32_t red, uint32_t green, uint32_t blue) const
        {
            if (valid[key])
                return cells[key];
            return uint8_t(converter->getColorIndex(red, green, blue, palette));
        }
    };
    PaletteMapper paletteMapper() { return {this, cacheValid, colourCells, destPalette()}; }
    template <class Emit> void walkYUV9(const uint8_t* planes, uint32_t width, uint32_t height, Emit put);
    template <class Emit, class Leading>
    void walkYUV9(const uint8_t* planes, uint32_t width, uint32_t height, Emit put, Leading leading);
    template <int Step> void convertYUV9ToBytes(const uint8_t* s, uint8_t* d);

    void convertLUT8ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertLUT8ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertLUT8ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertLUT8ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertR555ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertR555ToR555(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertR555ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertR555ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertR555ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGR3ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGR3ToR555(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGR3ToR565(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGR3ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGR3ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGRAToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGRAToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGRAToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertBGRAToR565(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertYUV9ToLUT8(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertYUV9ToBGR3(const uint8_t* s, uint8_t* d, uint32_t count, int line);
    void convertYUV9ToBGRA(const uint8_t* s, uint8_t* d, uint32_t count, int line);

    bool ready = false;
    uint32_t sourceFormat = 0;
    uint32_t destFormat = 0;
    uint32_t diffusionWidth = 0;
    // The source palette in the layouts the LUT8 converters write, refreshed per frame
    // because a loader may change the palette between frames.
    std::unique_ptr<uint32_t[]> sourceBGRA;
    std::unique_ptr<uint16_t[]> sourceR565;
    // Per destination column: the source column and the fraction.
    std::unique_ptr<uint32_t[]> scaleColumn;
    std::unique_ptr<float[]> scaleFraction;
    // Bilinear with AVX2: the horizontal pass eight values at a time. Values 8b .. 8b + 7 of a
    // row take their source values and steps from the eight starting at scaleWindow[b]:
    // value k from lane scaleLane[k], with the fraction scaleValueFraction[k]. Empty when the
    // sources of some eight values lie further apart, as they can below twice the width.
    std::unique_ptr<uint32_t[]> scaleWindow;
    std::unique_ptr<int32_t[]> scaleLane;
    std::unique_ptr<float[]> scaleValueFraction;
    // Bilinear: two source rows after the horizontal pass, scaleRowFloats floats each.
    std::unique_ptr<float[]> scaleRows;
    size_t scaleRowFloats = 0;
    // Bilinear: a source row as floats and its steps to the right, sourceRowFloats each.
    std::unique_ptr<float[]> sourceFloats;
    size_t sourceRowFloats = 0;
    std::unique_ptr<int32_t[]> yuvTables;
};

inline uint8_t* ZTCSpaceConverter::destPalette() const
{
    return destProject ? reinterpret_cast<uint8_t*>(destProject->palette) : nullptr;
}

// Rows of four luma samples share one V and one U sample; the chroma row moves on after
// every fourth luma row. Needs the YUV tables. `leading`(luma, v, u, out index, count) may
// convert a first stretch of each row itself, whole groups of four only, and returns how many
// pixels it did; `put` takes the rest one pixel at a time.
template <class Emit, class Leading>
inline void ZTCSpaceConverter::walkYUV9(const uint8_t* planes, uint32_t width, uint32_t height, Emit put,
                                        Leading leading)
{
    const size_t lumaSize = size_t(width) * height;
    const uint8_t* luma = planes;
    const uint8_t* rowV = planes + lumaSize;
    const uint8_t* rowU = rowV + lumaSize / 16;
    size_t index = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* v = rowV;
        const uint8_t* u = rowU;
        const uint32_t done = leading(luma, v, u, index, width);
        luma += done;
        index += done;
        v += done / 4;
        u += done / 4;
        for (uint32_t x = done; x < width; x += 4, ++v, ++u) {
            const int32_t red = yuvRedV[*v];
            const int32_t green = (yuvGreenV[*v] + yuvGreenU[*u]) >> 16;
            const int32_t blue = yuvBlueU[*u];
            const uint32_t group = width - x < 4 ? width - x : 4;
            for (uint32_t k = 0; k < group; ++k, ++index) {
                const int32_t l = *luma++;
                put(index, yuvClamp(l + red), yuvClamp(l + green), yuvClamp(l + blue));
            }
        }
        if ((y & 3) == 3) {
            rowV = v;
            rowU = u;
        }
    }
}

template <class Emit>
inline void ZTCSpaceConverter::walkYUV9(const uint8_t* planes, uint32_t width, uint32_t height, Emit put)
{
    walkYUV9(planes, width, height, put, [](const uint8_t*, const uint8_t*, const uint8_t*, size_t, uint32_t) {
        return uint32_t(0);
    });
}
