// A frame buffer in memory standing in for the X server's: a shared memory file mapped by the
// probe (before any fork, so children inherit it like the real mapping), with a log of the
// calls the display receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FullScreenPlatform.h"

namespace zt::platform {

struct MemoryFrameBufferConfig {
    bool root = true;        // effective user id 0
    bool displayOk = true;   // a display can be opened
    bool extension = true;   // the server has the direct graphics extension
    bool getVideoOk = true;  // mapping the frame buffer succeeds
    int lineWidth = 1024;    // pixels per frame-buffer line
    int width = 1024;        // visible screen
    int height = 768;
    int depth = 16;
    int ramKB = 2048;        // video memory
    int bankSize = 0;        // bytes of the bank window; 0 means the whole memory (linear)
    int keyAfter = 0;        // the key check number keyAfter finds a key press; 0 never
    bool packedFill = false; // video memory starts non-zero (a 24-bit screen of packed pixels)
    std::string logPath;     // empty: no log

    // "root=0,display=fail,dga=missing,getvideo=fail,width=..,height=..,depth=..,line=..,
    // ram=..(KB),bank=..(bytes),key-after=..,fill=packed|zero,log=path". Unknown keys or bad
    // numbers give no config.
    static std::optional<MemoryFrameBufferConfig> parse(const std::string& settings);
};

class MemoryFrameBuffer : public FullScreenPlatform {
public:
    explicit MemoryFrameBuffer(MemoryFrameBufferConfig config);
    ~MemoryFrameBuffer() override;

    uid_t effectiveUid() override;
    void* openDisplay() override;
    void closeDisplay(void* display) override;
    bool getVideo(void* display, char** base, int* lineWidth, int* bankSize, int* ramKB) override;
    void directVideo(void* display, int flags) override;
    std::string displayName() override { return ":memory"; }
    bool modeLine(void* display, int* width, int* height) override;
    bool createWindow(void* display, int width, int height, int* depth) override;
    void grabInput(void* display) override;
    void releaseInput(void* display) override;
    void installColormap(void* display) override;
    void freeColormap(void* display) override;
    void setViewPort(void* display, int x, int y) override;
    void setVidPage(void* display, int bank) override;
    bool takeKeyPress(void* display) override;
    void syncDiscard(void* display) override;

    // The whole video memory as it is now, whichever process wrote it.
    std::vector<uint8_t> snapshot() const;

    const MemoryFrameBufferConfig& config() const { return cfg; }
    int memoryFd() const { return fd; }
    char* mappedBase() const { return base; }

private:
    void log(const char* format, ...);

    MemoryFrameBufferConfig cfg;
    int fd = -1;
    char* base = nullptr;
    size_t mappedSize = 0;
    int keyChecks = 0;
    int displayToken = 0; // its address stands for the display connection
};

} // namespace zt::platform
