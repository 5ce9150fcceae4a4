// The preview panel's arithmetic and pixel work, apart from any widget: the size of the video
// area, the lines of a sound wave, and a decoded picture buffer as an image.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <zoetra/plugin_api.h>

namespace preview {

// The largest size of a pw x ph picture, shrunk in steps of one column keeping its aspect,
// that fits a panel of W x H of which `used` pixels of height are taken by other children,
// at most two thirds of the panel wide. Never enlarged. A picture without width or height,
// or one that cannot fit at all, gives 0 x 0.
QSize fitVideoSize(int panelWidth, int panelHeight, int used, int pictureWidth, int pictureHeight);

// One vertical line of a sound wave, from (x, top) to (x, bottom).
struct WaveLine {
    int x;
    int top;
    int bottom;
    bool operator==(const WaveLine&) const = default;
};

// The wave of `size` bytes of sound (1 or 2 channels of 8- or 16-bit samples) drawn into a
// w x h area inside its frame lines. Empty for other formats, no sound or an area below 2 x 2.
std::vector<WaveLine> waveformLines(uint32_t channels, uint32_t bitsPerSample, const uint8_t* sound,
                                    uint32_t size, int w, int h);

// Makes `image` a width x height picture (width rounded up to 4) of a decoded buffer, reading
// each row `bytesPerLine` apart. LUT8 gives an 8-bit image through the palette, BGR3 a
// blue-green-red one; both look at the buffer itself and stay valid only as long as it does.
// R555, and a buffer shorter than the picture, are copied into a 32-bit image (reused when it
// has the size and depth wanted). Other formats, and a buffer without pixels, give a null
// image (the panel shows it black).
void bufferToImage(QImage& image, uint32_t colorSpace, const DisplayData& buffer, int width, int height,
                   const PaletteEntry* palette);
QImage bufferToImage(uint32_t colorSpace, const DisplayData& buffer, int width, int height,
                     const PaletteEntry* palette);

// The save popup: each entry's submenu (by its title's id), its own id and the saver name it
// hands on. Ids are menu text numbers.
struct SaveMenuEntry {
    int submenu;
    int id;
    const char* saverName;
};
extern const SaveMenuEntry kSaveMenuEntries[];
extern const int kSaveMenuEntryCount;
// The saver name of a save entry; null for any other id.
const char* saverName(int id);

// The 240 x 180 logo shown without a project: `ztlogo8` for displays of 8 bits or less,
// `ztlogo24` otherwise.
QPixmap logo(int displayDepth);

} // namespace preview
