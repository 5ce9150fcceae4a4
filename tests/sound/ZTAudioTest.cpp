// The sound source: pieces of the sound stream per frame, sequential and after jumps.
#include <cstring>

#include <gtest/gtest.h>

#include "FakeProject.h"
#include "SoundTestHelpers.h"
#include "ZTAudio.h"

using namespace zt::test;

struct ZTAudioProbe {
    static uint32_t capacity(const ZTAudio& a) { return a.capacities.empty() ? 0 : a.capacities[0]; }
};

namespace {

std::vector<uint8_t> piece(ZTAudio& audio, int n)
{
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    audio.getFrameAudio(n, buffer, size);
    return std::vector<uint8_t>(buffer, buffer + size);
}

class ZTAudioTest : public ::testing::Test {
protected:
    std::unique_ptr<ZTAudio> open(FakeProject& project, uint32_t bufferSize = 64)
    {
        fakeaudio::attach(project.data());
        auto audio = std::make_unique<ZTAudio>(project.data(), project.path(), fakeDecodeAudio);
        EXPECT_TRUE(audio->initAudio(1, bufferSize));
        return audio;
    }
};

// 16-bit stereo at 8000 Hz: 32 bytes a millisecond, 1280 a frame of 40 ms. Frames without sound
// sit between frames whose chunks do not match the frames' durations; loop records announce
// sound that is not part of the stream.
FakeProject mixedProject()
{
    return FakeProject(8000, 16, 2,
        {{40, 2000}, {40, 0}, {40, 0}, {40, 3000}, {40, 1000}, {40, 0}, {40, 2400}, {40, 0}, {40, 0}, {40, 0}},
        2);
}
constexpr uint32_t kMixedFrameBytes = 1280;
constexpr uint32_t kMixedSoundBytes = 8400;

std::vector<uint8_t> mixedExpected()
{
    auto all = streamBytes(0, kMixedSoundBytes);
    append(all, silence(16, 10 * kMixedFrameBytes - kMixedSoundBytes));
    return all;
}

} // namespace

TEST_F(ZTAudioTest, PieceSizesFollowTheFrameDurationInWholeSampleFrames)
{
    struct Case {
        uint32_t rate, bits, channels, ms, bytes;
    };
    const Case cases[] = {
        {44100, 16, 2, 40, 7056}, // exact
        {44100, 16, 2, 33, 5832}, // 5821 -> (1455 + 3) x 4
        {22050, 16, 1, 33, 1456}, // 1455 -> 1456
        {22050, 8, 1, 33, 727},   // 8-bit mono: truncated, never adjusted
        {22050, 8, 2, 33, 1456},  // 1455 -> (727 + 1) x 2
        {11025, 8, 1, 40, 441},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bits << " bit " << c.channels << " ch " << c.ms << " ms");
        FakeProject project(c.rate, c.bits, c.channels, {{c.ms, 0}, {c.ms, 0}});
        auto audio = open(project);
        const auto bytes = piece(*audio, 1);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(bytes, silence(c.bits, c.bytes));
    }
}

TEST_F(ZTAudioTest, AdjustmentToWholeSampleFramesKeepsTheProgramsRule)
{
    EXPECT_EQ(ZTAudio::adjustToSampleFrames(5821, 4), 5832u);
    EXPECT_EQ(ZTAudio::adjustToSampleFrames(5820, 4), 5820u);
    EXPECT_EQ(ZTAudio::adjustToSampleFrames(1455, 2), 1456u);
    EXPECT_EQ(ZTAudio::adjustToSampleFrames(1455, 1), 1455u);
}

TEST_F(ZTAudioTest, ConsecutiveFramesReadTheStreamWithoutGapsAndDecodeEachChunkOnce)
{
    FakeProject project = mixedProject();
    auto audio = open(project);
    std::vector<uint8_t> all;
    for (int n = 1; n <= 10; ++n)
        append(all, piece(*audio, n));
    EXPECT_EQ(all, mixedExpected());
    EXPECT_EQ(fakeaudio::calls(), 4);
}

TEST_F(ZTAudioTest, AJumpToAnyFrameGivesTheSameBytesAsReadingUpToIt)
{
    FakeProject project = mixedProject();
    auto audio = open(project);
    const auto expected = mixedExpected();
    // 7: inside the last chunk; 8 to 10: beyond all sound.
    for (int n : {5, 1, 7, 3, 10, 2, 9, 4, 8, 6}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(piece(*audio, n), slice(expected, (n - 1) * kMixedFrameBytes, kMixedFrameBytes));
    }
}

TEST_F(ZTAudioTest, AJumpAdjustsTheTargetAndTheChunkEndToWholeSampleFrames)
{
    // 16-bit stereo at 44100 Hz, frames of 33 ms (5832 bytes a piece). Chunks that are not whole
    // sample frames: the end of chunk 1 (10001) counts as 10012 and the target of frame 2
    // (5821.2) as 5832, so frame 2 starts 4180 bytes before the end of chunk 1, at 5821;
    // frame 3 (11642.4 -> 11652, chunk end 17001 -> 17012) starts at 17001 - 5360 = 11641.
    FakeProject project(44100, 16, 2, {{33, 10001}, {33, 0}, {33, 7000}});
    auto audio = open(project);
    struct Case {
        int n;
        uint64_t from;
        uint32_t sound; // stream bytes before the silence
    };
    // Frame 3 first: asking for frame 2 after it is a jump too.
    for (const Case c : {Case {3, 11641, 5360}, Case {2, 5821, 5832}}) {
        SCOPED_TRACE(c.n);
        auto expected = streamBytes(c.from, c.sound);
        append(expected, silence(16, 5832 - c.sound));
        EXPECT_EQ(piece(*audio, c.n), expected);
    }
}

TEST_F(ZTAudioTest, NothingIsDecodedBeforeTheFirstFill)
{
    FakeProject project(8000, 8, 1, {{40, 0}, {40, 500}, {40, 500}});
    auto audio = open(project);
    EXPECT_EQ(fakeaudio::calls(), 0);
    EXPECT_EQ(piece(*audio, 1), streamBytes(0, 320));
    ASSERT_EQ(fakeaudio::calls(), 1);
    EXPECT_EQ(fakeaudio::call(0), project.frame(2));
}

TEST_F(ZTAudioTest, ProjectsWithoutAnySoundGiveSilenceAndNeverCallTheLoader)
{
    for (uint32_t bits : {8u, 16u}) {
        SCOPED_TRACE(bits);
        FakeProject project(8000, bits, 2, {{40, 0}, {40, 0}, {40, 0}}, 1);
        auto audio = open(project);
        const uint32_t bytes = 40 * 8 * bits / 8 * 2;
        for (int n : {1, 2, 3, 2})
            EXPECT_EQ(piece(*audio, n), silence(bits, bytes));
        EXPECT_EQ(fakeaudio::calls(), 0);
    }
}

TEST_F(ZTAudioTest, BufferZeroGrowsOnlyForALargerPieceAndNeverShrinks)
{
    // 8-bit mono at 8000 Hz: 8 bytes a millisecond.
    FakeProject project(8000, 8, 1, {{33, 5000}, {10, 0}, {33, 0}, {100, 0}});
    auto audio = open(project, 100);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;

    audio->getFrameAudio(1, buffer, size);
    EXPECT_EQ(size, 264u);
    EXPECT_EQ(ZTAudioProbe::capacity(*audio), 264u);
    uint8_t* const grown = buffer;

    audio->getFrameAudio(2, buffer, size);
    EXPECT_EQ(size, 80u);
    audio->getFrameAudio(3, buffer, size);
    EXPECT_EQ(size, 264u);
    EXPECT_EQ(buffer, grown);
    EXPECT_EQ(ZTAudioProbe::capacity(*audio), 264u);

    audio->getFrameAudio(4, buffer, size);
    EXPECT_EQ(size, 800u);
    EXPECT_EQ(ZTAudioProbe::capacity(*audio), 800u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), streamBytes(264 + 80 + 264, 800));
}

TEST_F(ZTAudioTest, ACallersBufferIsNeverWrittenPastItsSize)
{
    FakeProject project(8000, 8, 1, {{10, 1000}, {40, 0}, {10, 0}});
    fakeaudio::attach(project.data());
    // Exactly 100 bytes on the heap, so a write past them is caught.
    auto own = std::make_unique<char[]>(100);
    std::memset(own.get(), 0x55, 100);
    char* pointers[] = {own.get()};
    ZTAudio audio(project.data(), project.path(), fakeDecodeAudio);
    ASSERT_TRUE(audio.initAudio(pointers, 1, 100));

    EXPECT_EQ(piece(audio, 1), streamBytes(0, 80));
    EXPECT_EQ(std::vector<uint8_t>(own.get(), own.get() + 80), streamBytes(0, 80));

    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    audio.getFrameAudio(2, buffer, size);
    EXPECT_EQ(size, 320u);
    EXPECT_NE(buffer, reinterpret_cast<uint8_t*>(own.get()));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), streamBytes(80, 320));
    EXPECT_EQ(std::vector<uint8_t>(own.get() + 80, own.get() + 100), std::vector<uint8_t>(20, 0x55));
}

TEST_F(ZTAudioTest, AnUnreadableProjectFileMeansNoSound)
{
    FakeProject project(8000, 8, 1, {{40, 100}});
    ZTAudio audio(project.data(), "/nonexistent/zoetra/project", fakeDecodeAudio);
    EXPECT_FALSE(audio.isValid());
    EXPECT_FALSE(audio.initAudio(1, 100));
    uint8_t* buffer = nullptr;
    uint32_t size = 1;
    audio.getFrameAudio(1, buffer, size);
    EXPECT_EQ(size, 0u);
}

TEST_F(ZTAudioTest, LoaderAnswersBeyondTheDecodeBufferAreClamped)
{
    // 8-bit mono at 8000 Hz, 320 bytes a frame; chunks may hold 300 bytes.
    FakeProject project(8000, 8, 1, {{40, 300}, {40, 300}, {40, 300}, {40, 300}});
    auto audio = open(project);
    fakeaudio::setResult(project.frame(2), -1);
    fakeaudio::setResult(project.frame(3), 5000);
    const auto stream = fakeaudio::stream();
    ASSERT_EQ(stream.size(), 900u);

    std::vector<uint8_t> all;
    for (int n = 1; n <= 4; ++n)
        append(all, piece(*audio, n));
    auto expected = stream;
    append(expected, silence(8, 4 * 320 - 900));
    EXPECT_EQ(all, expected);

    // The jump lands in frame 2's chunk, which came out empty: the piece starts with frame 3's.
    auto jumped = fakeaudio::chunkOf(project.frame(3));
    append(jumped, slice(fakeaudio::chunkOf(project.frame(4)), 0, 20));
    EXPECT_EQ(piece(*audio, 2), jumped);
}

TEST_F(ZTAudioTest, TheStreamCanBeReadByTimeAndBySampleFrames)
{
    // 8-bit mono at 11025 Hz: 11.025 bytes a millisecond.
    FakeProject project(11025, 8, 1, {{40, 441}, {40, 441}, {40, 441}, {40, 441}});
    auto audio = open(project);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;

    audio->gotoMs(10); // 110.25 bytes in
    audio->getAudio(1, buffer, size); // 11 bytes, raised to 12
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), streamBytes(110, 12));
    audio->getAudioSamples(5, buffer, size);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), streamBytes(122, 5));
    audio->gotoMs(1000);
    audio->getAudioSamples(4, buffer, size);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), silence(8, 4));
}

TEST(ZTAudioSilence, SixteenBitSilenceIsTheValue128)
{
    FakeProject project(8000, 16, 1, {{40, 0}});
    ZTAudio audio(project.data(), project.path(), fakeDecodeAudio);
    uint16_t samples[3] = {1, 1, 1};
    audio.clearAudio(samples, 4);
    EXPECT_EQ(samples[0], 128);
    EXPECT_EQ(samples[1], 128);
    EXPECT_EQ(samples[2], 1);
}

TEST_F(ZTAudioTest, AProjectWithoutFramesGivesEmptyPieces)
{
    FakeProject project(8000, 8, 1, {});
    auto audio = open(project);
    for (int n : {1, 2, 5}) {
        uint8_t* buffer = nullptr;
        uint32_t size = 1;
        audio->getFrameAudio(n, buffer, size);
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(fakeaudio::calls(), 0);
}
