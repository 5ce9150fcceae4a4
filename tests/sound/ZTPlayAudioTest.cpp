// The sound output: the device set-up, the rate adaptation, and what the forked sound child
// writes to the device, compared byte for byte through the capture device.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FakeProject.h"
#include "SoundTestHelpers.h"
#include "UnwrittenFifo.h"
#include "ZTPlayAudio.h"
#include "platform/CaptureSoundDevice.h"
#include "platform/OssSoundDevice.h"
#include "platform/Process.h"
#include "platform/SoundDevice.h"
#include "platform/Warnings.h"

using namespace zt::test;
using zt::platform::CaptureSoundDevice;
using zt::platform::ScopedService;
using zt::platform::SoundOperation;

namespace {

[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new NoChildLeftEnvironment);

// Written by an exit handler of any process but the test's own: a forked child that ran the
// exit handlers would leave this file behind.
char g_exitMarker[256];
pid_t g_testPid = 0;
void markExit()
{
    if (g_testPid != 0 && getpid() != g_testPid && g_exitMarker[0]) {
        if (FILE* f = std::fopen(g_exitMarker, "w"))
            std::fclose(f);
    }
}

struct LogLine {
    pid_t pid;
    std::string what;
    std::string arg;
    std::string answer;
};

class PlayAudioTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        useCapture.reset();
        EXPECT_TRUE(noChildProcessLeft());
    }

    void useDevice(CaptureSoundDevice::Capabilities caps = {})
    {
        useCapture.reset();
        device = std::make_unique<CaptureSoundDevice>(dir.path().toStdString(), caps);
        useCapture.emplace(*device);
    }

    std::unique_ptr<ZTPlayAudio> openPlayer(FakeProject& project)
    {
        fakeaudio::attach(project.data());
        auto player = std::make_unique<ZTPlayAudio>(project.data(), nullptr, project.path(), fakeDecodeAudio);
        EXPECT_EQ(player->openAudio(), 0);
        return player;
    }

    // One play from `start` to the end: the child ends by itself and is reaped by the stop
    // that ends the play.
    void playToEnd(ZTPlayAudio& player, int start, uint32_t speed = 2)
    {
        player.startFilling(start);
        player.setSpeed(speed);
        player.startAudio();
        const pid_t child = player.childProcess();
        ASSERT_GT(child, 0);
        siginfo_t info {};
        ASSERT_EQ(waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0); // ended, not reaped
        player.stopAudio();
        EXPECT_FALSE(player.isChildRunning());
        EXPECT_TRUE(WIFEXITED(player.lastStatus())) << "the sound child crashed or was killed";
        EXPECT_EQ(WEXITSTATUS(player.lastStatus()), 0);
        childPid = child;
    }

    std::vector<uint8_t> played() const
    {
        std::ifstream in(device->rawPath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<LogLine> log() const
    {
        std::vector<LogLine> lines;
        std::ifstream in(device->logPath());
        for (std::string text; std::getline(in, text);) {
            std::istringstream words(text);
            LogLine line;
            std::string arrow;
            words >> line.pid >> line.what >> line.arg >> arrow >> line.answer;
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<LogLine> log(const std::string& what) const
    {
        std::vector<LogLine> lines;
        for (const LogLine& l : log())
            if (l.what == what)
                lines.push_back(l);
        return lines;
    }

    QTemporaryDir dir;
    std::unique_ptr<CaptureSoundDevice> device;
    std::optional<ScopedService<zt::platform::SoundDevice>> useCapture;
    pid_t childPid = -1;
};

// Real processes whose kills and waits go into the capture log, in order with the device calls.
class LoggedProcess : public zt::platform::SystemProcess {
public:
    explicit LoggedProcess(std::string logPath) : path(std::move(logPath)) {}
    int kill(pid_t pid, int signal) override
    {
        note("KILL", signal);
        return SystemProcess::kill(pid, signal);
    }
    pid_t waitFor(pid_t pid, int* status) override
    {
        note("WAIT", pid);
        return SystemProcess::waitFor(pid, status);
    }

private:
    void note(const char* what, int arg)
    {
        if (FILE* f = std::fopen(path.c_str(), "a")) {
            std::fprintf(f, "%d %s %d -> 0\n", int(getpid()), what, arg);
            std::fclose(f);
        }
    }
    std::string path;
};

CaptureSoundDevice::Capabilities caps(int bits, int channels, std::vector<int> rates = {})
{
    CaptureSoundDevice::Capabilities c;
    c.bits = bits;
    c.channels = channels;
    c.rates = std::move(rates);
    return c;
}

int openDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

// What the device hears of a stream after each conversion, sample frame by sample frame.
using Conversion = std::vector<uint8_t> (*)(const std::vector<uint8_t>&);

int highByte(uint8_t b)
{
    return int(b ^ 0x80);
}

std::vector<uint8_t> eightBitMono(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 3 < in.size(); i += 4)
        out.push_back(uint8_t((highByte(in[i + 1]) + highByte(in[i + 3])) / 2));
    return out;
}

std::vector<uint8_t> highBytes(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < in.size(); i += 2)
        out.push_back(uint8_t(highByte(in[i + 1])));
    return out;
}

std::vector<uint8_t> sixteenBitMono(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 3 < in.size(); i += 4) {
        const int left = int16_t(in[i] | in[i + 1] << 8);
        const int right = int16_t(in[i + 2] | in[i + 3] << 8);
        const auto mixed = uint16_t(int16_t((left + right) / 2));
        out.push_back(uint8_t(mixed & 0xff));
        out.push_back(uint8_t(mixed >> 8));
    }
    return out;
}

std::vector<uint8_t> eightBitMonoFromEightBit(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < in.size(); i += 2)
        out.push_back(uint8_t((in[i] + in[i + 1]) / 2));
    return out;
}

// A loader's decodeAudio that reads the chunk from the descriptor it is handed.
int32_t readingDecodeAudio(int32_t fd, FrameData* frame, uint8_t* buffer)
{
    return int32_t(::read(fd, buffer, frame->audioSize));
}

} // namespace

// --- Device set-up --------------------------------------------------------------------------

TEST_F(PlayAudioTest, TheDeviceIsTakenAsItAnswersOrGivenUp)
{
    struct Case {
        const char* what;
        uint32_t bits, channels;
        CaptureSoundDevice::Capabilities device;
        int result;
        bool eightBit, mono;
        int requests; // device requests made: format, then channels
    };
    CaptureSoundDevice::Capabilities failFormat, failChannels, noDevice;
    failFormat.failing = {SoundOperation::Format};
    failChannels.failing = {SoundOperation::Channels};
    noDevice.failOpen = true;
    const Case cases[] = {
        {"takes everything", 16, 2, {}, 0, false, false, 2},
        {"8-bit only", 16, 2, caps(8, 0), 0, true, false, 2},
        {"mono only", 16, 2, caps(0, 1), 0, false, true, 2},
        {"8-bit mono only", 16, 2, caps(8, 1), 0, true, true, 2},
        {"answers more bits", 8, 1, caps(16, 0), 1, false, false, 1},
        {"answers more channels", 8, 1, caps(0, 2), 1, false, false, 2},
        {"format request fails", 16, 2, failFormat, 1, false, false, 1},
        {"channel request fails", 16, 2, failChannels, 1, false, false, 2},
        {"cannot be opened", 16, 2, noDevice, 1, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("dsp.log"));
        useDevice(c.device);
        FakeProject project(8000, c.bits, c.channels, {{40, 100}});
        {
            ZTPlayAudio player(project.data(), nullptr, project.path(), fakeDecodeAudio);
            EXPECT_EQ(player.openAudio(), c.result);
            if (c.result == 0) {
                EXPECT_EQ(player.convertsToEightBit(), c.eightBit);
                EXPECT_EQ(player.convertsToMono(), c.mono);
                EXPECT_TRUE(log("CLOSE").empty());
            }
        }
        // Closed once: by the failed set-up, or by the player going away. The format is asked
        // first, with the sample size as its value; the channels only when the format suits.
        std::vector<std::string> calls;
        for (const LogLine& l : log())
            calls.push_back(l.what + (l.what == "OPEN" || l.what == "CLOSE" ? "" : " " + l.arg));
        std::vector<std::string> expected = {"OPEN"};
        if (c.requests >= 1)
            expected.push_back("SNDCTL_DSP_SETFMT " + std::to_string(c.bits));
        if (c.requests >= 2)
            expected.push_back("SNDCTL_DSP_CHANNELS " + std::to_string(c.channels));
        if (!c.device.failOpen)
            expected.push_back("CLOSE");
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(PlayAudioTest, TheRealDeviceIsMissingHereAndOpeningFailsCleanly)
{
    struct stat st {};
    if (stat("/dev/dsp", &st) == 0)
        GTEST_SKIP() << "this machine has /dev/dsp";
    zt::platform::OssSoundDevice real;
    ScopedService<zt::platform::SoundDevice> useReal(real);
    const int before = openDescriptors();
    FakeProject project(8000, 16, 2, {{40, 100}});
    {
        ZTPlayAudio player(project.data(), nullptr, project.path(), fakeDecodeAudio);
        EXPECT_EQ(player.openAudio(), 1);
        player.startFilling(1);
        player.startAudio(); // a player without device starts no child
        EXPECT_EQ(player.childProcess(), -1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PlayAudioTest, VolumeSetsBothChannelsOfTheMixerWithinZeroToHundred)
{
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}});
    auto player = openPlayer(project);
    for (int v : {50, 101, -1, 0, 100, 1000})
        player->setVolume(v);
    const auto volumes = log("SOUND_MIXER_WRITE_VOLUME");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].arg, std::to_string(0x3232));
    EXPECT_EQ(volumes[1].arg, "0");
    EXPECT_EQ(volumes[2].arg, std::to_string(0x6464));
}

TEST_F(PlayAudioTest, ForcedFrameTimesSetTheRateAndTheAdaptation)
{
    struct Case {
        const char* what;
        uint32_t rate;         // the project's, frame time 40 ms
        uint32_t speed;        // forced frame time + 1, or 2
        std::vector<int> deviceRates;
        uint32_t wanted, actual;
        bool drop;
        uint32_t interval;
    };
    const Case cases[] = {
        {"not forced", 22050, 2, {}, 22050, 22050, false, 0},
        {"forced 0 counts as not forced", 22050, 1, {}, 22050, 22050, false, 0},
        {"forced to the project's own 40 ms", 22050, 41, {}, 22050, 22050, false, 0},
        {"forced 20 ms plays twice as fast", 22050, 21, {}, 44100, 44100, false, 0},
        {"too slow falls back to the project's rate", 22050, 1001, {}, 22050, 22050, false, 0},
        {"device faster: repeat", 44000, 2, {44100}, 44000, 44100, false, 441000},
        {"device slower: drop", 22050, 21, {22050}, 44100, 22050, true, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("dsp.log"));
        CaptureSoundDevice::Capabilities device;
        device.rates = c.deviceRates;
        useDevice(device);
        FakeProject project(c.rate, 8, 1, {{40, 100}});
        auto player = openPlayer(project);
        player->setSpeed(c.speed);
        EXPECT_EQ(player->playRate(), c.wanted);
        EXPECT_EQ(player->deviceRate(), c.actual);
        EXPECT_EQ(player->adaptationInterval(), c.interval);
        if (c.interval != 0) {
            EXPECT_EQ(player->dropsSamples(), c.drop);
        }
        // The device plays out what it holds before its rate changes.
        const auto lines = log();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2].what, "SNDCTL_DSP_SYNC");
        EXPECT_EQ(lines.back().what, "SNDCTL_DSP_SPEED");
        EXPECT_EQ(lines.back().arg, std::to_string(c.wanted));
    }
}

// --- What the child plays --------------------------------------------------------------------

TEST_F(PlayAudioTest, TheChildPlaysFromTheStartFrameToTheEndOneWritePerFrame)
{
    for (int start : {1, 3, 5}) {
        SCOPED_TRACE(start);
        QFile::remove(dir.filePath("dsp.raw"));
        QFile::remove(dir.filePath("dsp.log"));
        useDevice();
        FakeProject project(8000, 16, 2, {{40, 1280}, {40, 1280}, {40, 1280}, {40, 1280}, {40, 1280}}, 1);
        auto player = openPlayer(project);
        playToEnd(*player, start);
        EXPECT_EQ(played(), streamBytes(1280 * (start - 1), 1280 * (6 - start)));

        const auto lines = log();
        int writes = 0;
        for (const LogLine& l : lines)
            writes += l.what == "WRITE" && l.pid == childPid;
        EXPECT_EQ(writes, 6 - start);
        // The child plays out what the device holds, then ends; the stop resets the device.
        const auto sync = log("SNDCTL_DSP_SYNC");
        ASSERT_FALSE(sync.empty());
        EXPECT_EQ(sync.back().pid, childPid);
        EXPECT_EQ(lines.back().what, "SNDCTL_DSP_RESET");
        EXPECT_EQ(lines.back().pid, getpid());
    }
}

TEST_F(PlayAudioTest, TheChildConvertsToTheFormatTheDeviceTakes)
{
    struct Case {
        const char* what;
        uint32_t bits, channels;
        CaptureSoundDevice::Capabilities device;
        Conversion convert;
    };
    const Case cases[] = {
        {"16-bit stereo on 8-bit mono: the mean of the two high bytes, unsigned", 16, 2, caps(8, 1), eightBitMono},
        {"16-bit stereo on 8-bit stereo: the high bytes, unsigned", 16, 2, caps(8, 0), highBytes},
        {"16-bit stereo on 16-bit mono: the mean of the two samples", 16, 2, caps(0, 1), sixteenBitMono},
        {"8-bit stereo on mono: the mean of the two bytes", 8, 2, caps(0, 1), eightBitMonoFromEightBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("dsp.raw"));
        useDevice(c.device);
        // Chunks of whole sample frames, one per frame.
        FakeProject project(8000, c.bits, c.channels, {{40, 1000}, {40, 1000}, {40, 1000}});
        auto player = openPlayer(project);
        playToEnd(*player, 1);
        EXPECT_EQ(played(), c.convert(streamBytes(0, 3000)));
    }
}

// A chunk sliced over the frame without sound after it, where the average slice is no whole
// number of sample frames: the slices are cut on whole sample frames, so the converted sound is
// the stream's, in order, with silence making up the last slice.
TEST_F(PlayAudioTest, SlicesOfSixteenBitSoundStartOnWholeSamplesForEveryConversion)
{
    struct Case {
        const char* what;
        uint32_t channels;
        CaptureSoundDevice::Capabilities device;
        Conversion convert;
        uint32_t first, second; // chunk bytes of frames 1 and 3; frame 2 has none
        uint32_t silence;       // bytes of silence after the first chunk
    };
    const Case cases[] = {
        // 4006 bytes over 3 frames: slices of 1334, not 1335.
        {"16-bit mono on an 8-bit device", 1, caps(8, 0), highBytes, 2002, 2004, 666},
        // 8012 bytes over 3 frames: slices of 2668, not 2670.
        {"16-bit stereo on an 8-bit mono device", 2, caps(8, 1), eightBitMono, 4004, 4008, 1332},
        {"16-bit stereo on a 16-bit mono device", 2, caps(0, 1), sixteenBitMono, 4004, 4008, 1332},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("dsp.raw"));
        useDevice(c.device);
        FakeProject project(8000, 16, c.channels, {{40, c.first}, {40, 0}, {40, c.second}});
        auto player = openPlayer(project);
        playToEnd(*player, 1);
        auto heard = streamBytes(0, c.first);
        append(heard, silence(16, c.silence));
        append(heard, streamBytes(c.first, c.second));
        EXPECT_EQ(played(), c.convert(heard));
    }
}

TEST_F(PlayAudioTest, ADeviceFasterThanWantedHearsOneSampleFrameRepeatedAfterEach441)
{
    useDevice(caps(0, 0, {44100}));
    // 16-bit stereo at 44000 Hz: 7040 bytes, 1760 sample frames a frame of 40 ms.
    FakeProject project(44000, 16, 2, {{40, 7040}, {40, 7040}, {40, 7040}});
    auto player = openPlayer(project);
    playToEnd(*player, 1);
    ASSERT_FALSE(player->dropsSamples());

    std::vector<uint8_t> expected;
    for (int frame = 0; frame < 3; ++frame) {
        const auto chunk = streamBytes(7040 * frame, 7040);
        // The count restarts with every frame.
        for (size_t k = 0; k < 1760; ++k) {
            if (k > 0 && k % 441 == 0)
                append(expected, slice(chunk, (k - 1) * 4, 4));
            append(expected, slice(chunk, k * 4, 4));
        }
    }
    EXPECT_EQ(played(), expected);
}

TEST_F(PlayAudioTest, ADeviceSlowerThanWantedLosesSampleFrames)
{
    // A forced 20 ms on a 40 ms project of 22050 Hz wants 44100 Hz; the device stays at 22050:
    // adaptInterval 2000 drops sample frame 2 and every second one after it.
    useDevice(caps(0, 0, {22050}));
    FakeProject project(22050, 8, 1, {{40, 882}, {40, 882}, {40, 882}});
    auto player = openPlayer(project);
    playToEnd(*player, 1, 21);
    ASSERT_TRUE(player->dropsSamples());

    std::vector<uint8_t> expected;
    for (int frame = 0; frame < 3; ++frame) {
        const auto chunk = streamBytes(882 * frame, 882);
        for (size_t k = 0; k < chunk.size(); ++k)
            if (k < 2 || k % 2 == 1)
                expected.push_back(chunk[k]);
    }
    EXPECT_EQ(played(), expected);
}

TEST_F(PlayAudioTest, FramesWithoutSoundPlaySlicesOfTheChunkBeforeThem)
{
    // 400 sound bytes over 6 frames: avg 66. Frame 2's chunk of 300 is more than 3 x avg, so it
    // plays 66 bytes and the frames after it play the following slices of 66; the last slice
    // reaches 30 bytes past the chunk, which are silence.
    useDevice();
    const std::vector<FakeFrame> frames = {{40, 100}, {40, 300}, {40, 0}, {40, 0}, {40, 0}, {40, 0}};
    struct Case {
        int start;
        uint64_t from; // first stream byte played
    };
    for (const Case c : {Case {1, 0}, Case {4, 232}}) {
        SCOPED_TRACE(c.start);
        QFile::remove(dir.filePath("dsp.raw"));
        FakeProject project(8000, 8, 1, frames);
        auto player = openPlayer(project);
        playToEnd(*player, c.start);
        auto expected = streamBytes(c.from, 400 - c.from);
        append(expected, silence(8, 30));
        EXPECT_EQ(played(), expected);
    }
}

TEST_F(PlayAudioTest, OnlyRecordsWithSoundAreDecodedSoFramesBetweenThemKeepTheirOwnChunks)
{
    // 300 bytes over 5 frames: avg 60. A chunk followed by a frame without sound is sliced
    // over both: 60 bytes on its own frame, the other 40 (then silence) on the next; the next
    // frame with sound plays its own chunk.
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 0}, {40, 100}, {40, 0}, {40, 100}});
    auto player = openPlayer(project);
    playToEnd(*player, 1);
    std::vector<uint8_t> expected;
    for (uint64_t chunk : {0, 100, 200}) {
        if (chunk != 200) {
            append(expected, streamBytes(chunk, 100));
            append(expected, silence(8, 20));
        } else {
            append(expected, streamBytes(chunk, 100));
        }
    }
    EXPECT_EQ(played(), expected);
}

TEST_F(PlayAudioTest, AChunkOfSeveralFramesReachesTheDeviceOnceAndInOrder)
{
    // Frames of 40 ms at 8000 Hz 8-bit mono hold 320 bytes; the loader hands the sound out in
    // chunks of two or three frames' worth on every second or third frame, or in the chunks a
    // row gives. Whatever the start, the device hears the stream from the start frame's
    // position on, each byte once.
    struct Case {
        const char* what;
        uint32_t bits, channels;
        int every;      // a chunk on frames 1, 1 + every, ...
        int frames;
        int start;
        uint64_t from;  // first stream byte the start frame plays
        std::vector<uint32_t> chunks = {}; // when given, frame by frame instead of `every`
    };
    const Case cases[] = {
        {"every second frame", 8, 1, 2, 8, 1, 0},
        {"every second frame, from a frame without sound", 8, 1, 2, 8, 4, 960},
        {"every third frame", 8, 1, 3, 9, 1, 0},
        {"every third frame, from the middle of a chunk", 8, 1, 3, 9, 3, 640},
        {"every third frame, 16-bit stereo", 16, 2, 3, 6, 1, 0},
        // 23336 bytes over 4 frames: slices of 5832 (5834 cut to whole sample frames). The
        // first chunk is above 3 x 5832 but not above 3 x 5834, so it is not oversized.
        {"a large first chunk, 16-bit stereo", 16, 2, 0, 4, 1, 0, {17500, 2000, 2000, 1836}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("dsp.raw"));
        useDevice();
        const uint32_t frameBytes = 320 * c.bits / 8 * c.channels;
        std::vector<FakeFrame> frames;
        uint64_t total = 0;
        for (int n = 0; n < c.frames; ++n) {
            const uint32_t sound = !c.chunks.empty() ? c.chunks[size_t(n)]
                                   : n % c.every == 0 ? frameBytes * uint32_t(c.every)
                                                      : 0;
            frames.push_back({40, sound});
            total += sound;
        }
        FakeProject project(8000, c.bits, c.channels, frames);
        auto player = openPlayer(project);
        playToEnd(*player, c.start);
        EXPECT_EQ(played(), streamBytes(c.from, total - c.from));
    }
}

TEST_F(PlayAudioTest, APlayFromAFrameWithoutSoundAndNoSoundBeforeItStartsWithSilence)
{
    // No frame before the start frame has sound, so there is no chunk to slice: the loader is
    // not asked for frame 1 (which would hand out whatever it likes) and frame 2 is silent.
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 0}, {40, 0}, {40, 99}});
    auto player = openPlayer(project);
    fakeaudio::setResult(project.frame(1), 99);
    playToEnd(*player, 2);
    auto expected = silence(8, 33);
    append(expected, fakeaudio::chunkOf(project.frame(3)));
    EXPECT_EQ(played(), expected);
}

TEST_F(PlayAudioTest, AnOversizedChunkPlaysOnlyTheAverage)
{
    // 1300 bytes over 4 frames: avg 325; frame 2's 1000 bytes exceed 3 x 325.
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 1000}, {40, 100}, {40, 100}});
    auto player = openPlayer(project);
    playToEnd(*player, 1);
    auto expected = streamBytes(0, 100 + 325);
    append(expected, streamBytes(1100, 200));
    EXPECT_EQ(played(), expected);
}

TEST_F(PlayAudioTest, BytesDecodedBeyondAFramesSoundAreHeldForTheNextFrames)
{
    // Chunks hold at most 100 bytes; the loader hands out 100 for a record of 60, so 40 bytes
    // wait while the next chunk is decoded behind them (140 bytes at once).
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 60}, {40, 100}, {40, 100}, {40, 40}});
    project.data()->maxAudioChunk = 100;
    auto player = openPlayer(project);
    fakeaudio::setResult(project.frame(1), 100);
    fakeaudio::setResult(project.frame(4), 0);
    playToEnd(*player, 1);
    EXPECT_EQ(played(), streamBytes(0, 300));
}

TEST_F(PlayAudioTest, LoaderAnswersBeyondTheChunkBufferAreClampedInTheChild)
{
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 100}, {40, 100}});
    auto player = openPlayer(project);
    fakeaudio::setResult(project.frame(1), -1);
    fakeaudio::setResult(project.frame(2), 5000);
    playToEnd(*player, 1);
    auto expected = silence(8, 100);
    append(expected, fakeaudio::chunkOf(project.frame(2)));
    append(expected, fakeaudio::chunkOf(project.frame(3)));
    EXPECT_EQ(played(), expected);
}

TEST_F(PlayAudioTest, AChunkShorterThanItsRecordIsMadeUpWithSilence)
{
    // Every frame still plays as many bytes as its record announces, so the sound keeps pace
    // with the pictures; nothing left over from an earlier chunk is played again.
    for (uint32_t bits : {8u, 16u}) {
        SCOPED_TRACE(bits);
        QFile::remove(dir.filePath("dsp.raw"));
        useDevice();
        FakeProject project(8000, bits, 1, {{40, 100}, {40, 100}, {40, 100}});
        auto player = openPlayer(project);
        fakeaudio::setResult(project.frame(2), 60);
        playToEnd(*player, 1);
        auto expected = streamBytes(0, 160);
        append(expected, silence(bits, 40));
        append(expected, streamBytes(160, 100));
        EXPECT_EQ(played(), expected);
    }
}

TEST_F(PlayAudioTest, AProjectFileThatIsNoRegularFileIsNotWaitedForAndGivesNoSound)
{
    // Replaced by a named pipe nobody writes to, the project file is not opened, as one that
    // has gone: the loader gets no descriptor to read from and every frame is silence.
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 100}, {40, 100}});
    UnwrittenFifo pipe(dir.filePath("project.pipe").toStdString());
    ASSERT_TRUE(pipe.made());
    for (const std::string& path : {dir.filePath("gone").toStdString(), pipe.path()}) {
        SCOPED_TRACE(path);
        QFile::remove(dir.filePath("dsp.raw"));
        EXPECT_TRUE(pipe.runsWithoutWaiting([&] {
            ZTPlayAudio player(project.data(), nullptr, path.c_str(), readingDecodeAudio);
            ASSERT_EQ(player.openAudio(), 0);
            playToEnd(player, 1);
        })) << "the player waited on the pipe";
        EXPECT_EQ(played(), silence(8, 300));
    }
}

// --- The child's life -------------------------------------------------------------------------

TEST_F(PlayAudioTest, StoppingDuringAPlayKillsAndReapsTheChildAndResetsTheDevice)
{
    CaptureSoundDevice::Capabilities paced;
    paced.pace = true;
    useDevice(paced);
    // 8-bit mono at 8000 Hz, 100 frames of 40 ms: 4 s of sound played in real time.
    LoggedProcess processes(device->logPath());
    ScopedService<zt::platform::Process> useLogged(processes);
    std::vector<FakeFrame> frames(100, FakeFrame {40, 320});
    FakeProject project(8000, 8, 1, frames);
    auto player = openPlayer(project);
    player->startFilling(1);
    player->setSpeed(2);
    player->startAudio();
    const pid_t child = player->childProcess();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(player->isChildRunning());

    // Wait until the child is playing.
    for (int i = 0; i < 1000 && played().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(played().empty());
    EXPECT_EQ(kill(child, 0), 0);

    player->stopAudio();
    EXPECT_FALSE(player->isChildRunning());
    EXPECT_TRUE(WIFSIGNALED(player->lastStatus()));
    EXPECT_EQ(WTERMSIG(player->lastStatus()), SIGKILL);
    errno = 0;
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD); // reaped: no zombie left
    EXPECT_LT(played().size(), 32000u);

    // Killed first, so the device is reset with nobody writing to it, then reaped by its id.
    const auto lines = log();
    ASSERT_GE(lines.size(), 3u);
    const std::vector<LogLine> stop(lines.end() - 3, lines.end());
    EXPECT_EQ(stop[0].what + " " + stop[0].arg, "KILL " + std::to_string(SIGKILL));
    EXPECT_EQ(stop[1].what, "SNDCTL_DSP_RESET");
    EXPECT_EQ(stop[2].what + " " + stop[2].arg, "WAIT " + std::to_string(child));
    for (const LogLine& l : stop)
        EXPECT_EQ(l.pid, getpid());
    for (const LogLine& l : log("SNDCTL_DSP_SYNC"))
        EXPECT_NE(l.pid, child);

    // A second stop has nothing left to do.
    player->stopAudio();
    EXPECT_EQ(log("SNDCTL_DSP_RESET").size(), 1u);
}

TEST_F(PlayAudioTest, APlayerGoingAwayDuringAPlayLeavesNoChild)
{
    CaptureSoundDevice::Capabilities paced;
    paced.pace = true;
    useDevice(paced);
    std::vector<FakeFrame> frames(100, FakeFrame {40, 320});
    FakeProject project(8000, 8, 1, frames);
    auto player = openPlayer(project);
    player->startFilling(1);
    player->setSpeed(2);
    player->startAudio();
    ASSERT_TRUE(player->isChildRunning());
    player.reset();
    EXPECT_TRUE(noChildProcessLeft());
    EXPECT_EQ(log("CLOSE").size(), 1u);
}

TEST_F(PlayAudioTest, TheChildEndsWithoutRunningTheProgramsExitHandlers)
{
    g_testPid = getpid();
    const std::string marker = dir.filePath("exit-handler-ran").toStdString();
    std::snprintf(g_exitMarker, sizeof g_exitMarker, "%s", marker.c_str());
    static const int registered = std::atexit(markExit);
    ASSERT_EQ(registered, 0);

    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 100}});
    auto player = openPlayer(project);
    playToEnd(*player, 1);
    EXPECT_EQ(played().size(), 200u);
    struct stat st {};
    EXPECT_NE(stat(marker.c_str(), &st), 0);
    g_exitMarker[0] = '\0';
}

TEST_F(PlayAudioTest, AFailedForkLeavesThePlaySilentWithoutAMessage)
{
    std::vector<QString> warnings;
    zt::platform::setWarningHandler([&](const QString& caption, const QString&) { warnings.push_back(caption); });
    zt::platform::FailingForkProcess failing;
    ScopedService<zt::platform::Process> useFailing(failing);
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 100}});
    auto player = openPlayer(project);
    player->startFilling(1);
    player->setSpeed(2);
    player->startAudio();
    EXPECT_FALSE(player->isChildRunning());
    EXPECT_EQ(player->childProcess(), -1);
    player->stopAudio();
    EXPECT_TRUE(log("SNDCTL_DSP_RESET").empty());
    EXPECT_TRUE(log("WRITE").empty());
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(warnings.empty());
    zt::platform::setWarningHandler({});
}

TEST_F(PlayAudioTest, StoppingReapsTheSoundChildAndNoOtherChild)
{
    // Another child of the program (say, the help browser) that has already ended.
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        _exit(7);
    siginfo_t info {};
    ASSERT_EQ(waitid(P_PID, id_t(other), &info, WEXITED | WNOWAIT), 0);

    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 100}});
    auto player = openPlayer(project);
    playToEnd(*player, 1);
    EXPECT_EQ(player->childProcess(), childPid);
    EXPECT_EQ(played().size(), 200u);

    int status = 0;
    EXPECT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(PlayAudioTest, PlayersCloseEveryDescriptorTheyOpen)
{
    useDevice();
    FakeProject project(8000, 8, 1, {{40, 100}, {40, 100}});
    const int before = openDescriptors();
    {
        auto player = openPlayer(project);
        playToEnd(*player, 1);
    }
    {
        ZTPlayAudio unopened(project.data(), nullptr, project.path(), fakeDecodeAudio);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PlayAudioTest, AProjectWithoutFramesPlaysNothingAndEndsCleanly)
{
    useDevice();
    FakeProject project(8000, 8, 1, {});
    auto player = openPlayer(project);
    playToEnd(*player, 1);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(fakeaudio::calls(), 0);
}
