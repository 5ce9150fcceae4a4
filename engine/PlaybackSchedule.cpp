/*
 * Implements the playback timing rules as free functions over plain numbers, plus a clock read
 * from the platform's wall clock, so the loop's decisions can be checked without a window.
 */
#include "PlaybackSchedule.h"

#include "platform/Clock.h"

namespace zt::playback {

std::vector<Pass> passes(int start, int frameCount, int loopFrames, int repeats)
{
    std::vector<Pass> result;
    const int first = start < 1 ? 1 : start;
    const int loops = loopFrames > 0 ? loopFrames : 0;
    if (repeats < 1)
        return result;
    if (repeats == 1) {
        result.push_back({first, frameCount});
        return result;
    }
    // With start 1, N 10, L 2 and three repeats this gives 1 ... 12, 3 ... 12 and 3 ... 10.
    for (int j = 0; j < repeats; ++j) {
        const int from = j == 0 ? first : loops + 1;
        const int to = j == repeats - 1 ? frameCount : frameCount + loops;
        result.push_back({from, to});
    }
    return result;
}

void PlayClock::restart()
{
    startTime = zt::platform::clock().wallMs();
    elapsed = 0;
}

uint32_t PlayClock::read()
{
    // Modular u32 subtraction gives the right span even when the wall clock wraps between restart
    // and read.
    elapsed = zt::platform::clock().wallMs() - startTime;
    return elapsed;
}

bool dependsOnFrameBefore(const ProjectData* pd, const FrameData* record)
{
    return record && record->flags == 0 && pd && pd->codecs && pd->codecs[0].id == 1;
}

Fate frameFate(uint32_t now, uint32_t due, uint32_t forcedFrameTime, bool firstOfPass, bool afterDrop,
    bool dependsOnBefore)
{
    // A dependent frame after a drop is dropped whatever its time, before any other test.
    if (afterDrop && dependsOnBefore)
        return Fate::Drop;
    if (due > now || forcedFrameTime == kMaximumSpeed || firstOfPass)
        return afterDrop ? Fate::ShowAtOnce : Fate::ShowWhenDue;
    return Fate::Drop;
}

int nextFpsInterval(int interval, int elapsedMs)
{
    if (elapsedMs < 250)
        interval *= 2;
    if (elapsedMs > 3000)
        interval >>= 1;
    return interval;
}

int framesPerSecond(int interval, int elapsedMs)
{
    if (elapsedMs == 0)
        return 0;
    // The 64-bit product keeps a large window times 1000 from overflowing int.
    return int(int64_t(interval) * 1000 / elapsedMs);
}

} // namespace zt::playback
