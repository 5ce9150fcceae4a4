// Conversion, scaling and palette reduction against their peers, measured in the same run:
// rounds of ours and the peers in turn, each reported as its median with the fastest and
// slowest round, ratios taken between medians. Every pair of formats and every mode the
// converter offers is timed, and its output checked against the plain per-pixel loops.
// Peers: libswscale for conversion and scaling (it samples differently, so its pixels are not
// compared), memcpy of the same output bytes, and for palettes Magick++ and libimagequant.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchStats.h"
#include "PhotoLike.h"
#include "PixelReference.h"
#include "ZTCSpaceConverter.h"
#include "platform/HeapPolicy.h"

#ifdef ZOETRA_HAVE_SWSCALE
extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#endif
#ifdef ZOETRA_HAVE_MAGICKXX
#include <Magick++.h>
#endif
#ifdef ZOETRA_HAVE_IMAGEQUANT
#include <libimagequant.h>
#endif

namespace {

constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.02;

std::string fourcc(uint32_t code) { return std::string(reinterpret_cast<const char*>(&code), 4); }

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

// The photo every case converts, as BGR3.
std::vector<uint8_t> photoLike(uint32_t width, uint32_t height) { return benchpictures::photoLike(width, height, 7); }

// A source picture of the format: the photo for direct colours, random words and indices
// otherwise, random planes for YUV9.
void fillSource(const DisplayData& s, ProjectData& sp)
{
    std::mt19937 random(11);
    for (int i = 0; i < 256; ++i)
        sp.palette[i] = PaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
    const size_t bytes = size_t(s.bytesPerLine) * s.height;
    if (sp.colorSpace == FOURCC_BGR3 || sp.colorSpace == FOURCC_BGRA) {
        const std::vector<uint8_t> photo = photoLike(s.width, s.height);
        const int bpp = sp.colorSpace == FOURCC_BGR3 ? 3 : 4;
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x) {
                uint8_t* p = s.pixels + size_t(y) * s.bytesPerLine + size_t(x) * bpp;
                std::memcpy(p, photo.data() + (size_t(y) * s.width + x) * 3, 3);
                if (bpp == 4)
                    p[3] = uint8_t(random());
            }
        return;
    }
    for (size_t i = 0; i < bytes; ++i)
        s.pixels[i] = uint8_t(random());
}

#ifdef ZOETRA_HAVE_SWSCALE
AVPixelFormat swsFormat(uint32_t code)
{
    switch (code) {
    case FOURCC_LUT8:
        return AV_PIX_FMT_PAL8;
    case FOURCC_R555:
        return AV_PIX_FMT_RGB555LE;
    case FOURCC_R565:
        return AV_PIX_FMT_RGB565LE;
    case FOURCC_BGR3:
        return AV_PIX_FMT_BGR24;
    case FOURCC_BGRA:
        return AV_PIX_FMT_BGRA;
    case FOURCC_YUV9:
        return AV_PIX_FMT_YUV410P;
    }
    return AV_PIX_FMT_NONE;
}

// The same conversion through libswscale, from the converter's source into the converter's
// destination: with buffers of its own, where the allocator happened to put them moved a plain
// copy by up to 7 % either way, which is not a difference between the two.
class SwsPeer {
public:
    SwsPeer(const ZTCSpaceConverter& c, const ProjectData& source, uint32_t from, uint32_t to, bool bilinear)
        : width(int(c.sourcePicture.width)), height(int(c.sourcePicture.height))
    {
        const AVPixelFormat in = swsFormat(from), out = swsFormat(to);
        if (!sws_isSupportedInput(in) || !sws_isSupportedOutput(out))
            return;
        outStrides[0] = int(c.destPicture.bytesPerLine);
        outPlanes[0] = c.destPicture.pixels;
        const uint8_t* src = c.sourcePicture.pixels;
        planes[0] = src;
        strides[0] = int(c.sourcePicture.bytesPerLine);
        if (from == FOURCC_LUT8) {
            // libswscale reads a palette picture's colours from its second plane, as 32-bit words.
            palette.resize(256);
            for (int i = 0; i < 256; ++i) {
                const PaletteEntry& e = source.palette[i];
                palette[size_t(i)] = 0xff000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
            }
            planes[1] = reinterpret_cast<const uint8_t*>(palette.data());
        } else if (from == FOURCC_YUV9) {
            // Our planes are Y, V, U; its are Y, U, V.
            const size_t luma = size_t(width) * height;
            strides[0] = width;
            planes[1] = src + luma + luma / 16;
            planes[2] = src + luma;
            strides[1] = strides[2] = width / 4;
        }
        context = sws_getContext(width, height, in, int(c.destPicture.width), int(c.destPicture.height), out,
                                 bilinear ? SWS_BILINEAR : SWS_POINT, nullptr, nullptr, nullptr);
    }
    ~SwsPeer() { sws_freeContext(context); }
    bool usable() const { return context != nullptr; }
    void run() { sws_scale(context, planes, strides, 0, height, outPlanes, outStrides); }

private:
    SwsContext* context = nullptr;
    int width, height;
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    uint8_t* outPlanes[4] = {};
    int outStrides[4] = {};
    std::vector<uint32_t> palette;
};
#endif

struct Case {
    std::string name;
    uint32_t from, to;
    uint16_t sw, sh, dw, dh;
    int scaleType; // 0 nearest, 1 bilinear, 2 centred
    int diffusion;
    double goal; // wanted libswscale / ours; 0: no goal
};

bool allEqual = true;
int belowGoal = 0;

void runCase(const Case& k)
{
    ProjectData sp = project(k.from, k.sw, k.sh), dp = project(k.to, k.dw, k.dh);
    ZTCSpaceConverter c;
    if (c.setupConverter(&sp, &dp, k.diffusion, k.scaleType, nullptr) != 0) {
        std::printf("%-44s set-up refused\n", k.name.c_str());
        allEqual = false;
        return;
    }
    fillSource(c.sourcePicture, sp);
    if (k.to == FOURCC_LUT8) {
        c.addDisplayToLUT(k.from, &c.sourcePicture);
        c.createDestColourTable();
    }

    // Our pixels against the plain loops, from the same destination contents.
    const size_t destBytes = size_t(c.destPicture.bytesPerLine) * c.destPicture.height;
    std::memset(c.destPicture.pixels, 0xEE, destBytes);
    pixelref::Frame f;
    f.from = k.from;
    f.to = k.to;
    f.source = c.sourcePicture;
    f.dest = c.destPicture;
    f.sourcePalette = sp.palette;
    f.destPalette = dp.palette;
    f.scale = pixelref::Scale(k.scaleType);
    f.diffusion = k.diffusion == 1 && k.to == FOURCC_LUT8;
    f.diffusionWidth = dp.width;
    const std::vector<uint8_t> want = pixelref::convertFrame(f);
    c.convertFrame();
    const bool equal = std::memcmp(want.data(), c.destPicture.pixels, destBytes) == 0;
    allEqual = allEqual && equal;

    std::vector<uint8_t> from(destBytes, 1);
    std::vector<std::function<void()>> works = {
        [&] { c.convertFrame(); },
        [&] {
            std::memcpy(c.destPicture.pixels, from.data(), destBytes);
            asm volatile("" ::: "memory");
        },
    };
    std::string peerNote = "no libswscale";
#ifdef ZOETRA_HAVE_SWSCALE
    std::unique_ptr<SwsPeer> peer;
    peerNote = "libswscale has no such conversion";
    if (k.scaleType != 2 && !k.diffusion) {
        peer = std::make_unique<SwsPeer>(c, sp, k.from, k.to, k.scaleType == 1);
        if (peer->usable())
            works.push_back([&] { peer->run(); });
    }
#endif
    const auto s = compareMicros(kRounds, works);
    std::string sws = "-", ratio = "-", verdict = peerNote;
    if (s.size() > 2) {
        char r[32];
        const double x = s[2].median / s[0].median;
        std::snprintf(r, sizeof r, "%.2f", x);
        sws = benchstats::describe(s[2]);
        ratio = r;
        if (k.goal > 0) {
            const bool met = x >= k.goal;
            belowGoal += !met;
            std::snprintf(r, sizeof r, "%s >= %.1fx", met ? "PASS" : "BELOW", k.goal);
            verdict = r;
        } else {
            verdict = "no goal";
        }
    }
    std::printf("%-44s %22s %22s %22s %6.2f %6s  %-6s %s\n", k.name.c_str(), benchstats::describe(s[0]).c_str(),
                benchstats::describe(s[1]).c_str(), sws.c_str(), s[1].median / s[0].median, ratio.c_str(),
                equal ? "equal" : "DIFFER", verdict.c_str());
}

// ---- palettes: a photo to 256 colours with error diffusion

double psnr(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& original)
{
    double sum = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const double d = double(rgb[i]) - double(original[i]);
        sum += d * d;
    }
    const double mse = sum / double(rgb.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

void paletteComparison()
{
    constexpr uint16_t W = 640, H = 480;
    const std::vector<uint8_t> bgr = photoLike(W, H);
    std::vector<uint8_t> rgb(bgr.size()), rgba(size_t(W) * H * 4);
    for (size_t i = 0, j = 0; i < bgr.size(); i += 3, j += 4) {
        rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
        rgba[j] = bgr[i + 2], rgba[j + 1] = bgr[i + 1], rgba[j + 2] = bgr[i], rgba[j + 3] = 255;
    }

    ProjectData sp = project(FOURCC_BGR3, W, H), dp = project(FOURCC_LUT8, W, H);
    uint32_t cells = 0;
    std::vector<uint8_t> ours(rgb.size());
    // What a save does for a frame: set up, mark the colours, build the palette, diffuse and map.
    const auto paletteRun = [&] {
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 1, 0, nullptr);
        std::memcpy(c.sourcePicture.pixels, bgr.data(), bgr.size());
        c.addDisplayToLUT(FOURCC_BGR3, &c.sourcePicture);
        cells = c.cellCount;
        c.createDestColourTable();
        c.convertFrame();
        for (size_t i = 0; i < size_t(W) * H; ++i) {
            const PaletteEntry& e = dp.palette[c.destPicture.pixels[i]];
            ours[3 * i] = e.red, ours[3 * i + 1] = e.green, ours[3 * i + 2] = e.blue;
        }
    };
    std::vector<std::function<double()>> tasks;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>*> outputs;
    const auto timed = [](const std::function<void()>& work) {
        work();
        return [work] { return benchstats::secondsPerCall(1, work) * 1e3; };
    };
    tasks.push_back(timed(paletteRun));
    names.push_back("converter (mark, median cut, diffuse, map)");
    outputs.push_back(&ours);

#ifdef ZOETRA_HAVE_MAGICKXX
    Magick::InitializeMagick(nullptr);
    std::vector<uint8_t> magick(rgb.size());
    tasks.push_back(timed([&] {
        Magick::Image image(W, H, "RGB", Magick::CharPixel, rgb.data());
        image.quantizeColors(256);
        image.quantizeDither(true); // its default dither method
        image.quantize();
        image.write(0, 0, W, H, "RGB", Magick::CharPixel, magick.data());
    }));
    names.push_back("Magick++ quantize, 256 colours, default dither");
    outputs.push_back(&magick);
#endif
#ifdef ZOETRA_HAVE_IMAGEQUANT
    std::vector<uint8_t> quant(rgb.size());
    std::vector<uint8_t> indices(size_t(W) * H);
    tasks.push_back(timed([&] {
        liq_attr* attr = liq_attr_create();
        liq_set_speed(attr, 10);
        liq_set_max_colors(attr, 256);
        liq_image* image = liq_image_create_rgba(attr, rgba.data(), W, H, 0);
        liq_result* result = nullptr;
        if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
            liq_set_dithering_level(result, 1.0f);
            liq_write_remapped_image(result, image, indices.data(), indices.size());
            const liq_palette* palette = liq_get_palette(result);
            for (size_t i = 0; i < indices.size(); ++i) {
                const liq_color& e = palette->entries[indices[i]];
                quant[3 * i] = e.r, quant[3 * i + 1] = e.g, quant[3 * i + 2] = e.b;
            }
            liq_result_destroy(result);
        }
        liq_image_destroy(image);
        liq_attr_destroy(attr);
    }));
    names.push_back("libimagequant, speed 10, full dithering");
    outputs.push_back(&quant);
#endif

    constexpr int kPaletteRounds = 11;
    const auto s = benchstats::interleave(kPaletteRounds, tasks);
    std::printf("\npalette of a %ux%u photo-like frame (%u colour cells) to 256 colours with error diffusion\n", W, H,
                cells);
    std::printf("milliseconds: median (fastest-slowest) of %d interleaved rounds; PSNR against the original;\n"
                "peers on OMP_NUM_THREADS=%s thread(s)\n",
                kPaletteRounds, std::getenv("OMP_NUM_THREADS"));
    for (size_t i = 0; i < s.size(); ++i)
        std::printf("  %-48s %26s  PSNR %5.2f dB  %6.1fx ours\n", names[i].c_str(),
                    benchstats::describe(s[i], 1, "%.2f").c_str(), psnr(*outputs[i], rgb), s[i].median / s[0].median);
#ifndef ZOETRA_HAVE_MAGICKXX
    std::printf("  Magick++: peer not built (install libmagick++-dev)\n");
#else
    std::printf("  (Magick++'s dithering allocates and faults in a colour cache of about 128 MB on every call;\n"
                "   most of its time is that, not the reduction itself)\n");
#endif
#ifdef ZOETRA_HAVE_IMAGEQUANT
    const double x = s.back().median / s[0].median;
    belowGoal += x < 15.0;
    std::printf("palette goal: libimagequant / converter %.1fx: %s >= 15.0x\n", x, x >= 15.0 ? "PASS" : "BELOW");
#else
    std::printf("  libimagequant: peer not built (install libimagequant-dev); no palette goal judged\n");
#endif
}

} // namespace

int main(int, char** argv)
{
    // Magick++ and libimagequant spread their work over OpenMP threads, which read this when
    // they load; ours is one thread, so the peers get one too (and no spinning threads left
    // over to slow the next task of a round).
    if (!std::getenv("OMP_NUM_THREADS")) {
        setenv("OMP_NUM_THREADS", "1", 1);
        setenv("OMP_WAIT_POLICY", "passive", 1);
        execv("/proc/self/exe", argv);
    }
#ifdef ZOETRA_HAVE_SWSCALE
    av_log_set_level(AV_LOG_ERROR); // its notes on unimplemented refinements are not results
#endif
    // The allocator set as the program sets it at start-up: a save's frames take their
    // pictures from freed heap rather than from fresh pages. The peers run under the same.
    zt::platform::keepFreedHeap();
    std::vector<Case> cases;
    for (const pixelref::Pair& p : pixelref::supportedPairs)
        cases.push_back({"640x480 " + fourcc(p.from) + "->" + fourcc(p.to), p.from, p.to, 640, 480, 640, 480, 0, 0, 1.0});
    cases.push_back({"640x480 BGR3->LUT8 diffused", FOURCC_BGR3, FOURCC_LUT8, 640, 480, 640, 480, 0, 1, 0});
    cases.push_back({"640x480 YUV9->LUT8 diffused", FOURCC_YUV9, FOURCC_LUT8, 640, 480, 640, 480, 0, 1, 0});
    struct Scaled {
        uint16_t dw, dh;
        int type;
        double goal;
    };
    for (const Scaled& s : {Scaled{1024, 768, 0, 1.0}, Scaled{1024, 768, 1, 2.5}, Scaled{640, 400, 0, 1.0},
                            Scaled{640, 400, 1, 1.0}, Scaled{1024, 768, 2, 0}}) {
        const char* mode = s.type == 0 ? "nearest" : s.type == 1 ? "bilinear" : "centred";
        for (uint32_t to : {FOURCC_BGRA, FOURCC_R565}) {
            const std::string name = "320x200->" + std::to_string(s.dw) + "x" + std::to_string(s.dh) + " " + mode +
                                     " LUT8->" + fourcc(to);
            cases.push_back({name, FOURCC_LUT8, to, 320, 200, s.dw, s.dh, s.type, 0, s.goal});
        }
    }
    cases.push_back({"320x200->640x400 bilinear BGR3->BGR3", FOURCC_BGR3, FOURCC_BGR3, 320, 200, 640, 400, 1, 0, 1.0});
    cases.push_back({"320x200->640x400 bilinear BGR3->LUT8", FOURCC_BGR3, FOURCC_LUT8, 320, 200, 640, 400, 1, 0, 0});

    std::printf("microseconds per frame: median (fastest-slowest) of %d interleaved rounds; ratios of medians,\n"
                "above 1 the converter is faster; pixels: ours against the plain per-pixel loops\n",
                kRounds);
    std::printf("%-44s %22s %22s %22s %6s %6s  %-6s %s\n", "conversion", "converter", "memcpy", "libswscale", "cpy/c",
                "sws/c", "pixels", "goal");
    for (const Case& k : cases)
        runCase(k);

    paletteComparison();

    std::printf("\n%s; %d measurement(s) below their goal\n",
                allEqual ? "every output equals the plain loops" : "SOME OUTPUT DIFFERS FROM THE PLAIN LOOPS",
                belowGoal);
    return allEqual ? 0 : 1;
}
