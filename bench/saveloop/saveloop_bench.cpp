// The save run's own cost: 300 frames of a 640 x 480 BGR3 project saved to GIF pictures with a
// palette built from all frames and error diffusion, once through the save run and once by
// calling the same steps directly (decode, palette pass, convert, encode), timed in turn.
#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BenchStats.h"
#include "HostServices.h"
#include "PluginEntries.h"
#include "QLibrary.h"
#include "ZTCSpaceConverter.h"
#include "save/SaveLoop.h"

namespace {

// A 640 x 480 picture with 3 bytes per pixel, 300 frames per save.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr int kFrames = 300;
// Each round times both ways once.
constexpr int kRounds = 5;

// The "loader": frame n is a gradient moved n pixels, with noise, like a panning camera.
std::vector<uint8_t> g_film;
DisplayData* g_picture = nullptr;

// Builds a strip 940 pixels wide (640 + 300). Channel 0 rises with x, channel 1 with y, and
// channel 2 follows a sine, each with noise from -12 to 12, clamped to 0..255. At x = 470, channel
// 0 is 127 plus noise. The fixed seed 11 gives every run the same film.
void makeFilm()
{
    const uint32_t wide = kWidth + kFrames;
    g_film.resize(size_t(wide) * kHeight * 3);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-12, 12);
    auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < wide; ++x) {
            uint8_t* p = &g_film[(size_t(y) * wide + x) * 3];
            p[0] = clamp(int(255.0 * x / wide) + noise(random));
            p[1] = clamp(int(255.0 * y / kHeight) + noise(random));
            p[2] = clamp(int(128 + 100 * std::sin(x * 0.02 + y * 0.01)) + noise(random));
        }
}

void initDecode(int32_t, ProjectData*, DisplayData* picture) { g_picture = picture; }

// Copies, row by row, the 640 pixels starting at column fileOffset. Frame 299 reads columns 299 to
// 938, the end of the strip. The picture's bytesPerLine may be wider than 640 * 3.
void decode(FrameData* frame)
{
    const uint32_t wide = kWidth + kFrames;
    for (uint32_t y = 0; y < kHeight; ++y)
        std::memcpy(g_picture->pixels + size_t(y) * g_picture->bytesPerLine,
                    &g_film[(size_t(y) * wide + frame->fileOffset) * 3], size_t(kWidth) * 3);
}

// Record i has fileOffset i and timecode 40 and links to record i + 1. The vector is sized once,
// before any link is taken, since next, pd.frames and rows all point into it.
struct Source {
    ProjectData pd{};
    ProjectExtension extension{};
    std::vector<FrameData> records;
    zt::FrameRowList rows;

    Source() : records(kFrames)
    {
        pd.kind = KIND_ANIMATION;
        pd.colorSpace = FOURCC_BGR3;
        pd.width = kWidth;
        pd.height = kHeight;
        pd.frameCount = kFrames;
        pd.cached = 1;
        pd.flags = LOCAL_TIMECODES;
        for (int i = 0; i < kFrames; ++i) {
            records[size_t(i)].fileOffset = uint32_t(i);
            records[size_t(i)].timecode = 40;
            records[size_t(i)].next = i + 1 < kFrames ? &records[size_t(i) + 1] : nullptr;
            rows.add(&records[size_t(i)], true);
        }
        pd.frames = &records[0];
    }
    zt::SaveSource source()
    {
        zt::SaveSource s;
        s.data = &pd;
        s.initDecodeFrame = initDecode;
        s.decodeFrame = decode;
        s.extension = &extension;
        return s;
    }
};

// Drops every status and progress call, so only the save work is timed.
struct QuietView : zt::SaveView {
    void showStatus(const QString&) override {}
    void showTime(uint32_t) override {}
    void clearTime() override {}
    void startProgress(int) override {}
    void showProgress(int) override {}
    void processEvents() override {}
};

// Saves all frames with error diffusion through the save run, writing under `out`.
double throughLoop(Source& src, const zt::SaveModule& gif, const QByteArray& out)
{
    QuietView view;
    zt::SaveLoop loop(src.source(), src.rows, view);
    zt::SaveRequest r;
    r.outputFile = out;
    r.width = kWidth;
    r.height = kHeight;
    r.errorDiffusion = true;
    return benchstats::secondsPerCall(1, [&] { loop.save(gif, r); });
}

// Two passes over the frames. The first decodes each frame into the converter's source picture and
// adds it to the colour table. createDestColourTable then builds the palette. The second pass
// decodes again, converts and encodes each frame.
double direct(Source& src, const zt::SaveModule& gif, const QByteArray& out)
{
    return benchstats::secondsPerCall(1, [&] {
        ProjectData target{};
        target.width = kWidth;
        target.height = kHeight;
        // Paired with freeAllMemSlots on the same target at the end of the call.
        zt::installSaverServices(target);
        gif.entries.checkProjectData(&target, 0);
        ZTCSpaceConverter converter;
        converter.setupConverter(&src.pd, &target, 1, 1, nullptr);
        initDecode(0, &src.pd, &converter.sourcePicture);
        for (FrameData& f : src.records) {
            decode(&f);
            converter.addDisplayToLUT(FOURCC_BGR3, &converter.sourcePicture);
        }
        converter.createDestColourTable();
        // Set only after the palette pass, before the encoder starts.
        target.frameCount = kFrames;
        target.repeatRatio = 1;
        gif.entries.initEncodeFrame(&target);
        char name[32];
        for (int i = 0; i < kFrames; ++i) {
            decode(&src.records[size_t(i)]);
            converter.convertFrame();
            // Frame index 0 becomes "0001.gif", so the first file is the prefix followed by
            // "0001.gif", e.g. <dir>/direct0001.gif.
            std::snprintf(name, sizeof name, "%04d.gif", i + 1);
            std::snprintf(target.name, sizeof target.name, "%s%s", out.constData(), name);
            gif.entries.encodeFrame(i + 1, &src.records[size_t(i)], &converter.destPicture);
        }
        gif.entries.endEncodeFrame();
        zt::freeAllMemSlots(target);
    });
}

} // namespace

// Loads the GIF saver module and returns 1 when its entries are incomplete or it has no
// moduleInfo. Each way writes under its own prefix in a temporary folder, which QTemporaryDir
// removes when main returns.
int main()
{
    makeFilm();
    zt::QLibrary library(ZOETRA_MODULE_DIR "/libsvrlzw.so");
    zt::SaveModule gif;
    gif.entries = resolveSaverEntries(&library);
    if (!gif.entries.complete() || !gif.entries.moduleInfo) {
        std::fprintf(stderr, "libsvrlzw.so not usable\n");
        return 1;
    }
    gif.info = gif.entries.moduleInfo();
    QTemporaryDir dir;
    const QByteArray loopOut = QByteArray(dir.path().toLocal8Bit()) + "/loop";
    const QByteArray directOut = QByteArray(dir.path().toLocal8Bit()) + "/direct";
    Source src;

    // Results come back in list order: s[0] is the save run and s[1] the direct calls.
    const auto s = benchstats::interleave(kRounds, {[&] { return throughLoop(src, gif, loopOut); },
                                                    [&] { return direct(src, gif, directOut); }});
    std::printf("%d frames %ux%u BGR3 to GIF, palette from all frames, error diffusion; %d interleaved rounds\n",
                kFrames, kWidth, kHeight, kRounds);
    std::printf("  save run       %s s\n", benchstats::describe(s[0], 1, "%.3f").c_str());
    std::printf("  direct calls   %s s\n", benchstats::describe(s[1], 1, "%.3f").c_str());
    // Medians of 1.2 s and 1.0 s would print 1.200.
    std::printf("  ratio of medians (save run / direct): %.3f (goal: at most 1.5)\n", s[0].median / s[1].median);
    return 0;
}
