// Conversion speed against memcpy of the same output bytes and against libswscale doing the
// same conversion, and palette reduction against ImageMagick, all measured in the same run:
// rounds of ours and the peers in turn, each reported as its median with the fastest and
// slowest round, and ratios taken between medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchStats.h"
#include "ZTCSpaceConverter.h"

#ifdef ZOETRA_HAVE_SWSCALE
extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#endif

extern char** environ;

namespace {

constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.02;

// Microseconds per call, one summary per task, the tasks timed in turn round after round.
std::vector<benchstats::Summary> compareMicros(int rounds, const std::vector<std::function<void()>>& works)
{
    std::vector<std::function<double()>> tasks;
    for (const auto& work : works) {
        work(); // warm caches and tables
        const int repeats = benchstats::repeatsFor(kRoundSeconds, work);
        tasks.push_back([work, repeats] { return benchstats::secondsPerCall(repeats, work) * 1e6; });
    }
    return benchstats::interleave(rounds, tasks);
}

ProjectData project(uint32_t format, uint16_t width, uint16_t height)
{
    ProjectData pd;
    std::memset(&pd, 0, sizeof(pd));
    pd.colorSpace = format;
    pd.width = width;
    pd.height = height;
    return pd;
}

// Smooth gradients with noise, the colour spread of a photograph.
void photoLike(const DisplayData& picture, uint32_t width, uint32_t height)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-10, 10);
    auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = picture.pixels + size_t(y) * picture.bytesPerLine;
        for (uint32_t x = 0; x < width; ++x, p += 3) {
            const double fx = double(x) / width, fy = double(y) / height;
            p[2] = clamp(int(255 * fx * (1 - 0.5 * fy)) + noise(random));
            p[1] = clamp(int(255 * fy * (0.5 + 0.5 * fx)) + noise(random));
            p[0] = clamp(int(128 + 100 * (fx - fy)) + noise(random));
        }
    }
}

void fillIndices(const DisplayData& picture, ProjectData& pd)
{
    for (int i = 0; i < 256; ++i)
        pd.palette[i] = PaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
    for (size_t i = 0; i < size_t(picture.bytesPerLine) * picture.height; ++i)
        picture.pixels[i] = uint8_t(i * 31 + (i >> 9));
}

#ifdef ZOETRA_HAVE_SWSCALE
// The same conversion through libswscale, into a buffer of its own.
class SwsPeer {
public:
    SwsPeer(const ZTCSpaceConverter& c, const ProjectData& source, AVPixelFormat from, AVPixelFormat to, int flags)
        : sourceBytesPerLine(int(c.sourcePicture.bytesPerLine)), sourceHeight(int(source.height)),
          destBytesPerLine(int(c.destPicture.bytesPerLine))
    {
        src = c.sourcePicture.pixels;
        dest.resize(size_t(c.destPicture.bytesPerLine) * c.destPicture.height);
        context = sws_getContext(source.width, source.height, from, int(c.destPicture.width), int(c.destPicture.height),
                                 to, flags, nullptr, nullptr, nullptr);
        if (from == AV_PIX_FMT_PAL8) {
            // libswscale reads a palette picture's colours from its second plane, as 32-bit words.
            palette.resize(256);
            for (int i = 0; i < 256; ++i) {
                const PaletteEntry& e = source.palette[i];
                palette[size_t(i)] = 0xff000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
            }
        }
    }
    ~SwsPeer() { sws_freeContext(context); }
    bool usable() const { return context != nullptr; }
    void run()
    {
        const uint8_t* planes[4] = {src, reinterpret_cast<const uint8_t*>(palette.data()), nullptr, nullptr};
        const int strides[4] = {sourceBytesPerLine, 0, 0, 0};
        uint8_t* out[4] = {dest.data(), nullptr, nullptr, nullptr};
        const int outStrides[4] = {destBytesPerLine, 0, 0, 0};
        sws_scale(context, planes, strides, 0, sourceHeight, out, outStrides);
    }

private:
    SwsContext* context = nullptr;
    const uint8_t* src = nullptr;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> dest;
    int sourceBytesPerLine, sourceHeight, destBytesPerLine;
};
#endif

struct Row {
    std::string name;
    benchstats::Summary converter, copy, swscale;
    bool hasSwscale = false;
};

std::vector<Row> rows;

// Times convertFrame against a memcpy of as many bytes as the destination holds and, where
// given, libswscale's conversion of the same picture.
void compare(const std::string& name, ZTCSpaceConverter& converter, const ProjectData& source, int swsFrom = -1,
             int swsTo = -1, int swsFlags = 0)
{
    const size_t bytes = size_t(converter.destPicture.bytesPerLine) * converter.destPicture.height;
    std::vector<uint8_t> from(bytes, 1);
    std::vector<std::function<void()>> works = {
        [&] { converter.convertFrame(); },
        [&] {
            std::memcpy(converter.destPicture.pixels, from.data(), bytes);
            asm volatile("" ::: "memory");
        },
    };
#ifdef ZOETRA_HAVE_SWSCALE
    std::unique_ptr<SwsPeer> peer;
    if (swsFrom >= 0) {
        peer = std::make_unique<SwsPeer>(converter, source, AVPixelFormat(swsFrom), AVPixelFormat(swsTo), swsFlags);
        if (peer->usable())
            works.push_back([&] { peer->run(); });
    }
#else
    (void)source, (void)swsFrom, (void)swsTo, (void)swsFlags;
#endif
    const auto s = compareMicros(kRounds, works);
    Row row{name, s[0], s[1], {}, s.size() > 2};
    if (row.hasSwscale)
        row.swscale = s[2];
    rows.push_back(row);
}

#ifdef ZOETRA_HAVE_SWSCALE
constexpr int kPal8 = AV_PIX_FMT_PAL8, kBgr24 = AV_PIX_FMT_BGR24, kBgra = AV_PIX_FMT_BGRA, kRgb565 = AV_PIX_FMT_RGB565LE;
constexpr int kPoint = SWS_POINT, kBilinear = SWS_BILINEAR;
#else
constexpr int kPal8 = -1, kBgr24 = -1, kBgra = -1, kRgb565 = -1, kPoint = 0, kBilinear = 0;
#endif

int runCommand(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main()
{
#ifdef ZOETRA_HAVE_SWSCALE
    av_log_set_level(AV_LOG_ERROR); // its notes on unimplemented refinements are not results
#endif
    // ---- direct conversions of one 640 x 480 frame
    {
        ProjectData sp = project(FOURCC_LUT8, 640, 480), dp = project(FOURCC_BGRA, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, 0, nullptr);
        fillIndices(c.sourcePicture, sp);
        compare("640x480 LUT8->BGRA", c, sp, kPal8, kBgra, kPoint);
    }
    {
        ProjectData sp = project(FOURCC_BGR3, 640, 480), dp = project(FOURCC_R565, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, 0, nullptr);
        photoLike(c.sourcePicture, 640, 480);
        compare("640x480 BGR3->R565", c, sp, kBgr24, kRgb565, kPoint);
    }
    {
        ProjectData sp = project(FOURCC_BGR3, 640, 480), dp = project(FOURCC_BGRA, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, 0, nullptr);
        photoLike(c.sourcePicture, 640, 480);
        compare("640x480 BGR3->BGRA", c, sp, kBgr24, kBgra, kPoint);
    }
    for (int diffusion : {0, 1}) {
        ProjectData sp = project(FOURCC_BGR3, 640, 480), dp = project(FOURCC_LUT8, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, diffusion, 0, nullptr);
        photoLike(c.sourcePicture, 640, 480);
        c.addDisplayToLUT(FOURCC_BGR3, &c.sourcePicture);
        c.createDestColourTable();
        compare(diffusion ? "640x480 BGR3->LUT8 diffused" : "640x480 BGR3->LUT8", c, sp);
    }
    // ---- scaling 320 x 200 to 1024 x 768
    for (int scaleType : {0, 1}) {
        ProjectData sp = project(FOURCC_LUT8, 320, 200), dp = project(FOURCC_BGRA, 1024, 768);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, scaleType, nullptr);
        fillIndices(c.sourcePicture, sp);
        compare(scaleType ? "320x200->1024x768 bilinear LUT8->BGRA" : "320x200->1024x768 nearest LUT8->BGRA", c, sp,
                kPal8, kBgra, scaleType ? kBilinear : kPoint);
    }

    std::printf("microseconds per frame: median (fastest-slowest) of %d interleaved rounds\n", kRounds);
    std::printf("%-40s %22s %22s %22s %9s %9s\n", "conversion", "converter", "memcpy", "libswscale", "memcpy/c",
                "sws/c");
    for (const Row& r : rows) {
        const std::string sws = r.hasSwscale ? benchstats::describe(r.swscale) : "-";
        char swsRatio[16] = "-";
        if (r.hasSwscale)
            std::snprintf(swsRatio, sizeof swsRatio, "%.2f", r.swscale.median / r.converter.median);
        std::printf("%-40s %22s %22s %22s %9.2f %9s\n", r.name.c_str(), benchstats::describe(r.converter).c_str(),
                    benchstats::describe(r.copy).c_str(), sws.c_str(), r.copy.median / r.converter.median, swsRatio);
    }
    std::printf("ratios are of medians; above 1 means the converter is faster\n");

    // ---- palette building and mapping against ImageMagick
    ProjectData sp = project(FOURCC_BGR3, 640, 480), dp = project(FOURCC_LUT8, 640, 480);
    std::vector<uint8_t> photo;
    {
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, 0, nullptr);
        photoLike(c.sourcePicture, 640, 480);
        photo.assign(c.sourcePicture.pixels, c.sourcePicture.pixels + size_t(c.sourcePicture.bytesPerLine) * 480);
    }
    uint32_t cells = 0;
    const auto paletteRun = [&] {
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 1, 0, nullptr);
        std::memcpy(c.sourcePicture.pixels, photo.data(), photo.size());
        c.addDisplayToLUT(FOURCC_BGR3, &c.sourcePicture);
        cells = c.cellCount;
        c.createDestColourTable();
        c.convertFrame();
    };

    char dir[] = "/tmp/zoetra-convert-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string ppm = std::string(dir) + "/in.ppm";
    const std::string gif = std::string(dir) + "/out.gif";
    const std::string copy = std::string(dir) + "/copy.ppm";
    if (FILE* f = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(f, "P6\n640 480\n255\n");
        for (size_t i = 0; i < photo.size(); i += 3) {
            const uint8_t rgb[3] = {photo[i + 2], photo[i + 1], photo[i]};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
    const std::string magick = "/usr/bin/convert-im6.q16";
    int status = 0;
    constexpr int kPaletteRounds = 9;
    const auto timed = [](const std::function<void()>& work) {
        return [work] { return benchstats::secondsPerCall(1, work) * 1e6; };
    };
    const auto p = benchstats::interleave(
        kPaletteRounds,
        {timed(paletteRun),
         timed([&] { status |= runCommand({magick, ppm, "-dither", "FloydSteinberg", "-colors", "256", gif}); }),
         // What the same program needs to read and write a picture without reducing it.
         timed([&] { status |= runCommand({magick, ppm, copy}); })});
    const benchstats::Summary& ours = p[0];
    const benchstats::Summary& theirs = p[1];
    const benchstats::Summary& baseline = p[2];
    std::remove(ppm.c_str());
    std::remove(gif.c_str());
    std::remove(copy.c_str());
    rmdir(dir);

    std::printf("\npalette of a 640x480 photo-like frame (%u colour cells) to 256 colours with error diffusion\n", cells);
    std::printf("microseconds: median (fastest-slowest) of %d interleaved rounds\n", kPaletteRounds);
    std::printf("  converter (mark, median cut, diffuse, map):           %s\n", benchstats::describe(ours).c_str());
    std::printf("  ImageMagick -dither FloydSteinberg -colors 256 to GIF: %s%s\n", benchstats::describe(theirs).c_str(),
                status ? "  (a command failed)" : "");
    std::printf("  ImageMagick PPM to PPM without reduction:             %s\n", benchstats::describe(baseline).c_str());
    std::printf("  ImageMagick / converter (medians): %.1f; without its start-up and file work: %.1f\n",
                theirs.median / ours.median, (theirs.median - baseline.median) / ours.median);
    return 0;
}
