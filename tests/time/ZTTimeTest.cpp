/*
 * Checks ZTTime's two text conversions through the C strings they return. timeCodeToHHMMSS turns
 * milliseconds into hours, minutes, seconds and milliseconds. frameNumberToHHMMSSFF turns a
 * one-based frame number into a time with a frame field, at the rate last given to
 * initFrameNumberToHHMMSSFF. The tests also pin how that rate is clamped, its default on a fresh
 * object, and that one conversion's text outlives a later call of the other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZTTime.h"

namespace {

struct MsCase {
    uint32_t ms;
    const char* text;
};

TEST(ZTTime, MillisecondTexts)
{
    // Worked case: 3723004 ms is 3723 s and 4 ms, that is 1 h, 2 min, 3 s. From 100 hours on,
    // these cases expect 00 in the hours field.
    const MsCase cases[] = {
        {0, "00:00:00:000"},
        {1, "00:00:00:001"},
        {10, "00:00:00:010"},
        {999, "00:00:00:999"},
        {1000, "00:00:01:000"},
        {59990, "00:00:59:990"},
        {3723004, "01:02:03:004"},
        {35999999, "09:59:59:999"},
        {359999999, "99:59:59:999"},
        {360000000, "00:00:00:000"}, // 100 hours: the hours field starts again
        {363661001, "00:01:01:001"},
        {UINT32_MAX, "00:02:47:295"}, // 1193 hours: only minutes and seconds show
    };
    ZTTime t;
    for (const auto& c : cases)
        EXPECT_STREQ(t.timeCodeToHHMMSS(c.ms), c.text) << c.ms;
}

// An independent h/m/s formula for every time below 100 hours on a coarse grid.
TEST(ZTTime, MillisecondTextsAgreeWithPlainArithmetic)
{
    ZTTime t;
    // The step 7777777 gives 47 samples, from 0 to 357777742, all below 100 hours, so the plain
    // formula never has to say what the hours field shows past 99.
    for (uint64_t ms = 0; ms < 360000000ULL; ms += 7777777) {
        char expected[32];
        const uint64_t s = ms / 1000;
        std::snprintf(expected, sizeof expected, "%02u:%02u:%02u:%03u", unsigned(s / 3600),
                      unsigned(s / 60 % 60), unsigned(s % 60), unsigned(ms % 1000));
        EXPECT_STREQ(t.timeCodeToHHMMSS(uint32_t(ms)), expected);
    }
}

struct FrameCase {
    uint32_t rate;
    uint32_t frame;
    const char* text;
};

TEST(ZTTime, FrameTexts)
{
    // Frame 1 is time zero, so at 25 fps frame 26 is 25 frames in: one second. For 9001527, the
    // 9001526 frames are 360061 s and one frame, that is 100 h 1 min 1 s.
    const FrameCase cases[] = {
        {25, 1, "00:00:00.00"},
        {25, 2, "00:00:00.01"},
        {25, 25, "00:00:00.24"},
        {25, 26, "00:00:01.00"},
        {25, 1501, "00:01:00.00"},
        {25, 90001, "01:00:00.00"},
        {25, 9000001, "00:00:00.00"}, // 100 hours
        {25, 9001527, "00:01:01.01"},
        {0, 2, "00:00:01.00"},  // rate 0 counts as 1
        {1, 3601, "01:00:00.00"},
        {99, 100, "00:00:01.00"},
        {100, 100, "00:00:01.00"},  // stored as 99, not 100
        {1000, 199, "00:00:02.00"}, // stored as 99
        {UINT32_MAX, 99, "00:00:00.98"},
    };
    for (const auto& c : cases) {
        ZTTime t;
        t.initFrameNumberToHHMMSSFF(c.rate);
        EXPECT_STREQ(t.frameNumberToHHMMSSFF(c.frame), c.text) << c.rate << " fps, frame " << c.frame;
    }
}

TEST(ZTTime, FrameZeroWrapsAsUnsigned)
{
    ZTTime t;
    t.initFrameNumberToHHMMSSFF(25);
    // (0 - 1) as u32 = 4294967295: 171798691 s = 47721 h, 51 min, 31 s, frame 20.
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(0), "00:51:31.20");
}

TEST(ZTTime, RateZeroIsStoredAsOne)
{
    ZTTime t;
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(2), "00:00:01.00");
    // Had the rate stayed 0 the next frame would divide by zero; it now counts as 1 fps.
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(61), "00:01:00.00");
}

TEST(ZTTime, RateStaysUntilSetAgain)
{
    ZTTime t;
    t.initFrameNumberToHHMMSSFF(10);
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(11), "00:00:01.00");
    EXPECT_STREQ(t.timeCodeToHHMMSS(5), "00:00:00:005");
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(21), "00:00:02.00");
    t.initFrameNumberToHHMMSSFF(20);
    // The timeCodeToHHMMSS call above leaves the rate alone. After switching to 20 fps, frame 21
    // is 20 frames in: one second.
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(21), "00:00:01.00");
}

TEST(ZTTime, FrameOneLeavesTheLastTextInPlace)
{
    ZTTime t;
    t.initFrameNumberToHHMMSSFF(25);
    // The pointer is kept as well as a copy of its text, so the check below sees whether the frame
    // call wrote over that text.
    const char* earlier = t.timeCodeToHHMMSS(3723004);
    const std::string copy = earlier;
    EXPECT_STREQ(t.frameNumberToHHMMSSFF(1), "00:00:00.00");
    EXPECT_EQ(std::string(earlier), copy);
}

} // namespace
