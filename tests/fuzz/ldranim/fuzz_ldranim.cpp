// Feeds arbitrary bytes to the DL loader as a file: the QuickTime test, isProject,
// initProject, every exNextFrame the loader hands out, and a decode of every frame. The loader
// must answer with a refusal or a defined result; anything else traps.
#include "ldranim.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

int fileFor(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("dl", 0);
    check(fd >= 0);
    check(ftruncate(fd, 0) == 0);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = pwrite(fd, data + written, size - written, off_t(written));
        check(n > 0);
        written += size_t(n);
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = fileFor(data, size);
    isQuicktime(fd);
    if (isProject(fd))
        check(size >= 2 && data[0] == 2 && data[1] <= 2);

    ProjectData pd {};
    const ErrorInfo* error = initProject(fd, &pd);
    if (error) {
        check(memchr(error->message, 0, sizeof error->message) != nullptr);
        if (error->severity == ZT_SEVERITY_ERROR)
            return 0;
    }
    check(pd.readBufferSize == ldranim::kScreenBytes);
    check(pd.frameCount >= 1 && pd.frameCount <= size / 2);

    // Each call consumes at least one play-list word, so the list ends within frameCount calls.
    const size_t maxCalls = pd.frameCount + 1;
    std::vector<FrameData> frames;
    int32_t result = 0;
    while (result == 0) {
        check(frames.size() < maxCalls);
        FrameData frame {};
        result = exNextFrame(fd, &pd, &frame);
        frames.push_back(frame);
    }

    DisplayData picture {};
    picture.width = (pd.width + 3u) & ~3u;
    picture.height = pd.height;
    picture.bytesPerLine = picture.width;
    std::vector<uint8_t> pixels(size_t(picture.width) * picture.height, 0xA5);
    std::vector<uint8_t> readBuffer(pd.readBufferSize);
    picture.pixels = pixels.data();
    pd.readBuffer = readBuffer.data();

    initDecodeFrame(fd, &pd, &picture);
    std::vector<uint8_t> before;
    for (FrameData& frame : frames) {
        before = pixels;
        decodeFrame(&frame);
        const uint64_t start = uint64_t(frame.fileOffset) + frame.loaderData;
        const bool inFile = frame.codec == ldranim::kCodecUncompressed && frame.width > 0 && frame.height > 0 &&
                            start + uint64_t(frame.height - 1) * 320 + frame.width <= size;
        // exNextFrame hands out only pictures whose pixels lie in the file.
        check(inFile == (frame.codec == ldranim::kCodecUncompressed));
        if (!inFile) {
            check(before == pixels);
            continue;
        }
        // A picture the loader handed out is copied from exactly its place in the file, and its
        // rows lie packed at the start of the read buffer, where the raw saver takes them.
        check(frame.width == pd.width && frame.height == pd.height);
        check(frame.dataSize == frame.width * frame.height && frame.dataSize <= readBuffer.size());
        for (uint32_t r = 0; r < frame.height; ++r) {
            check(memcmp(pixels.data() + size_t(r) * picture.bytesPerLine, data + start + size_t(r) * 320, frame.width) == 0);
            check(memcmp(readBuffer.data() + size_t(r) * frame.width, data + start + size_t(r) * 320,
                         frame.width) == 0);
        }
    }
    initDecodeFrame(0, nullptr, nullptr);
    moduleInfo();
    return 0;
}
