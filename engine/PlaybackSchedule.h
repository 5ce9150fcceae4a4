// The timing rules of the playback loop, apart from any window: which frames a play runs
// through, when a frame is shown or dropped, the play clock, and the frames-per-second
// measuring window. The loop in ZTDiveCanvas follows these; tests drive them with a fake clock.
#pragma once

#include <cstdint>
#include <vector>

#include <zoetra/plugin_api.h>

namespace zt::playback {

// One pass over the frames first ... last (numbered along the record chain, loop frames
// after the last frame).
struct Pass {
    int first;
    int last;
    bool operator==(const Pass&) const = default;
};

// A play from `start` with `repeats` passes: one pass start ... N; with more, the first runs
// on through the loop frames (N + L), middle passes run L + 1 ... N + L (the loop frames stand
// in for frames 1 ... L), and the last ends at N. No pass at all below one repeat.
std::vector<Pass> passes(int start, int frameCount, int loopFrames, int repeats);

// Wall-clock milliseconds since the play clock was last restarted, in u32 arithmetic.
class PlayClock {
public:
    void restart();
    void clear() { startTime = 0, elapsed = 0; }
    uint32_t read();
    uint32_t lastReading() const { return elapsed; }

private:
    uint32_t startTime = 0;
    uint32_t elapsed = 0;
};

// Frame time 0 plays every frame for its own time; 1 is as fast as possible.
inline constexpr uint32_t kTimedFrames = 0;
inline constexpr uint32_t kMaximumSpeed = 1;

// How long the loop lets a frame last.
inline uint32_t frameTime(uint32_t forcedFrameTime, uint32_t ownTime)
{
    return forcedFrameTime != 0 ? forcedFrameTime : ownTime;
}

// A frame that a loader can decode only after the frame before it: after a drop it is
// dropped too (no key-frame flag, and the project's first codec is the delta codec 1).
bool dependsOnFrameBefore(const ProjectData* pd, const FrameData* record);

enum class Fate {
    ShowWhenDue, // decode, wait until its time has come, draw
    ShowAtOnce,  // decode and draw without waiting: the frame before it was dropped
    Drop,        // neither decoded nor drawn
};

// due: the play-clock time at which the frame is to appear (the sum of the times of the frames
// before it). The first frame of a play or of a pass is always shown (a pass begins when the
// one before it has run out its time, which is the new pass's first due time exactly); a frame
// reached at or after its due time is dropped, unless the speed is maximum.
Fate frameFate(uint32_t now, uint32_t due, uint32_t forcedFrameTime, bool firstOfPass, bool afterDrop,
    bool dependsOnBefore);

// The frames-per-second window after a measurement of `elapsedMs` over `interval` frames:
// doubled below 250 ms, halved above 3000 ms (both tests made, in this order).
int nextFpsInterval(int interval, int elapsedMs);
// The frames per second of a measurement, 0 without elapsed time.
int framesPerSecond(int interval, int elapsedMs);

} // namespace zt::playback
