// Conversion speed against memcpy of the same output bytes, and palette reduction against
// ImageMagick, measured in the same run. Prints the figures and their ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZTCSpaceConverter.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Best time of one call in microseconds: other work on the machine only ever adds time.
double medianMicros(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times.front();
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

struct Row {
    std::string name;
    double converter;
    double memcpyTime;
};

std::vector<Row> rows;

// Times convertFrame against a memcpy of as many bytes as the destination holds.
void compare(const std::string& name, ZTCSpaceConverter& converter, int runs)
{
    const size_t bytes = size_t(converter.destPicture.bytesPerLine) * converter.destPicture.height;
    std::vector<uint8_t> from(bytes, 1);
    converter.convertFrame(); // warm caches and the nearest-colour table
    const double conv = medianMicros(runs, [&] { converter.convertFrame(); });
    const double copy = medianMicros(runs, [&] {
        std::memcpy(converter.destPicture.pixels, from.data(), bytes);
        asm volatile("" ::: "memory");
    });
    rows.push_back({name, conv, copy});
}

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
    // ---- direct conversions of one 640 x 480 frame
    {
        ProjectData sp = project(FOURCC_LUT8, 640, 480), dp = project(FOURCC_BGRA, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, 0, nullptr);
        fillIndices(c.sourcePicture, sp);
        compare("640x480 LUT8->BGRA", c, 200);
    }
    {
        ProjectData sp = project(FOURCC_BGR3, 640, 480), dp = project(FOURCC_R565, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, 0, nullptr);
        photoLike(c.sourcePicture, 640, 480);
        compare("640x480 BGR3->R565", c, 200);
    }
    for (int diffusion : {0, 1}) {
        ProjectData sp = project(FOURCC_BGR3, 640, 480), dp = project(FOURCC_LUT8, 640, 480);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, diffusion, 0, nullptr);
        photoLike(c.sourcePicture, 640, 480);
        c.addDisplayToLUT(FOURCC_BGR3, &c.sourcePicture);
        c.createDestColourTable();
        compare(diffusion ? "640x480 BGR3->LUT8 diffused" : "640x480 BGR3->LUT8", c, 100);
    }
    // ---- scaling 320 x 200 to 1024 x 768
    for (int scaleType : {0, 1}) {
        ProjectData sp = project(FOURCC_LUT8, 320, 200), dp = project(FOURCC_BGRA, 1024, 768);
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 0, scaleType, nullptr);
        fillIndices(c.sourcePicture, sp);
        compare(scaleType ? "320x200->1024x768 bilinear LUT8->BGRA" : "320x200->1024x768 nearest LUT8->BGRA", c, 50);
    }

    std::printf("%-40s %12s %12s %16s\n", "conversion", "converter", "memcpy", "memcpy/converter");
    for (const Row& r : rows)
        std::printf("%-40s %10.1f us %10.1f us %16.2f\n", r.name.c_str(), r.converter, r.memcpyTime,
                    r.memcpyTime / r.converter);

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
    const double ours = medianMicros(9, [&] {
        ZTCSpaceConverter c;
        c.setupConverter(&sp, &dp, 1, 0, nullptr);
        std::memcpy(c.sourcePicture.pixels, photo.data(), photo.size());
        c.addDisplayToLUT(FOURCC_BGR3, &c.sourcePicture);
        cells = c.cellCount;
        c.createDestColourTable();
        c.convertFrame();
    });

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
    const double theirs = medianMicros(5, [&] {
        status |= runCommand({magick, ppm, "-dither", "FloydSteinberg", "-colors", "256", gif});
    });
    // What the same program needs to read and write a picture without reducing it.
    const double baseline = medianMicros(5, [&] { status |= runCommand({magick, ppm, copy}); });
    std::remove(ppm.c_str());
    std::remove(gif.c_str());
    std::remove(copy.c_str());
    rmdir(dir);

    std::printf("\npalette of a 640x480 photo-like frame (%u colour cells) to 256 colours with error diffusion\n", cells);
    std::printf("  converter (mark, median cut, diffuse, map): %10.1f us\n", ours);
    std::printf("  ImageMagick -dither FloydSteinberg -colors 256 to GIF: %10.1f us%s\n", theirs,
                status ? "  (a command failed)" : "");
    std::printf("  ImageMagick PPM to PPM without reduction:   %10.1f us\n", baseline);
    std::printf("  ImageMagick / converter: %.1f; without its start-up and file work: %.1f\n", theirs / ours,
                (theirs - baseline) / ours);
    return 0;
}
