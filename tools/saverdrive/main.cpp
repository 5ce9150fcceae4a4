// saverdrive: saves one raw picture (or one block of frame data) through a saver plug-in.
//
//   saverdrive PLUGIN OUT WIDTH HEIGHT [--in FILE] [--palette FILE] [--interlace]
//              [--background N] [--transparent N] [--data FILE] [--codec N] [--repeat]
//
// The picture file holds WIDTH x HEIGHT pixels row after row, without padding, in the format
// the saver asks for (one palette index per pixel, or blue, green, red bytes). Without --in
// the picture is black. The palette file holds 256 red, green, blue triples; the default is
// a grey ramp. --data hands the file's bytes over as the frame's stored data. --repeat
// follows the frame with a repeat call (no frame), as the save loop does for fixed rates.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SaverDriver.h"

using namespace zt::saverdrive;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: saverdrive PLUGIN OUT WIDTH HEIGHT [--in FILE] [--palette FILE] [--interlace]\n"
                 "                  [--background N] [--transparent N] [--data FILE] [--codec N] [--repeat]\n");
    return 2;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool parseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return usage();
    const std::string plugin = argv[1], out = argv[2];
    long width = 0, height = 0;
    if (!parseNumber(argv[3], 1, 65535, width) || !parseNumber(argv[4], 1, 65535, height))
        return usage();

    const char* inPath = nullptr;
    const char* palettePath = nullptr;
    const char* dataPath = nullptr;
    bool interlace = false, repeat = false;
    long background = 0, transparent = -1, codec = 0;
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--interlace")
            interlace = true;
        else if (arg == "--repeat")
            repeat = true;
        else if (arg == "--in" && hasValue)
            inPath = argv[++i];
        else if (arg == "--palette" && hasValue)
            palettePath = argv[++i];
        else if (arg == "--data" && hasValue)
            dataPath = argv[++i];
        else if (arg == "--background" && hasValue) {
            if (!parseNumber(argv[++i], 0, 255, background))
                return usage();
        } else if (arg == "--transparent" && hasValue) {
            if (!parseNumber(argv[++i], -1, 255, transparent))
                return usage();
        } else if (arg == "--codec" && hasValue) {
            if (!parseNumber(argv[++i], 0, 19, codec))
                return usage();
        } else
            return usage();
    }

    SaverDriver driver(plugin);
    if (!driver.usable()) {
        std::fprintf(stderr, "saverdrive: %s is not a usable saver\n", plugin.c_str());
        return 1;
    }
    // Savers with an option page get the options as if the user had accepted them.
    driver.acceptOptions({{1001, interlace ? 1 : 0},
                          {1101, int(background)},
                          {1102, transparent >= 0 ? 1 : 0},
                          {1103, transparent >= 0 ? int(transparent) : 0}});

    std::vector<PaletteEntry> palette = greyPalette();
    if (palettePath) {
        std::vector<uint8_t> bytes;
        if (!readFile(palettePath, bytes) || bytes.size() != 768) {
            std::fprintf(stderr, "saverdrive: %s is not a palette of 768 bytes\n", palettePath);
            return 1;
        }
        for (int i = 0; i < 256; ++i)
            palette[i] = PaletteEntry{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2], 0};
    }

    if (driver.begin(out, uint16_t(width), uint16_t(height), palette.data(), int32_t(codec)) != 0) {
        std::fprintf(stderr, "saverdrive: the saver refused the target\n");
        return 1;
    }
    const uint32_t bytesPerPixel = driver.target().colorSpace == FOURCC_BGR3 ? 3 : 1;
    const size_t expected = size_t(width) * size_t(height) * bytesPerPixel;
    std::vector<uint8_t> packed(expected, 0);
    if (inPath) {
        if (!readFile(inPath, packed) || packed.size() != expected) {
            std::fprintf(stderr, "saverdrive: %s must hold %zu bytes\n", inPath, expected);
            driver.end();
            return 1;
        }
    }
    Picture picture = Picture::fromPacked(packed.data(), uint32_t(width), uint32_t(height), bytesPerPixel);
    DisplayData display = picture.display();

    std::vector<uint8_t> data;
    FrameData frame{};
    if (dataPath) {
        if (!readFile(dataPath, data) || data.size() > UINT32_MAX) {
            std::fprintf(stderr, "saverdrive: cannot read %s\n", dataPath);
            driver.end();
            return 1;
        }
        frame.data = data.data();
        frame.dataSize = uint32_t(data.size());
    }
    int32_t result = driver.encode(1, &frame, &display);
    if (result == 0 && repeat)
        result = driver.encode(2, nullptr, &display);
    driver.end();
    if (result != 0) {
        std::fprintf(stderr, "saverdrive: the saver could not write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
