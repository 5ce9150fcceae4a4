// DL decoding speed: the loader's initDecodeFrame + decodeFrame over a few thousand frames of
// each picture format, next to a plain pread + memcpy loop of the same bytes.
//
// The peer reads what the loader reads: a picture's own rows, from its first pixel to its last
// (the whole screen for 320 x 200, about half of it for 160 x 100 and a quarter for 80 x 50),
// with one pread, and copies its rows into the picture. The loader also gathers those rows at
// the start of its read buffer, where the raw saver takes a frame's bytes; the peer does not.
//
//   bench_dldecode [path/to/libldranim.so]
#include <zoetra/plugin_api.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "dlgen.h"

namespace {

constexpr uint32_t kScreens = 64;
constexpr uint32_t kFrames = 4096;
constexpr double kMinSeconds = 0.1;
constexpr int kRounds = 9;
constexpr double kGoal = 0.95; // peer time / loader time

struct Entries {
    InitProjectFn initProject;
    ExNextFrameFn exNextFrame;
    InitDecodeFrameFn initDecodeFrame;
    DecodeFrameFn decodeFrame;
};

template <class T>
T entry(void* lib, const char* name)
{
    void* address = dlsym(lib, name);
    if (!address) {
        std::fprintf(stderr, "bench_dldecode: no %s in the loader\n", name);
        std::exit(1);
    }
    return reinterpret_cast<T>(address);
}

uint64_t checksum(const std::vector<uint8_t>& bytes)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 61)
        sum = sum * 31 + bytes[i];
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string module = argc > 1 ? argv[1] : ZOETRA_BUILT_MODULE_DIR "/libldranim.so";
    void* lib = dlopen(module.c_str(), RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "bench_dldecode: %s\n", dlerror());
        return 1;
    }
    const Entries dl {entry<InitProjectFn>(lib, "initProject"), entry<ExNextFrameFn>(lib, "exNextFrame"),
                      entry<InitDecodeFrameFn>(lib, "initDecodeFrame"), entry<DecodeFrameFn>(lib, "decodeFrame")};

    char dirTemplate[] = "/tmp/dldecode-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("bench_dldecode: mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = dirTemplate;

    std::printf("DL decoding, %u frames per pass over %u screens (warm page cache)\n", kFrames, kScreens);
    std::printf("microseconds per frame: median (fastest-slowest) of %d rounds, in each of which the loader and\n"
                "the peer take turns pass by pass, either of them first in every other turn\n",
                kRounds);
    std::printf("ratio = peer time / loader time: of the medians, and (lowest-highest) of the rounds\n");
    std::printf("%-8s %10s %24s %24s %18s\n", "format", "picture", "loader us/frame", "pread+memcpy us/frame", "ratio");
    double worst = 1e9;
    std::string worstLine;
    uint64_t sink = 0;
    for (uint8_t format : {0, 1, 2}) {
        const dlgen::Geometry g = dlgen::geometry(format);
        dlgen::Animation anim;
        anim.format = format;
        anim.screens = kScreens;
        const uint32_t pictures = kScreens * g.perScreen;
        for (uint32_t i = 0; i < kFrames; ++i)
            anim.show(uint16_t(i % pictures));
        const std::string path = (dir / ("format" + std::to_string(format) + ".dl")).string();
        if (!dlgen::writeFile(anim, path)) {
            std::fprintf(stderr, "bench_dldecode: cannot write %s\n", path.c_str());
            return 1;
        }

        const int fd = open(path.c_str(), O_RDONLY);
        ProjectData pd {};
        const ErrorInfo* error = dl.initProject(fd, &pd);
        if (fd < 0 || (error && error->severity == ZT_SEVERITY_ERROR)) {
            std::fprintf(stderr, "bench_dldecode: the loader refused %s\n", path.c_str());
            return 1;
        }
        std::vector<FrameData> frames;
        for (int32_t result = 0; result == 0;) {
            FrameData f {};
            result = dl.exNextFrame(fd, &pd, &f);
            frames.push_back(f);
            if (result != 0 && result != 1)
                return 1;
        }

        std::vector<uint8_t> readBuffer(pd.readBufferSize);
        std::vector<uint8_t> pixels(size_t(pd.width) * pd.height);
        pd.readBuffer = readBuffer.data();
        DisplayData picture {pixels.data(), pd.width, pd.height, pd.width};

        auto loaderPass = [&] {
            dl.initDecodeFrame(fd, &pd, &picture);
            for (FrameData& f : frames)
                dl.decodeFrame(&f);
            dl.initDecodeFrame(0, nullptr, nullptr);
            sink += checksum(pixels);
        };
        // The same bytes by hand, into the same buffers: the picture's rows, read at once.
        auto peerPass = [&] {
            for (const FrameData& f : frames) {
                const size_t rows = size_t(f.height - 1) * 320 + f.width;
                if (pread(fd, readBuffer.data(), rows, off_t(f.fileOffset) + f.loaderData) != ssize_t(rows))
                    std::abort();
                for (uint32_t r = 0; r < f.height; ++r)
                    std::memcpy(pixels.data() + size_t(r) * picture.bytesPerLine, readBuffer.data() + size_t(r) * 320,
                                f.width);
            }
            sink += checksum(pixels);
        };

        // In a round the peer and the loader take turns pass by pass, each first in every other
        // turn, for at least kMinSeconds each; each round also gives its own ratio.
        std::vector<double> peerTimes, loaderTimes, ratios;
        for (int round = 0; round < kRounds; ++round) {
            const std::vector<double> seconds = benchstats::secondsPerCallInTurn(kMinSeconds, {peerPass, loaderPass});
            peerTimes.push_back(seconds[0] * 1e6 / double(frames.size()));
            loaderTimes.push_back(seconds[1] * 1e6 / double(frames.size()));
            ratios.push_back(peerTimes.back() / loaderTimes.back());
        }
        const benchstats::Summary peer = benchstats::summarize(peerTimes);
        const benchstats::Summary loader = benchstats::summarize(loaderTimes);
        const benchstats::Summary perRound = benchstats::summarize(ratios);
        const double ratio = peer.median / loader.median;
        char ratioText[64];
        std::snprintf(ratioText, sizeof ratioText, "%.2f (%.2f-%.2f)", ratio, perRound.low, perRound.high);
        std::printf("%-8u %4ux%-5u %24s %24s %18s\n", unsigned(format), unsigned(g.width), unsigned(g.height),
                    benchstats::describe(loader, 1, "%.2f").c_str(), benchstats::describe(peer, 1, "%.2f").c_str(),
                    ratioText);
        if (ratio < worst) {
            worst = ratio;
            worstLine = std::string(ratioText) + " on format " + std::to_string(format) + " (loader " +
                        benchstats::describe(loader, 1, "%.2f") + " us, peer " + benchstats::describe(peer, 1, "%.2f") +
                        " us)";
        }
        close(fd);
        std::filesystem::remove(path);
    }
    std::filesystem::remove(dir);
    std::printf("%s: lowest ratio %s, goal >= %.2f   [%llu]\n", worst >= kGoal ? "PASS" : "FAIL", worstLine.c_str(),
                kGoal, static_cast<unsigned long long>(sink % 10));
    dlclose(lib);
    return 0;
}
