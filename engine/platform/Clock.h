// Wall-clock milliseconds for the playback pacing. Only differences matter, in u32 arithmetic.
#pragma once

#include <cstdint>

#include "platform/ScopedService.h"

namespace zt::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t wallMs() = 0;
};

// The real clock: monotonic, so a change of the system time cannot stall or rush a play.
class MonotonicClock : public Clock {
public:
    uint32_t wallMs() override;
};

// A clock tests drive. Every read moves it on by stepPerRead so that busy waits still end.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 0, uint32_t step = 1) : now(start), stepPerRead(step) {}
    uint32_t wallMs() override;
    void advance(uint32_t ms) { now += ms; }

    uint32_t now;
    uint32_t stepPerRead;
};

// The process-wide clock: the real one unless a ScopedService<Clock> replaces it.
Clock& clock();

} // namespace zt::platform
