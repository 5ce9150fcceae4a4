// The play settings: the main window keeps one, and every player window gets its own copy.
#pragma once

#include <cstdint>

struct PlaySettings {
    // The largest volume and repeat count the program sets.
    static constexpr int32_t kLoudest = 100;
    static constexpr int32_t kMostRepeats = 10000;

    int32_t startFrame = 0;    // 1-based frame shown first
    int32_t volume = 0;        // 1 ... kLoudest
    int32_t autostart = 0;     // non-zero: play as soon as the first frame is shown
    int32_t titlebarMode = 0;  // 1 project title, 2 frame counter, 3 frames per second
    int32_t repeats = 0;       // passes over the project, 1 ... kMostRepeats
    int32_t fullScreen = 0;    // non-zero: play on the full-screen frame buffer
    int32_t scaleToScreen = 0; // full screen: scale to the screen, else centre unscaled
    int32_t useBestMode = 0;   // full screen: scale bilinearly
    uint8_t playAudio = 0;     // play the project's sound
    uint8_t timedAudio = 0;    // adapt the sound's rate to a forced frame time
};
