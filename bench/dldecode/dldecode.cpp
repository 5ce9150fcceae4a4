// DL decoding speed: the loader's initDecodeFrame + decodeFrame over a few thousand frames of
// each picture format, next to a plain pread + memcpy loop doing the same reads and copies.
//
//   bench_dldecode [path/to/libldranim.so]
#include <zoetra/plugin_api.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "dlgen.h"

namespace {

constexpr uint32_t kScreens = 64;
constexpr uint32_t kFrames = 4096;
constexpr double kMinSeconds = 0.1;
constexpr int kRounds = 9;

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

// Frames per second of `pass` (one pass decodes every frame once) over at least kMinSeconds.
double rate(size_t frames, const std::function<void()>& pass)
{
    using clock = std::chrono::steady_clock;
    size_t done = 0;
    const auto start = clock::now();
    double seconds = 0;
    do {
        pass();
        done += frames;
        seconds = std::chrono::duration<double>(clock::now() - start).count();
    } while (seconds < kMinSeconds);
    return double(done) / seconds;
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
    std::printf("frames per second: median (slowest-fastest) of %d interleaved rounds; ratio of medians\n", kRounds);
    std::printf("%-8s %10s %26s %26s %7s\n", "format", "picture", "loader frames/s", "pread+memcpy frames/s", "ratio");
    double worst = 1e9;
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
        // The same reads and copies by hand, into the same buffers.
        auto peerPass = [&] {
            for (const FrameData& f : frames) {
                if (pread(fd, readBuffer.data(), readBuffer.size(), f.fileOffset) != ssize_t(readBuffer.size()))
                    std::abort();
                for (uint32_t r = 0; r < f.height; ++r)
                    std::memcpy(pixels.data() + size_t(r) * picture.bytesPerLine,
                                readBuffer.data() + f.loaderData + size_t(r) * 320, f.width);
            }
            sink += checksum(pixels);
        };

        // Rounds of the peer and the loader in turn; the ratio is of the medians.
        const auto r = benchstats::interleave(kRounds, {[&] { return rate(frames.size(), peerPass); },
                                                        [&] { return rate(frames.size(), loaderPass); }});
        const benchstats::Summary& peer = r[0];
        const benchstats::Summary& loader = r[1];
        const double ratio = loader.median / peer.median;
        worst = std::min(worst, ratio);
        std::printf("%-8u %4ux%-5u %26s %26s %7.2f\n", unsigned(format), unsigned(g.width), unsigned(g.height),
                    benchstats::describe(loader, 1, "%.0f").c_str(), benchstats::describe(peer, 1, "%.0f").c_str(), ratio);
        close(fd);
        std::filesystem::remove(path);
    }
    std::filesystem::remove(dir);
    std::printf("lowest ratio %.2f (goal >= 0.80)   [%llu]\n", worst, static_cast<unsigned long long>(sink % 10));
    dlclose(lib);
    return 0;
}
