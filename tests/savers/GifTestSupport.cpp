/*
 * Test helpers for the GIF saver: file reading and writing, seeded random pixel data, and the GIF
 * interlace row order. `traceGif` walks a saved single-image GIF byte by byte and replays its LZW
 * stream, recording every code with its width, so tests can check the encoder's exact output.
 * `decodeWithGiflib` decodes the same file with giflib as an independent check. `GifSaverTest`
 * loads the built saver in `SetUp`, then `save` sets the options, lays out the picture, and writes
 * one file through the driver.
 */
#include "GifTestSupport.h"

#include <gif_lib.h>

#include <fstream>
#include <iterator>
#include <random>

#include "TestInstallRoot.h"

namespace savertest {

Bytes readFile(const std::string& path)
{
    // A missing or unreadable file gives an empty result.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes randomBytes(size_t count, uint32_t seed, int colours)
{
    // Seeding makes the bytes repeat from run to run. Each value lies in 0..colours−1.
    std::mt19937 rng(seed);
    Bytes b(count);
    for (auto& v : b)
        v = uint8_t(rng() % uint32_t(colours));
    return b;
}

std::vector<uint32_t> interlacedRows(uint32_t height)
{
    std::vector<uint32_t> rows;
    // The four interlace passes of the GIF format. Height 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t r = start[pass]; r < height; r += step[pass])
            rows.push_back(r);
    return rows;
}

namespace {

// Reads little-endian fields from the buffer. It does no bounds checks of its own, so callers
// check with `has` first.
struct Reader {
    const Bytes& b;
    size_t pos = 0;
    bool has(size_t n) const { return pos + n <= b.size(); }
    uint8_t u8() { return b[pos++]; }
    uint16_t u16()
    {
        const uint16_t v = uint16_t(b[pos] | (b[pos + 1] << 8));
        pos += 2;
        return v;
    }
};

// Replays an LZW decoder over the sub-block data, recording every code with its width.
bool decodeCodes(GifTrace& t, const Bytes& data, std::string& error)
{
    // For code size 2: clear is 4, end is 5, the first free entry is 6, and codes start 3 bits
    // wide.
    int width = t.codeSize + 1;
    const uint32_t clear = 1u << t.codeSize, end = clear + 1;
    uint32_t next = clear + 2;
    std::vector<Bytes> dict(4096);
    for (uint32_t i = 0; i < clear; ++i)
        dict[i] = Bytes{uint8_t(i)};
    int32_t prev = -1;
    size_t bit = 0;
    for (;;) {
        if (bit + size_t(width) > data.size() * 8) {
            error = "code stream ends without the end code";
            return false;
        }
        uint32_t code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            code |= uint32_t((data[bit / 8] >> (bit % 8)) & 1) << k;
        t.codes.emplace_back(code, width);
        if (code == clear) {
            width = t.codeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end)
            break;
        Bytes entry;
        if (code < next && !dict[code].empty() && code != end && code != clear) {
            entry = dict[code];
        } else if (code == next && prev >= 0) {
            entry = dict[size_t(prev)];
            entry.push_back(dict[size_t(prev)][0]);
        } else {
            error = "code " + std::to_string(code) + " not yet defined";
            return false;
        }
        if (prev >= 0 && next < 4096) {
            dict[next] = dict[size_t(prev)];
            dict[next].push_back(entry[0]);
            ++next;
        }
        t.pixels.insert(t.pixels.end(), entry.begin(), entry.end());
        prev = int32_t(code);
        // The width grows once the next free entry needs another bit, up to 12 bits.
        if (next >= (1u << width) && width < 12)
            ++width;
    }
    // Whatever follows the end code in the last byte must be padding only.
    if ((bit + 7) / 8 != data.size()) {
        error = "bytes after the end code";
        return false;
    }
    return true;
}

} // namespace

GifTrace traceGif(const Bytes& file)
{
    GifTrace t;
    t.fileSize = file.size();
    Reader r{file};
    auto fail = [&](const std::string& e) {
        t.error = e + " at offset " + std::to_string(r.pos);
        return t;
    };
    // 13 bytes: the 6-byte signature and the 7-byte screen descriptor.
    if (!r.has(13))
        return fail("short header");
    t.version.assign(file.begin(), file.begin() + 6);
    r.pos = 6;
    t.screenWidth = r.u16();
    t.screenHeight = r.u16();
    t.screenFlags = r.u8();
    t.background = r.u8();
    t.aspect = r.u8();
    if (t.screenFlags & 0x80) {
        // The global palette holds 2^(n+1) colours of 3 bytes each. Low bits 7 give 768 bytes.
        const size_t n = 3u << ((t.screenFlags & 7) + 1);
        if (!r.has(n))
            return fail("short palette");
        t.palette.assign(file.begin() + long(r.pos), file.begin() + long(r.pos + n));
        r.pos += n;
    }
    // At most one extension is read, and it is taken as exactly 8 bytes long.
    if (r.has(1) && file[r.pos] == 0x21) {
        if (!r.has(8))
            return fail("short extension");
        t.graphicControl.assign(file.begin() + long(r.pos), file.begin() + long(r.pos + 8));
        r.pos += 8;
    }
    // The separator byte plus the 10 bytes of the image descriptor that follow it.
    if (!r.has(11) || r.u8() != 0x2C)
        return fail("no image separator");
    t.left = r.u16();
    t.top = r.u16();
    t.width = r.u16();
    t.height = r.u16();
    t.imageFlags = r.u8();
    t.codeSize = r.u8();
    if (t.codeSize < 2 || t.codeSize > 8)
        return fail("bad code size");
    Bytes data;
    for (;;) {
        if (!r.has(1))
            return fail("missing block terminator");
        const uint8_t n = r.u8();
        if (n == 0)
            break;
        if (!r.has(n))
            return fail("short sub-block");
        t.subBlocks.push_back(n);
        data.insert(data.end(), file.begin() + long(r.pos), file.begin() + long(r.pos + n));
        r.pos += n;
    }
    if (!r.has(1) || r.u8() != 0x3B)
        return fail("no trailer");
    // `pos` has moved past the trailer byte, so subtracting 1 gives the trailer's own offset.
    t.trailerOffset = r.pos - 1;
    std::string error;
    if (!decodeCodes(t, data, error))
        return fail(error);
    t.ok = true;
    return t;
}

GiflibImage decodeWithGiflib(const std::string& path)
{
    GiflibImage img;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        img.error = GifErrorString(error) ? GifErrorString(error) : "open failed";
        return img;
    }
    // A file that giflib cannot read fully, or that holds anything but exactly one image, counts
    // as a failure.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) {
        img.error = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "slurp failed";
        DGifCloseFile(gif, &error);
        return img;
    }
    const SavedImage& s = gif->SavedImages[0];
    img.width = s.ImageDesc.Width;
    img.height = s.ImageDesc.Height;
    img.interlaced = s.ImageDesc.Interlace;
    img.background = gif->SBackGroundColor;
    GraphicsControlBlock gcb;
    // `transparent` is set only when the image has a graphic control block.
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK)
        img.transparent = gcb.TransparentColor;
    img.pixels.assign(s.RasterBits, s.RasterBits + size_t(img.width) * size_t(img.height));
    img.ok = true;
    DGifCloseFile(gif, &error);
    return img;
}

void GifSaverTest::SetUp()
{
    // The temporary directory must exist before any file is saved into it.
    ASSERT_TRUE(dir.isValid());
    driver = std::make_unique<zt::saverdrive::SaverDriver>(
        zt::test::builtModule("libsvrlzw.so").toStdString());
    ASSERT_TRUE(driver->usable());
    palette = zt::saverdrive::greyPalette();
}

void GifSaverTest::setOptions(const GifOptions& o)
{
    // A negative transparent index turns transparency off and sends index 0 in its place.
    ASSERT_TRUE(driver->acceptOptions({{1001, o.interlace},
                                       {1101, o.background},
                                       {1102, o.transparent >= 0 ? 1 : 0},
                                       {1103, o.transparent >= 0 ? o.transparent : 0}}));
}

int32_t GifSaverTest::save(const std::string& file, const Bytes& packed, uint32_t width, uint32_t height,
                           const GifOptions& o, uint32_t stride)
{
    setOptions(o);
    zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(packed.data(), width, height, 1);
    // A stride of 0 or below the width keeps the packed layout. Otherwise each row is copied into
    // a wider line padded with 0xEE. With width 5 and stride 8, each row is 5 pixels then 3
    // padding bytes, and the output shows whether the saver honours `bytesPerLine`.
    if (stride != 0 && stride >= width) {
        picture.bytesPerLine = stride;
        picture.pixels.assign(size_t(stride) * height, 0xEE);
        for (uint32_t y = 0; y < height; ++y)
            std::copy_n(packed.begin() + long(y) * width, width, picture.pixels.begin() + long(y) * stride);
    }
    return zt::saverdrive::saveOnePicture(*driver, path(file), picture, palette.data());
}

} // namespace savertest
