#include "ZTTime.h"

#include <cstdio>

namespace {

// A field of at least two digits: 0 gives "00", 1..9 a leading zero.
void putTwoDigits(std::string& out, uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u", static_cast<unsigned>(v));
    out += buf;
}

} // namespace

ZTTime::ZTTime() : frameRate(0) {}

ZTTime::~ZTTime() = default;

void ZTTime::putHHMMSS(uint32_t s, char separator)
{
    if (s == 0) {
        text += "00:00:00";
        text += separator;
        return;
    }
    const uint32_t h = s / 3600;
    // The field has room for two digits only; from 100 hours on it starts again at "00", and
    // the minutes and seconds still count from the full hours.
    putTwoDigits(text, h <= 99 ? h : 0);
    text += ':';
    s -= 3600 * h;
    putTwoDigits(text, s / 60);
    text += ':';
    putTwoDigits(text, s % 60);
    text += separator;
}

const char* ZTTime::timeCodeToHHMMSS(uint32_t milliseconds)
{
    text.clear();
    putHHMMSS(milliseconds / 1000, ':');
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03u", static_cast<unsigned>(milliseconds % 1000));
    text += buf;
    return text.c_str();
}

void ZTTime::initFrameNumberToHHMMSSFF(uint32_t framesPerSecond)
{
    frameRate = framesPerSecond >= 100 ? 99 : framesPerSecond;
}

const char* ZTTime::frameNumberToHHMMSSFF(uint32_t frameNumber)
{
    if (frameNumber == 1)
        return "00:00:00.00";
    if (frameRate == 0)
        frameRate = 1;
    // Unsigned on purpose: frame 0 is not a frame, and wraps instead of going negative.
    const uint32_t index = frameNumber - 1;
    text.clear();
    putHHMMSS(index / frameRate, '.');
    putTwoDigits(text, index % frameRate);
    return text.c_str();
}
