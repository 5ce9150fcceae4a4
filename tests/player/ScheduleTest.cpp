// The playback loop's timing rules on their own: passes, frame fates, the play clock and the
// frames-per-second window.
#include <gtest/gtest.h>

#include "PlaybackSchedule.h"
#include "platform/Clock.h"

using namespace zt::playback;

// The expected pairs follow one rule. Every pass but the last runs to frames + loops, and every
// pass after the first begins at loops + 1. So start 1, 10 frames, 1 loop frame and 3 repeats give
// {1, 11}, {2, 11}, {2, 10}, and start 5 with 2 loop frames gives {5, 12}, {3, 10}. Zero or
// negative repeats give no pass, and start 0 is taken as 1.
TEST(PlaybackPasses, RepeatsRunThroughTheLoopFramesAndEndAtTheLastFrame)
{
    struct Case {
        const char* what;
        int start, frames, loops, repeats;
        std::vector<Pass> expected;
    };
    const Case cases[] = {
        {"one pass", 1, 10, 1, 1, {{1, 10}}},
        {"one pass from the middle", 4, 10, 1, 1, {{4, 10}}},
        {"three passes with one loop frame", 1, 10, 1, 3, {{1, 11}, {2, 11}, {2, 10}}},
        {"two passes with two loop frames from frame 5", 5, 10, 2, 2, {{5, 12}, {3, 10}}},
        {"two passes without loop frames", 1, 4, 0, 2, {{1, 4}, {1, 4}}},
        {"no repeat plays nothing", 1, 10, 1, 0, {}},
        {"negative repeats play nothing", 1, 10, 1, -3, {}},
        {"frame 0 starts at frame 1", 0, 3, 0, 1, {{1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(passes(c.start, c.frames, c.loops, c.repeats), c.expected);
    }
}

// A frame is late once now reaches its due time, so 100 against 100 drops. Only the first frame, a
// forced time of 1 or a frame still ahead of the clock escapes dropping. A forced time of 40 still
// drops.
TEST(PlaybackFate, LateFramesAreDroppedAndFramesAfterADropShowAtOnce)
{
    struct Case {
        const char* what;
        uint32_t now, due, forced;
        bool first, afterDrop, dependent;
        Fate expected;
    };
    // After a drop, an on-time frame shows at once, but one that depends on the frame before it is
    // dropped. The last case sets the two times 15 ms apart near the top of the 32-bit range.
    const Case cases[] = {
        {"on time", 50, 100, 0, false, false, false, Fate::ShowWhenDue},
        {"exactly at its time is late", 100, 100, 0, false, false, false, Fate::Drop},
        {"late", 150, 100, 0, false, false, false, Fate::Drop},
        {"the first frame is shown however late", 900, 0, 0, true, false, false, Fate::ShowWhenDue},
        {"the first frame of a pass, reached at its time", 1100, 1100, 0, true, false, false, Fate::ShowWhenDue},
        {"maximum speed drops nothing", 900, 100, 1, false, false, false, Fate::ShowWhenDue},
        {"a forced frame time still drops", 900, 100, 40, false, false, false, Fate::Drop},
        {"on time after a drop: no wait", 50, 100, 0, false, true, false, Fate::ShowAtOnce},
        {"a delta frame after a drop is dropped, on time or not", 50, 100, 0, false, true, true, Fate::Drop},
        {"a delta frame without a drop before it is shown", 50, 100, 0, false, false, true, Fate::ShowWhenDue},
        {"due after a wrap of the clock", 0xFFFFFFF0u, 0xFFFFFFFFu, 0, false, false, false, Fate::ShowWhenDue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameFate(c.now, c.due, c.forced, c.first, c.afterDrop, c.dependent), c.expected);
    }
}

// Only a frame without any flag, in a project whose codec table is the delta one, depends on the
// frame before. A key frame, any other flag, another codec table or no table at all gives false.
// Each table ends with a null entry.
TEST(PlaybackFate, OnlyFramesWithoutFlagsOfTheDeltaCodecDependOnTheFrameBefore)
{
    CodecEntry delta[] = {{"delta", 1}, {nullptr, 0}};
    CodecEntry other[] = {{"other", 2}, {nullptr, 0}};
    ProjectData pd {};
    FrameData plain {};
    FrameData key {};
    key.flags = KEY_FRAME;
    FrameData odd {};
    odd.flags = 0x100; // any flag at all counts
    pd.codecs = delta;
    EXPECT_TRUE(dependsOnFrameBefore(&pd, &plain));
    EXPECT_FALSE(dependsOnFrameBefore(&pd, &key));
    EXPECT_FALSE(dependsOnFrameBefore(&pd, &odd));
    pd.codecs = other;
    EXPECT_FALSE(dependsOnFrameBefore(&pd, &plain));
    pd.codecs = nullptr;
    EXPECT_FALSE(dependsOnFrameBefore(&pd, &plain));
}

// The fake wall clock starts 0x100 below the 32-bit wrap, and advancing it by 0x200 leaves it at
// 0x100. The play clock still reads 0x200, because 0x100 - 0xFFFFFF00 wraps back to 0x200.
TEST(PlaybackClock, CountsFromItsLastRestartInUnsignedMilliseconds)
{
    zt::platform::FakeClock fake(0xFFFFFF00u, 0);
    zt::platform::ScopedService<zt::platform::Clock> useFake(fake);
    PlayClock clock;
    clock.restart();
    fake.advance(0x200); // past the wrap of the wall clock
    EXPECT_EQ(clock.read(), 0x200u);
    // lastReading gives back what the read before it returned, without reading again.
    EXPECT_EQ(clock.lastReading(), 0x200u);
    // restart moves the base to the current wall time, so only the later 40 ms are counted.
    clock.restart();
    fake.advance(40);
    EXPECT_EQ(clock.read(), 40u);
}

// Frames per second is interval * 1000 / elapsed, truncated: 4 in 249 ms gives 16, and 8 in 3000
// ms gives 2. An elapsed time of 0 gives 0. Below 250 ms the window doubles (4 to 8), and above
// 3000 ms it halves (8 to 4, 1 to 0).
TEST(PlaybackFps, TheMeasuringWindowGrowsWhenShortAndShrinksWhenLong)
{
    struct Case {
        int interval, elapsed, next, fps;
    };
    const Case cases[] = {
        {4, 100, 8, 40},
        {4, 249, 8, 16},
        {4, 250, 4, 16},
        {8, 3000, 8, 2},
        {8, 3001, 4, 2},
        {1, 5000, 0, 0},
        {4, 0, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " frames in " << c.elapsed << " ms");
        EXPECT_EQ(nextFpsInterval(c.interval, c.elapsed), c.next);
        EXPECT_EQ(framesPerSecond(c.interval, c.elapsed), c.fps);
    }
}
