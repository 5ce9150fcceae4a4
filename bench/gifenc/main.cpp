// Throughput and output size of the GIF saver's encodeFrame next to giflib's own encoder,
// both writing the same pictures to a file on a memory file system in the same run.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchStats.h"
#include "PhotoLike.h"
#include "SaverDriver.h"
#include "ZTCSpaceConverter.h"

using namespace zt::saverdrive;

namespace {

// One byte per pixel with rows packed and no padding, so pixel (x, y) sits at y * width + x; every
// generator below fills all width * height bytes.
struct Indices {
    std::vector<uint8_t> pixels; // packed rows
    uint32_t width, height;
};

Indices randomIndices(uint32_t w, uint32_t h)
{
    // Each generator has its own fixed seed, so every run times and measures the same pictures.
    std::mt19937 rng(1);
    Indices p{std::vector<uint8_t>(size_t(w) * h), w, h};
    for (auto& v : p.pixels)
        v = uint8_t(rng());
    return p;
}

// A photo-like picture: a diagonal ramp with a little noise.
Indices gradientWithNoise(uint32_t w, uint32_t h)
{
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> noise(-3, 3);
    Indices p{std::vector<uint8_t>(size_t(w) * h), w, h};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // For 320 x 200 at x = 160, y = 100 the ramp gives (127 + 127) / 2 = 127 before the
            // noise of -3 to 3; the clamp keeps corner values such as 0 - 3 inside 0 to 255.
            const int v = int((x * 255u / w + y * 255u / h) / 2) + noise(rng);
            p.pixels[size_t(y) * w + x] = uint8_t(std::clamp(v, 0, 255));
        }
    return p;
}

// A cartoon-like picture: rectangles of flat colour.
Indices flatBlocks(uint32_t w, uint32_t h)
{
    std::mt19937 rng(3);
    Indices p{std::vector<uint8_t>(size_t(w) * h, 17), w, h};
    // One block per 900 pixels (71 at 320 x 200), each 16 to 63 pixels a side, over a background
    // of index 17; the min() bounds clip blocks that run past the right or bottom edge.
    for (int n = 0; n < int(w * h / 900); ++n) {
        const uint32_t bw = 16 + rng() % 48, bh = 16 + rng() % 48;
        const uint32_t x0 = rng() % w, y0 = rng() % h;
        const uint8_t c = uint8_t(rng());
        for (uint32_t y = y0; y < std::min(h, y0 + bh); ++y)
            for (uint32_t x = x0; x < std::min(w, x0 + bw); ++x)
                p.pixels[size_t(y) * w + x] = c;
    }
    return p;
}

// Like a frame of an old 256-colour animation: a banded sky, a dithered ground, a few
// sprites with shaded edges and a line of small lettering.
Indices dlLike(uint32_t w, uint32_t h)
{
    // A 4 x 4 threshold matrix holding each value 0 to 15 once, used to dither the ground.
    static const uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::mt19937 rng(4);
    Indices p{std::vector<uint8_t>(size_t(w) * h), w, h};
    auto at = [&](uint32_t x, uint32_t y) -> uint8_t& { return p.pixels[size_t(y) * w + x]; };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The sky takes the top three fifths: at h = 200, rows 0 to 119 get indices 32 to 47
            // in bands of about 7 rows.
            if (y < h * 3 / 5) {
                at(x, y) = uint8_t(32 + y * 16 / (h * 3 / 5)); // sky bands
            } else {
                // The shade runs 0 to 63 down the ground (at h = 200, row 120 gives 0 and row 199
                // gives 63); shade / 4 picks the base index and the matrix adds 1 where its
                // threshold is below the shade's low four bits, mixing neighbouring indices.
                const uint32_t shade = (y - h * 3 / 5) * 64 / (h - h * 3 / 5);
                at(x, y) = uint8_t(64 + shade / 4 + (bayer[y & 3][x & 3] < (shade & 15) ? 1 : 0));
            }
        }
    for (int s = 0; s < 6; ++s) {
        // Six discs with a radius from h / 10 to h / 10 + h / 8 - 1 (20 to 44 at h = 200), clipped
        // to the picture by the loop bounds.
        const int cx = int(rng() % w), cy = int(rng() % h), r = int(h / 10 + rng() % (h / 8));
        const uint8_t base = uint8_t(128 + 16 * s);
        for (int y = std::max(0, cy - r); y < std::min(int(h), cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(int(w), cx + r); ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Inside the disc the index rises from base by distance * 16 / r, capped at 15, so
                // each disc shades towards its edge.
                if (d2 < r * r)
                    at(x, y) = uint8_t(base + std::min(15, int(std::sqrt(double(d2))) * 16 / r));
            }
    }
    // Rows h - 12 to h - 5, eight pixels in from each side, get index 15 on about a quarter of
    // their pixels.
    for (uint32_t y = h - 12; y < h - 4; ++y)
        for (uint32_t x = 8; x + 8 < w; ++x)
            if ((rng() & 3) == 0)
                at(x, y) = 15;
    return p;
}

// A photograph as the save loop hands it over: smooth colours with noise, reduced to 256
// colours with error diffusion by the program's converter.
Indices ditheredPhoto(uint32_t w, uint32_t h)
{
    // Converts a 24-bit BGR picture into an 8-bit indexed one of the same size; if setup fails the
    // picture is returned all zeros.
    ProjectData sp{}, dp{};
    sp.colorSpace = FOURCC_BGR3;
    dp.colorSpace = FOURCC_LUT8;
    sp.width = dp.width = uint16_t(w);
    sp.height = dp.height = uint16_t(h);
    ZTCSpaceConverter c;
    Indices p{std::vector<uint8_t>(size_t(w) * h), w, h};
    if (c.setupConverter(&sp, &dp, 1, 0, nullptr) != 0)
        return p;
    const std::vector<uint8_t> photo = benchpictures::photoLike(w, h, 5);
    // The converter's pictures have their own row stride (bytesPerLine), so rows are copied one by
    // one rather than in one block.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(c.sourcePicture.pixels + size_t(y) * c.sourcePicture.bytesPerLine, photo.data() + size_t(y) * w * 3,
                    size_t(w) * 3);
    // The source colours go into the table first, then the destination colours are built from it,
    // and only then is the frame converted.
    c.addDisplayToLUT(FOURCC_BGR3, &c.sourcePicture);
    c.createDestColourTable();
    c.convertFrame();
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(p.pixels.data() + size_t(y) * w, c.destPicture.pixels + size_t(y) * c.destPicture.bytesPerLine, w);
    return p;
}

std::string tempDir()
{
    // A memory file system keeps disk speed out of the timings; /tmp is used when /dev/shm is not
    // writable, and mkdtemp fills in the XXXXXX in place.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/zoetra-gifenc-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return dir;
}

off_t fileSize(const std::string& path)
{
    struct stat st {};
    // Gives -1 when the file cannot be stat'ed, which then shows in the printed sizes.
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Writes a whole single-picture file per call, from opening to closing, so each timed run includes
// file creation like the saver's run does; false on any failing step.
bool giflibEncode(const std::string& path, const Indices& p, ColorMapObject* map)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    // false selects the GIF87a header.
    EGifSetGifVersion(gif, false);
    bool ok = EGifPutScreenDesc(gif, int(p.width), int(p.height), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, int(p.width), int(p.height), false, nullptr) == GIF_OK;
    for (uint32_t y = 0; ok && y < p.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(p.pixels.data() + size_t(y) * p.width), int(p.width)) == GIF_OK;
    // The file is closed even after a failed line, so no handle is left open across the many timed
    // calls.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

constexpr int kRounds = 9;

// Seconds per run of ours and of giflib, timed in turn round after round (each round a batch
// long enough to time); medians and spreads of both.
std::vector<benchstats::Summary> timePerRun(const std::function<void()>& ours, const std::function<void()>& theirs)
{
    // Each side's batch size is chosen once from a 0.02-second target; the rounds then alternate
    // the two batches, and the result holds ours first and giflib second.
    const int nOurs = benchstats::repeatsFor(0.02, ours), nTheirs = benchstats::repeatsFor(0.02, theirs);
    return benchstats::interleave(kRounds, {[&] { return benchstats::secondsPerCall(nOurs, ours); },
                                            [&] { return benchstats::secondsPerCall(nTheirs, theirs); }});
}

} // namespace

int main(int argc, char** argv)
{
    const std::string plugin = argc > 1 ? argv[1] : ZOETRA_MODULE_DIR "/libsvrlzw.so";
    SaverDriver driver(plugin);
    // A plugin that cannot be loaded or that rejects these options ends the run with status 1
    // before anything is written.
    if (!driver.usable() || !driver.acceptOptions({{1001, 0}, {1101, 0}, {1102, 0}, {1103, 0}})) {
        std::fprintf(stderr, "cannot use %s\n", plugin.c_str());
        return 1;
    }
    const std::vector<PaletteEntry> palette = greyPalette();
    // giflib's global map is a grey ramp, entry i being (i, i, i).
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i)
        map->Colors[i] = GifColorType{GifByteType(i), GifByteType(i), GifByteType(i)};

    const std::string dir = tempDir();
    const std::string ours = dir + "/ours.gif", theirs = dir + "/giflib.gif";

    struct Kind {
        const char* name;
        Indices (*make)(uint32_t, uint32_t);
    };
    const Kind kinds[] = {{"gradient", gradientWithNoise}, {"random", randomIndices}, {"blocks", flatBlocks},
                          {"photo", ditheredPhoto}, {"DL-like", dlLike}};
    const uint32_t sizes[][2] = {{320, 200}, {640, 480}, {1920, 1080}};
    constexpr double kGoal = 1.8; // giflib / ours at 640x480, every kind but DL-like

    {
        // Let the processor reach its working clock before anything is timed.
        const Indices p = randomIndices(320, 200);
        Picture picture = Picture::fromPacked(p.pixels.data(), p.width, p.height, 1);
        DisplayData display = picture.display();
        FrameData frame{};
        if (driver.begin(ours, 320, 200, palette.data()) != 0)
            return 1;
        // For 300 ms both encoders write the random 320 x 200 picture in turn; nothing of this
        // pass is measured.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            driver.encode(1, &frame, &display);
            giflibEncode(theirs, p, map);
        }
        driver.end();
    }

    std::printf("milliseconds per file: median (fastest-slowest) of %d interleaved rounds; speed = giflib / ours,\n"
                "a ratio of the medians; files on a memory file system\n", kRounds);
    std::printf("%-9s %-10s %24s %24s %7s %10s %10s %7s  %s\n", "picture", "size", "ours ms", "giflib ms", "speed",
                "ours bytes", "giflib", "size", "goal");
    bool allOk = true;
    int below = 0;
    for (const Kind& kind : kinds)
        for (const auto& size : sizes) {
            const Indices p = kind.make(size[0], size[1]);
            Picture picture = Picture::fromPacked(p.pixels.data(), p.width, p.height, 1);
            DisplayData display = picture.display();
            if (driver.begin(ours, uint16_t(p.width), uint16_t(p.height), palette.data()) != 0)
                return 1;
            FrameData frame{};
            int failures = 0;
            // Failures are counted, not fatal: the timings still print, and any failure only turns
            // the exit status to 1.
            const auto t = timePerRun([&] { failures += driver.encode(1, &frame, &display) != 0; },
                                      [&] { failures += !giflibEncode(theirs, p, map); });
            driver.end();
            // Above 1 means ours is faster: giflib at 3 ms against ours at 1.5 ms prints 2.00x.
            const double speed = t[1].median / t[0].median;
            // The sizes are read after driver.end(), so our file has been closed first.
            const off_t sOurs = fileSize(ours), sGiflib = fileSize(theirs);
            allOk = allOk && failures == 0;
            char dims[32], goal[32] = "";
            std::snprintf(dims, sizeof dims, "%ux%u", p.width, p.height);
            // The goal applies to the 640 x 480 pictures of every kind but DL-like; a miss prints
            // BELOW and adds to the count, but does not change the exit status.
            if (p.width == 640 && std::strcmp(kind.name, "DL-like") != 0) {
                below += speed < kGoal;
                std::snprintf(goal, sizeof goal, "%s >= %.1fx", speed >= kGoal ? "PASS" : "BELOW", kGoal);
            }
            std::printf("%-9s %-10s %24s %24s %6.2fx %10lld %10lld %7.4f  %s\n", kind.name, dims,
                        benchstats::describe(t[0], 1e3, "%.3f").c_str(), benchstats::describe(t[1], 1e3, "%.3f").c_str(),
                        speed, (long long)sOurs, (long long)sGiflib, double(sOurs) / double(sGiflib), goal);
        }
    std::printf("%d measurement(s) below the goal\n", below);
    std::printf("size = our bytes / giflib's\n");

    GifFreeMapObject(map);
    unlink(ours.c_str());
    unlink(theirs.c_str());
    rmdir(dir.c_str());
    return allOk ? 0 : 1;
}
