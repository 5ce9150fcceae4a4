// Full-screen frames on the frame buffer in memory: milliseconds a frame for the conversions a
// play asks for, linear and banked, in interleaved rounds with a memcpy of the bytes a frame
// puts on the screen. Goal: each well under the 40 ms of a 25 fps frame.
//
//   bench_fullscreen [rounds]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "DGAinit.h"
#include "PlayerFixture.h"
#include "ZTFullScreen.h"
#include "platform/FullScreenMemory.h"

using namespace zt::test;

// Times full-screen display of one picture into an in-memory 1024x768 frame buffer, linear or
// banked, against a memcpy of the bytes a frame puts on the screen. Each case builds its own
// buffer, makes it the full-screen platform for the loop pass, sets up the DGA environment and
// points the global DGA_env at it before the screen initializes. A case first checks that the
// screen's middle got drawn, then runs interleaved rounds of 20 calls per side and prints medians
// in milliseconds with their ratio.
int main(int argc, char** argv)
{
    // Defaults to 9 rounds; a zero, negative or non-numeric argument gives 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    struct Case {
        const char* name;
        uint32_t format;
        int width, height, bytesPerPixel;
        int depth, scale, best;
        int bank;
    };
    const Case cases[] = {
        {"320x200 LUT8 -> 1024x768 16-bit, scaled nearest", FOURCC_LUT8, 320, 200, 1, 16, 1, 2, 0},
        {"320x200 LUT8 -> 1024x768 16-bit, scaled bilinear", FOURCC_LUT8, 320, 200, 1, 16, 1, 1, 0},
        {"320x200 LUT8 -> 1024x768 16-bit, scaled nearest, banked", FOURCC_LUT8, 320, 200, 1, 16, 1, 2, 65536},
        {"640x480 BGR3 -> 1024x768 32-bit, centred", FOURCC_BGR3, 640, 480, 3, 32, 2, 2, 0},
        {"640x480 BGR3 -> 1024x768 32-bit, centred, banked", FOURCC_BGR3, 640, 480, 3, 32, 2, 2, 65536},
    };
    std::printf("%d rounds; ms a frame, medians with (fastest-slowest)\n", rounds);
    for (const Case& c : cases) {
        zt::platform::MemoryFrameBufferConfig config;
        config.width = 1024;
        config.height = 768;
        config.lineWidth = 1024;
        config.depth = c.depth;
        config.ramKB = 4096;
        config.bankSize = c.bank;
        zt::platform::MemoryFrameBuffer buffer(config);
        zt::platform::ScopedService<zt::platform::FullScreenPlatform> use(buffer);
        DGAenvironment env;
        DGAinit probe(&env);
        probe.initializeDGA(&env);
        DGA_env = &env;

        PictureProject project(c.format, c.width, c.height, PictureProject::frames(1));
        std::vector<uint8_t> picture(size_t(c.width) * size_t(c.height) * size_t(c.bytesPerPixel));
        // Fills the picture with varied bytes rather than zeros, so the middle check below can see
        // nonzero output.
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = uint8_t(i * 7 + i / 1000);
        ZTFullScreen screen(project.data());
        // A case that cannot be set up is skipped; its buffer and platform scope end with this
        // pass.
        if (!screen.initialize(c.scale, c.best)) {
            std::printf("%s: cannot be set up\n", c.name);
            continue;
        }
        // The work is really done: the picture's middle reaches the screen's middle.
        screen.displayimage(picture.data());
        const auto shown = buffer.snapshot();
        // Byte offset of pixel (512, 384): row 384 of 1024-pixel lines plus column 512; at 2 bytes
        // a pixel that is (393216 + 512) * 2 = 787456.
        const size_t middle = (size_t(384) * 1024 + 512) * size_t(screen.screenBytesPerPixel());
        bool drawn = false;
        for (int b = 0; b < screen.screenBytesPerPixel(); ++b)
            drawn = drawn || shown[middle + size_t(b)] != 0;
        if (!drawn)
            std::printf("%s: nothing drawn\n", c.name);
        // With scale 1 the output fills the whole screen; otherwise the picture keeps its own
        // size, so the memcpy peer copies only that many bytes.
        const int outWidth = c.scale == 1 ? 1024 : c.width;
        const int outHeight = c.scale == 1 ? 768 : c.height;
        const size_t outBytes = size_t(outWidth) * size_t(outHeight) * size_t(screen.screenBytesPerPixel());
        std::vector<uint8_t> from(outBytes, 3), to(outBytes);
        const auto results = benchstats::interleave(rounds,
            {[&] { return benchstats::secondsPerCall(20, [&] { screen.displayimage(picture.data()); }); },
                [&] {
                    return benchstats::secondsPerCall(20, [&] {
                        std::memcpy(to.data(), from.data(), outBytes);
                        // Feeding the last copied byte back into the source makes each copy use
                        // the one before.
                        from[0] = to[outBytes - 1];
                    });
                }});
        std::printf("%-58s %s ms; memcpy of %zu bytes %s ms; ratio %.1f\n", c.name,
            benchstats::describe(results[0], 1000, "%.2f").c_str(), outBytes,
            benchstats::describe(results[1], 1000, "%.3f").c_str(), results[0].median / results[1].median);
        screen.close();
        DGA_env = nullptr;
    }
    return 0;
}
