// The playback loop in a shown player window, on the real clock.
//
// Pacing: 200 frames of 20 ms (50 fps), 640 x 480 BGR3, decoding free: the achieved rate, the
// frames dropped, the play's length against 4000 ms and how late frames were drawn.
// Overload: the same with every decode costing 30 ms: frames are dropped and the length stays.
// Maximum speed: frames a second of decode + copy + draw (what a shown frame costs, without the
// millisecond a maximum-speed play still gives each frame) for LUT8, BGR3 and R555 at 320 x 200
// and 640 x 480, in interleaved rounds with a memcpy of the same picture bytes.
//
//   bench_playback [rounds]      (run under xvfb-run for a real window)
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchStats.h"
#include "PlayerFixture.h"
#include "ZTDecoder.h"
#include "ZTDiveCanvas.h"
#include "ZTDiveWindow.h"
#include "platform/CaptureSoundDevice.h"

using namespace zt::test;

namespace {

struct PlayResult {
    double achievedFps = 0;
    int shown = 0;
    int dropped = 0;
    double totalMs = 0;
    double maxLateMs = 0;
    double p95LateMs = 0;
};

void busyFor(double ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (std::chrono::steady_clock::now() < until) {
    }
}

std::unique_ptr<ZTDiveWindow> openPlayer(PictureProject& project, PlaySettings& settings)
{
    fakeframes::attach(project.data());
    auto player = std::make_unique<ZTDiveWindow>(nullptr, project.data(), -1, fakeInitDecodeFrame, fakeDecodeFrame,
        nullptr, &settings, "bench", project.path(), false);
    player->show();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    return player;
}

PlayResult pacedPlay(double decodeCostMs)
{
    PictureProject project(FOURCC_BGR3, 640, 480, PictureProject::frames(200, 20));
    PlaySettings settings {};
    settings.startFrame = 1;
    settings.repeats = 1;
    settings.titlebarMode = 1;
    auto player = openPlayer(project, settings);
    fakeframes::onDecode([&](int) { busyFor(decodeCostMs); });
    const auto start = std::chrono::steady_clock::now();
    player->play();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    fakeframes::onDecode({});
    const PlaybackStats& stats = player->diveCanvas()->stats();
    PlayResult r;
    r.shown = stats.shown;
    r.dropped = stats.dropped;
    r.totalMs = stats.elapsedMs;
    r.achievedFps = stats.shown * 1000.0 / std::max(1.0, wall);
    std::vector<uint32_t> late = stats.lateMs;
    std::sort(late.begin(), late.end());
    r.maxLateMs = late.empty() ? 0 : late.back();
    r.p95LateMs = late.empty() ? 0 : late[std::min(late.size() - 1, size_t(double(late.size()) * 0.95))];
    return r;
}

void pacing(const char* name, double cost, int rounds)
{
    std::vector<double> fps, dropped, total, maxLate, p95;
    for (int i = 0; i < rounds; ++i) {
        const PlayResult r = pacedPlay(cost);
        fps.push_back(r.achievedFps);
        dropped.push_back(r.dropped);
        total.push_back(r.totalMs);
        maxLate.push_back(r.maxLateMs);
        p95.push_back(r.p95LateMs);
    }
    using benchstats::describe;
    using benchstats::summarize;
    std::printf("%-34s fps %s  dropped %s  total_ms %s (expected 4000)  max_late_ms %s  p95_late_ms %s\n", name,
        describe(summarize(fps)).c_str(), describe(summarize(dropped), 1, "%.0f").c_str(),
        describe(summarize(total), 1, "%.0f").c_str(), describe(summarize(maxLate), 1, "%.0f").c_str(),
        describe(summarize(p95), 1, "%.0f").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QApplication app(argc, argv);
    std::printf("platform %s, %d rounds; medians with (fastest-slowest)\n",
        QGuiApplication::platformName().toLatin1().constData(), rounds);

    pacing("50 fps, decode free", 0, rounds);
    pacing("50 fps, decode 30 ms", 30, rounds);

    // Maximum speed: decode + copy into the picture + draw, against a memcpy of the bytes.
    struct Format {
        const char* name;
        uint32_t fourcc;
        int bytesPerPixel;
    };
    const Format formats[] = {{"LUT8", FOURCC_LUT8, 1}, {"BGR3", FOURCC_BGR3, 3}, {"R555", FOURCC_R555, 2}};
    const QSize sizes[] = {{320, 200}, {640, 480}};
    for (const QSize size : sizes) {
        for (const Format& f : formats) {
            constexpr int kFrames = 100;
            PictureProject project(f.fourcc, size.width(), size.height(), PictureProject::frames(kFrames, 20));
            PlaySettings settings {};
            settings.startFrame = 1;
            settings.repeats = 1;
            settings.titlebarMode = 1;
            auto player = openPlayer(project, settings);
            // A play at maximum speed still gives each frame its millisecond, so the loop tops
            // out at 1000 frames a second; the work of a shown frame is timed by itself.
            ZTDiveCanvas* canvas = player->diveCanvas();
            ZTDecoder* decoder = canvas->frameDecoder();
            const size_t bytes = size_t(size.width()) * size_t(size.height()) * size_t(f.bytesPerPixel);
            std::vector<uint8_t> from(bytes, 7), to(bytes);
            int next = 1;
            const auto results = benchstats::interleave(rounds,
                {[&] {
                     return 1.0 / benchstats::secondsPerCall(kFrames, [&] {
                         decoder->displayFrame(uint32_t(next), false, nullptr);
                         canvas->blitCurrentImage();
                         next = next % kFrames + 1;
                     });
                 },
                    [&] {
                        const double s = benchstats::secondsPerCall(kFrames, [&] {
                            std::memcpy(to.data(), from.data(), bytes);
                            from[0] = to[bytes - 1];
                        });
                        return 1.0 / s;
                    }});
            std::printf("maximum speed %s %dx%d: %s fps; memcpy of %zu bytes %s per s; ratio %.1f\n", f.name,
                size.width(), size.height(), benchstats::describe(results[0], 1, "%.0f").c_str(), bytes,
                benchstats::describe(results[1], 1, "%.0f").c_str(), results[1].median / results[0].median);
        }
    }
    return 0;
}
