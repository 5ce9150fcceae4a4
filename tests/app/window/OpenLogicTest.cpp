// The rules behind opening files that need no window: the next name of a picture run, the
// frame rate, the codec name, the enabled commands and the frame list's columns per project.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frames/FrameRows.h"
#include "window/ProjectControls.h"
#include "window/SeqName.h"

namespace {

struct SeqCase {
    const char* name;
    const char* next; // null: no next name
};

// The last digit run of the file name is advanced, and a carry widens it: 9 gives 10, while 0099
// gives 0100 and keeps the width. A run with text after it (12b) or in the extension (mp3) counts
// as well. A run inside the directory part does not count. Names made only of digits before the
// extension, like 99.gif, give no successor, while a9.gif does.
const SeqCase kSeqCases[] = {
    {"/d/pic9.gif", "/d/pic10.gif"},
    {"/d/pic0099.gif", "/d/pic0100.gif"},
    {"/d/pic199.gif", "/d/pic200.gif"},
    {"/d/scan12b.gif", "/d/scan13b.gif"},
    {"/d/scan.mp3", "/d/scan.mp4"},
    {"/d/a1.gif", "/d/a2.gif"},
    {"a9.gif", "a10.gif"},
    {"/d/pic.gif", nullptr},
    {"/d/7/pic.gif", nullptr},
    {"99.gif", nullptr},
    {"9.gif", nullptr},
    {"", nullptr},
    {"/d/frame_0009_x.png", "/d/frame_0010_x.png"},
};

} // namespace

TEST(SeqName, AdvancesTheLastNumberOfTheFileName)
{
    for (const SeqCase& c : kSeqCases) {
        std::string name = c.name;
        // Returns 1 and rewrites `name` when there is a next name, and returns 0 otherwise.
        const int result = getNextSeqName(name);
        if (c.next) {
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_EQ(name, c.next) << c.name;
        } else {
            EXPECT_EQ(result, 0) << c.name;
            EXPECT_EQ(name, c.name) << "a name without successor stays as it was";
        }
    }
}

// Repeated calls on one string keep counting across the carry: 8, 9, 10, 11.
TEST(SeqName, ARunOfNamesCountsOnAcrossEveryCarry)
{
    std::string name = "/d/p8.gif";
    const char* expected[] = {"/d/p9.gif", "/d/p10.gif", "/d/p11.gif"};
    for (const char* e : expected) {
        ASSERT_EQ(getNextSeqName(name), 1);
        EXPECT_EQ(name, e);
    }
}

// Sum of durations in ms and frame count. The rate is 1000 divided by the integer average, capped
// at 99. For example, 200/3 gives 66, and 1000/66 gives 15. 1001/1 gives 0, 10/1 gives 100 and is
// capped to 99, and a count of 0 gives 99.
TEST(FrameRate, FromTheIntegerAverageOfTheDurations)
{
    struct Case {
        uint64_t sum;
        uint32_t count;
        int32_t rate;
    };
    const Case cases[] = {
        {40 * 25, 25, 25},   // 40 ms frames
        {0, 10, 99},         // all 0 ms: an average of 1 ms, capped
        {1500 * 3, 3, 0},    // 1.5 s per frame: under one frame per second
        {40 + 40 + 120, 3, 15}, // average 66 ms
        {1000, 1, 1},
        {1001, 1, 0},
        {10, 1, 99},
        {0, 0, 99},          // no frames: no division by zero
        {5000, 0, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zt::frameRateFor(c.sum, c.count), c.rate) << c.sum << " ms over " << c.count;
}

// The scan stops at the first entry with id 0. Among matching entries the last one wins, so id 2
// gives "Raw (again)". No match or a null table gives an empty name.
TEST(CodecName, LastEntryOfTheIdCountsAndTheTableEndsAtIdZero)
{
    CodecEntry table[] = {{"RLE", 1}, {"Raw", 2}, {"Raw (again)", 2}, {"Hidden", 0}, {"Behind", 4}};
    EXPECT_EQ(zt::codecNameFor(table, 1), "RLE");
    EXPECT_EQ(zt::codecNameFor(table, 2), "Raw (again)");
    EXPECT_EQ(zt::codecNameFor(table, 4), "") << "entries after id 0 are not part of the table";
    EXPECT_EQ(zt::codecNameFor(table, 7), "");
    EXPECT_EQ(zt::codecNameFor(nullptr, 1), "");
}

TEST(ProjectControls, CommandsFollowTheProjectsFlags)
{
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t flags, colorSpace, hasAudio, cached;
        zt::ProjectControls expected;
    };
    // Palette is true only in the cases whose color space is FOURCC_LUT8.
    const uint32_t lut8 = FOURCC_LUT8;
    const uint32_t bgr3 = 0x33524742;
    // global, cacheable, cached, local, palette, sort, remove
    const Case cases[] = {
        {"plain animation", KIND_ANIMATION, 0, bgr3, 0, 0, {false, false, false, false, false, true, false}},
        {"picture list", KIND_PICTURE, GLOBAL_TIMECODE | LOCAL_TIMECODES, lut8, 0, 0,
         {true, false, false, true, true, true, true}},
        {"global timecode with sound", KIND_ANIMATION, GLOBAL_TIMECODE, bgr3, 1, 0,
         {false, false, false, false, false, true, false}},
        {"cacheable, cached", KIND_ANIMATION, CACHEABLE, bgr3, 0, 1, {false, true, true, false, false, true, false}},
        {"delta animation", KIND_ANIMATION, DELTA_FRAMES, lut8, 0, 0, {false, false, false, false, true, false, false}},
        {"delta video stream", KIND_VIDEO_STREAM, DELTA_FRAMES, bgr3, 0, 0,
         {false, false, false, false, false, false, false}},
        {"sound", KIND_SOUND, 0, 0, 1, 0, {false, false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        // Zero-initialized, so every field a case does not set is 0.
        ProjectData pd{};
        pd.kind = c.kind;
        pd.flags = c.flags;
        pd.colorSpace = c.colorSpace;
        pd.hasAudio = c.hasAudio;
        pd.cached = c.cached;
        const zt::ProjectControls got = zt::projectControlsFor(pd);
        EXPECT_EQ(got.globalTimecode, c.expected.globalTimecode) << c.what;
        EXPECT_EQ(got.cacheable, c.expected.cacheable) << c.what;
        EXPECT_EQ(got.cached, c.expected.cached) << c.what;
        EXPECT_EQ(got.localTimecodes, c.expected.localTimecodes) << c.what;
        EXPECT_EQ(got.palette, c.expected.palette) << c.what;
        EXPECT_EQ(got.sort, c.expected.sort) << c.what;
        EXPECT_EQ(got.removeFrames, c.expected.removeFrames) << c.what;
    }
}

TEST(ColumnPlan, HeadersAndColumnsPerKind)
{
    using C = zt::ColumnPlan;
    struct Case {
        int32_t kind;
        int32_t timeSystem;
        uint32_t hasAudio;
        C::Change number, dataSize, soundSize;
        const char* header0; // null: left as it is
        const char* header1;
        const char* header2;
    };
    // Time system 1 gives the header "Timecode". Systems 0 and 2 take the given time text. A video
    // stream gets a fixed header. A null header means the plan leaves that header unchanged.
    const Case cases[] = {
        {KIND_PICTURE, 1, 0, C::Show, C::Show, C::Hide, "", "Name", "Timecode"},
        {KIND_ANIMATION, 0, 0, C::Show, C::Show, C::Hide, "Frame", "Nr.", "00:00:04:000"},
        {KIND_ANIMATION, 2, 1, C::Show, C::Show, C::Show, "Frame", "Nr.", "00:00:04:000"},
        {KIND_SOUND, 1, 1, C::Hide, C::Keep, C::Show, nullptr, nullptr, "Timecode"},
        {KIND_VIDEO_STREAM, 1, 0, C::Hide, C::Hide, C::Hide, nullptr, nullptr, "Stream Type and Framerate"},
        {KIND_ANIMATION, 1, 2, C::Show, C::Show, C::Hide, "Frame", "Nr.", "Timecode"}, // only 1 is sound
    };
    for (const Case& c : cases) {
        // The last argument is the time text that becomes header2 when the time system is not 1.
        const C plan = zt::columnPlanFor(c.kind, c.timeSystem, c.hasAudio, QStringLiteral("00:00:04:000"));
        const std::string what = "kind " + std::to_string(c.kind) + " time system " + std::to_string(c.timeSystem);
        EXPECT_EQ(plan.number, c.number) << what;
        EXPECT_EQ(plan.dataSize, c.dataSize) << what;
        EXPECT_EQ(plan.soundSize, c.soundSize) << what;
        EXPECT_EQ(plan.setHeader0, c.header0 != nullptr) << what;
        if (c.header0) {
            EXPECT_EQ(plan.header0, c.header0) << what;
        }
        EXPECT_EQ(plan.setHeader1, c.header1 != nullptr) << what;
        if (c.header1) {
            EXPECT_EQ(plan.header1, c.header1) << what;
        }
        EXPECT_EQ(plan.header2, c.header2) << what;
    }
}

TEST(ProjectControls, OnlyTheMpegLoadersStreamsGetTheNotice)
{
    struct Case {
        const char* name;
        bool notice;
    };
    // Only the exact name MPEG counts, in any case. A prefix or a longer name does not.
    const Case cases[] = {
        {"MPEG", true}, {"mpeg", true}, {"Mpeg", true}, {"MPEG-I", false}, {"MPE", false}, {"", false}, {"DL", false},
    };
    for (const Case& c : cases) {
        ProjectData pd{};
        // Short names leave the rest of the field zero-filled.
        std::strncpy(pd.name, c.name, sizeof pd.name);
        EXPECT_EQ(zt::isMpegStream(pd), c.notice) << c.name;
    }
    ProjectData full{};
    std::memset(full.name, 'M', sizeof full.name); // no end inside the field
    // A name filling the whole field must give false.
    EXPECT_FALSE(zt::isMpegStream(full));
}
