// The start-up probe of full-screen play: maps the X server's frame buffer while the program
// still has the rights to, and notes what it found for the full-screen player.
#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

struct DGAenvironment {
    uint8_t initialised = 0; // the frame buffer was mapped at start-up
    // 99 not run or successful; 1 no root rights; 2 no X display; 3 no usable frame buffer
    uint32_t status = 99;
    uint8_t banked = 0;      // reached through a bank window smaller than the video memory
    char* baseAddr = nullptr;
    Display* display = nullptr; // the probe's connection, open for the life of the process
    int32_t width = 0;       // pixels per frame-buffer line
    int32_t bankSize = 0;    // bytes of the bank window (all mapped memory when linear)
    int32_t ramSize = 0;     // video memory in kilobytes
};

inline constexpr uint32_t DGA_STATUS_UNPROBED = 99;
inline constexpr uint32_t DGA_STATUS_NOT_ROOT = 1;
inline constexpr uint32_t DGA_STATUS_NO_DISPLAY = 2;
inline constexpr uint32_t DGA_STATUS_NO_FRAMEBUFFER = 3;

extern DGAenvironment* DGA_env;
extern Display* MyDisplay;

class DGAinit {
public:
    explicit DGAinit(DGAenvironment* env);
    ~DGAinit();

    void initializeDGA(DGAenvironment* env);
};
