/*
 * Maps colour-space codes to bytes per pixel, and allocates and frees the zero-filled picture
 * records shared by the decoder and the converter.
 */
#include "ZTModuleBase.h"

#include <cstdlib>
#include <cstring>

#include <QtGlobal>

// An unknown code is logged and counts as 1, so allocation goes on at the smallest size instead of
// failing.
int ZTModuleBase::bytesPerPixelOf(uint32_t fourcc)
{
    switch (fourcc) {
    case FOURCC_RGB3:
    case FOURCC_BGR3:
        return 3;
    case FOURCC_R555:
    case FOURCC_R565:
    case FOURCC_YUV9:
        return 2;
    case FOURCC_LUT8:
        return 1;
    case FOURCC_BGRA:
        return 4;
    default:
        qDebug("ZTModuleBase::bytesPerPixel: Unknown depth");
        return 1;
    }
}

int ZTModuleBase::bytesPerPixel(ProjectData* pd)
{
    return bytesPerPixelOf(pd ? pd->colorSpace : 0);
}

int ZTModuleBase::allocDisplayData(ProjectData* pd, DisplayData* dd)
{
    if (!dd)
        return 1;
    std::memset(dd, 0, sizeof(*dd));
    if (!pd)
        return 1;
    // The width is rounded up to a multiple of 4, so 321 becomes 324, which makes a 972-byte line
    // at 3 bytes a pixel.
    const uint32_t width = (uint32_t(pd->width) + 3u) & ~3u;
    dd->width = width;
    dd->height = pd->height;
    dd->bytesPerLine = width * uint32_t(bytesPerPixel(pd));
    // Sizes in 64 bits: a 32-bit product of file-given sizes wraps to a small block.
    const uint64_t bytes = uint64_t(dd->bytesPerLine) * dd->height;
    // A refused size returns 1 with width, height and stride already filled in but pixels null.
    if (bytes > maxPictureBytes)
        return 1;
    // calloc(0) may answer null; an empty picture still gets a valid address.
    dd->pixels = static_cast<uint8_t*>(std::calloc(bytes ? size_t(bytes) : 1, 1));
    return dd->pixels ? 0 : 1;
}

void ZTModuleBase::freeDisplayData(DisplayData* dd)
{
    if (!dd)
        return;
    std::free(dd->pixels);
    std::memset(dd, 0, sizeof(*dd));
}
