// Helpers of the saver tests: saving through the real plug-in, reading GIF files back with our
// own block parser and code tracer, and with giflib in process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SaverDriver.h"

namespace savertest {

using Bytes = std::vector<uint8_t>;

struct GifOptions {
    int interlace = 0;
    int background = 0;
    int transparent = -1; // -1: none
};

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
Bytes randomBytes(size_t count, uint32_t seed, int colours = 256);

// The rows of a picture in the order an interlaced file stores them.
std::vector<uint32_t> interlacedRows(uint32_t height);

// A GIF file taken apart by our own reader. `codes` replays the decoder's code-width rule.
struct GifTrace {
    bool ok = false;
    std::string error;
    std::string version;
    uint16_t screenWidth = 0, screenHeight = 0;
    uint8_t screenFlags = 0, background = 0, aspect = 0;
    Bytes palette;          // 768 bytes
    Bytes graphicControl;   // the 8 bytes of the extension when present
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t imageFlags = 0, codeSize = 0;
    std::vector<size_t> subBlocks; // data bytes of each sub-block
    std::vector<std::pair<uint32_t, int>> codes; // code and its width
    Bytes pixels;           // decoded, in storage order (interlaced files: pass order)
    size_t trailerOffset = 0;
    size_t fileSize = 0;
};
GifTrace traceGif(const Bytes& file);

// Decoded by giflib (DGifSlurp): indices in picture order.
struct GiflibImage {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    bool interlaced = false;
    int background = -1;
    int transparent = -1;
    Bytes pixels;
};
GiflibImage decodeWithGiflib(const std::string& path);

// Saves through the built libsvrlzw.so, loaded by the program's plug-in host.
class GifSaverTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // Sets the saver's options as an accepted option page does.
    void setOptions(const GifOptions& o);
    // Saves `packed` (width x height indices, rows without padding) with `o`; returns the
    // result of encodeFrame. `stride` 0: the host's padding to a multiple of 4.
    int32_t save(const std::string& file, const Bytes& packed, uint32_t width, uint32_t height,
                 const GifOptions& o = {}, uint32_t stride = 0);

    QTemporaryDir dir;
    std::unique_ptr<zt::saverdrive::SaverDriver> driver;
    std::vector<PaletteEntry> palette;
};

} // namespace savertest
