/*
 * Provides a monotonic millisecond clock, a fake clock that steps on every read, and the
 * process-wide clock that falls back to the monotonic one.
 */
#include "platform/Clock.h"

#include <ctime>

namespace zt::platform {

uint32_t MonotonicClock::wallMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Wraps after 49 days; callers only subtract readings.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

uint32_t FakeClock::wallMs()
{
    // FakeClock(0, 1) reads 0, 1, 2 and so on.
    const uint32_t reading = now;
    now += stepPerRead;
    return reading;
}

Clock& clock()
{
    return installedOrDefault<Clock>([] { return std::make_unique<MonotonicClock>(); });
}

} // namespace zt::platform
