/*
 * Builds the bytes of a DL animation in memory. The file has a header whose fields default to the
 * true values but can be overridden, and a palette from byte 47. Then come 320x200 screens filled
 * with pixel()'s pattern from kScreenStart, and then the play list as 16-bit little-endian words.
 * The screens can be shortened, the file cut and junk appended, in that order. offsetInScreen,
 * pictureOffset and expectedPicture tell where each picture lies and what it holds, so a reader of
 * the built file can be checked against them.
 */
#include "dlgen.h"

#include <algorithm>
#include <cstdio>

namespace dlgen {

Geometry geometry(uint8_t format)
{
    switch (format) {
    case 1:
        return {160, 100, 4, 2};
    case 2:
        return {80, 50, 16, 4};
    default:
        return {320, 200, 1, 1};
    }
}

Animation& Animation::show(uint16_t picture)
{
    playList.push_back(picture);
    return *this;
}

Animation& Animation::pause(uint16_t ticks)
{
    playList.push_back(kPause);
    playList.push_back(ticks);
    return *this;
}

// The uint16_t cast wraps indices past 65535, so a larger count starts again from picture 0.
Animation& Animation::showAll(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        playList.push_back(uint16_t(i));
    return *this;
}

std::vector<uint8_t> testPalette()
{
    std::vector<uint8_t> palette(768);
    for (uint32_t i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t(i & 63);
        palette[3 * i + 1] = uint8_t(63 - (i & 63));
        palette[3 * i + 2] = uint8_t(i);
    }
    return palette;
}

uint32_t offsetInScreen(uint8_t format, uint32_t picture)
{
    const Geometry g = geometry(format);
    const uint32_t k = picture % g.perScreen;
    // Format 2, picture 21: slot 5 of its screen, which is grid row 1, column 1. So 1 * 50 * 320 +
    // 1 * 80 = 16080.
    return (k / g.columns) * g.height * 320 + (k % g.columns) * g.width;
}

uint64_t pictureOffset(uint8_t format, uint32_t picture)
{
    const Geometry g = geometry(format);
    // Continuing the example: picture 21 is on screen 1, so 815 + 64000 + 16080 = 80895.
    return kScreenStart + uint64_t(picture / g.perScreen) * kScreenBytes + offsetInScreen(format, picture);
}

std::vector<uint8_t> expectedPicture(uint8_t format, uint32_t picture)
{
    const Geometry g = geometry(format);
    std::vector<uint8_t> out(size_t(g.width) * g.height);
    for (uint32_t r = 0; r < g.height; ++r)
        for (uint32_t c = 0; c < g.width; ++c)
            out[size_t(r) * g.width + c] = pixel(picture, r, c);
    return out;
}

std::vector<uint8_t> build(const Animation& anim)
{
    const Geometry g = geometry(anim.format);
    const size_t allScreens = size_t(anim.screens) * kScreenBytes;
    const size_t screensBytes = std::min(anim.screenBytes.value_or(allScreens), allScreens);
    // Sized for every screen; the bytes screenBytes drops are erased only after all screens are
    // drawn.
    std::vector<uint8_t> file(kScreenStart + allScreens + 2 * anim.playList.size());

    file[0] = anim.version;
    file[1] = anim.format;
    std::copy_n(anim.filler.begin(), std::min<size_t>(anim.filler.size(), 40), file.begin() + 2);
    // The default stores only the screen count's low byte.
    file[42] = anim.screenCountField.value_or(uint8_t(anim.screens));
    const uint32_t n = anim.playListLength.value_or(uint32_t(anim.playList.size()));
    for (int i = 0; i < 4; ++i)
        file[43 + i] = uint8_t(n >> (8 * i));
    const std::vector<uint8_t> palette = anim.palette.empty() ? testPalette() : anim.palette;
    std::copy_n(palette.begin(), std::min<size_t>(palette.size(), 768), file.begin() + 47);

    uint8_t* screens = file.data() + kScreenStart;
    for (uint32_t s = 0; s < anim.screens; ++s) {
        uint8_t* screen = screens + size_t(s) * kScreenBytes;
        for (uint32_t y = 0; y < 200; ++y) {
            for (uint32_t x = 0; x < 320; ++x) {
                // Format 1, y 150, x 200: grid row 1, column 1, so slot 3. It is drawn from row 50
                // and column 40 of that picture.
                const uint32_t slot = (y / g.height) * g.columns + x / g.width;
                screen[y * 320 + x] = pixel(s * g.perScreen + slot, y % g.height, x % g.width);
            }
        }
    }

    if (screensBytes < allScreens)
        file.erase(file.begin() + kScreenStart + screensBytes, file.begin() + kScreenStart + allScreens);
    // Taken after the erase, so the list starts right after the kept screen bytes and fills the
    // last 2 * size bytes.
    uint8_t* list = screens + screensBytes;
    for (size_t i = 0; i < anim.playList.size(); ++i) {
        list[2 * i] = uint8_t(anim.playList[i]);
        list[2 * i + 1] = uint8_t(anim.playList[i] >> 8);
    }

    if (anim.truncateAt && *anim.truncateAt < file.size())
        file.resize(*anim.truncateAt);
    file.insert(file.end(), anim.trailingJunk.begin(), anim.trailingJunk.end());
    return file;
}

bool writeFile(const Animation& anim, const std::string& path)
{
    const std::vector<uint8_t> bytes = build(anim);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close result counts too, because buffered bytes may only reach the file there.
    return std::fclose(f) == 0 && ok;
}

} // namespace dlgen
