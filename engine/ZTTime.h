// Fixed-width time texts for the frame list, the preview and the save dialog.
#pragma once

#include <cstdint>
#include <string>

class ZTTime {
public:
    ZTTime();
    ~ZTTime();

    // "HH:MM:SS:mmm" for a time in milliseconds. Hours of 100 or more show as "00".
    // The text stays valid until the next call on this object.
    const char* timeCodeToHHMMSS(uint32_t milliseconds);

    // Sets the rate frameNumberToHHMMSSFF works with; 100 and above are kept as 99.
    void initFrameNumberToHHMMSSFF(uint32_t framesPerSecond);

    // "HH:MM:SS.FF" for the start of a 1-based frame. Valid until the next call on this object.
    // Frame 0 is no frame: the u32 arithmetic wraps and gives the text of frame 2^32.
    // A rate still 0 is set to 1 here.
    const char* frameNumberToHHMMSSFF(uint32_t frameNumber);

private:
    // Writes "HH:MM:SS" followed by `separator` for a count of seconds.
    void putHHMMSS(uint32_t seconds, char separator);

    uint32_t frameRate;
    std::string text;
};
