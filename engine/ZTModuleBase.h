// Picture buffers shared by the decoder and the colour-space converter.
#pragma once

#include <cstddef>
#include <cstdint>

#include <zoetra/plugin_api.h>

class ZTModuleBase {
public:
    // Pictures above this size are refused: widths and heights come from file data, and a
    // 65535 x 65535 picture of four bytes per pixel would be 16 GiB.
    static constexpr size_t maxPictureBytes = size_t(1) << 30;

    // A zero-filled buffer for a picture of the project's size and format, its width rounded
    // up to a multiple of 4. 0, or 1 (pixels null) when the block is too large or not to be had.
    int allocDisplayData(ProjectData* pd, DisplayData* dd);
    // Frees the pixels (if any) and clears the record.
    void freeDisplayData(DisplayData* dd);
    // Bytes per pixel of the project's colorSpace; unknown codes count as 1.
    int bytesPerPixel(ProjectData* pd);

    static int bytesPerPixelOf(uint32_t fourcc);
};
