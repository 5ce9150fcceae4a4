// The frame decoder's calls into a loader, recorded by fake decode functions over a
// synthetic record chain.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConvertTestSupport.h"
#include "ZTCSpaceConverter.h"
#include "ZTDecoder.h"

namespace {

// Space-separated log of every init, release and decode call; all tests share it, so each clears
// it before the requests it checks.
std::string calls;
// The picture given by the latest init; the parameterised test also points it at the decoder's own
// buffer, so decodes without an init still have somewhere to write.
DisplayData* loaderBuffer = nullptr;

// Puts one space between entries and none before the first, so logs compare against strings such
// as "init(7) 3 4 release".
void appendCall(const std::string& call)
{
    if (!calls.empty())
        calls += ' ';
    calls += call;
}

// The call with fd 0 and both pointers null is logged as "release"; any other call is logged as
// "init(fd)" and keeps the picture for the decodes that follow.
void fakeInitDecodeFrame(int32_t fd, ProjectData* pd, DisplayData* picture)
{
    if (!pd && !picture && fd == 0) {
        appendCall("release");
        return;
    }
    loaderBuffer = picture;
    appendCall("init(" + std::to_string(fd) + ")");
}

// Writes the frame number into the first pixel so that conversions can be followed.
void fakeDecodeFrame(FrameData* frame)
{
    appendCall(std::to_string(frame->loaderData));
    if (loaderBuffer && loaderBuffer->pixels)
        loaderBuffer->pixels[0] = uint8_t(frame->loaderData);
}

// Owns a synthetic frame list: the next pointers point into records, so the vector must keep its
// size once built.
struct Chain {
    std::vector<FrameData> records;
    ProjectData pd;

    // Frame numbers and keys are 1-based: Chain(3, {1}, 0) gives records with loaderData 1, 2, 3,
    // only the first a key frame, and a null next after the last.
    Chain(uint32_t count, std::set<uint32_t> keys, uint32_t flags)
        : records(count)
        , pd(convert_test::project(FOURCC_LUT8, 8, 2))
    {
        for (uint32_t i = 0; i < count; ++i) {
            records[i] = FrameData{};
            records[i].loaderData = i + 1;
            records[i].flags = keys.count(i + 1) ? KEY_FRAME : 0;
            records[i].next = i + 1 < count ? &records[i + 1] : nullptr;
        }
        // With no frames the list head is null and frameCount is 0, which is the case EmptyChain
        // asks for.
        pd.frames = count ? &records[0] : nullptr;
        pd.frameCount = count;
        pd.flags = flags;
    }
};

struct Request {
    uint32_t frame;
    bool init;
    bool releaseFirst; // the playback loop released the loader's decoder before this request
    const char* expected;
};

struct DecodeCase {
    const char* name;
    uint32_t flags;
    uint32_t frames;
    std::set<uint32_t> keys;
    std::vector<Request> requests;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecoderCalls : public ::testing::TestWithParam<DecodeCase> {};

// One decoder serves every request of a case, so each expected log depends on the position that
// earlier requests left; fd 7 makes inits log "init(7)".
TEST_P(DecoderCalls, DecodesTheFramesTheKeyFrameRulesAskFor)
{
    const DecodeCase& c = GetParam();
    Chain chain(c.frames, c.keys, c.flags);
    ZTDecoder decoder(&chain.pd, 7, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
    loaderBuffer = &decoder.displayData;
    for (const Request& r : c.requests) {
        calls.clear();
        // Stands in for the playback loop's release by setting the flag directly, without calling
        // the loader.
        if (r.releaseFirst)
            decoder.decoderReleased = true;
        decoder.displayFrame(r.frame, r.init, nullptr);
        EXPECT_EQ(calls, r.expected) << "request for frame " << r.frame;
    }
}

const uint32_t delta = DELTA_FRAMES;
const uint32_t deltaReset = DELTA_FRAMES | RESET_DECODER;

// In KeyFramesOneAndTen, frame 3 is decoded from key frame 1 as "1 2 3", frame 12 from key frame
// 10, a repeat of 12 decodes nothing, 13 follows on alone, and going back to 5 starts again at key
// frame 1.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecoderCalls,
    ::testing::Values(
        DecodeCase{"IndependentFramesDecodeEveryRequest", 0, 8, {}, {{5, false, false, "5"}, {5, false, false, "5"}, {2, false, false, "2"}}},
        DecodeCase{"KeyFramesOneAndTen", delta, 20, {1, 10},
                   {{3, false, false, "1 2 3"},
                    {12, false, false, "10 11 12"},
                    {12, false, false, ""},
                    {13, false, false, "13"},
                    {5, false, false, "1 2 3 4 5"}}},
        DecodeCase{"CurrentFrameIsTheLastKeyFrame", delta, 10, {1, 4}, {{4, false, false, "4"}, {7, false, false, "4 5 6 7"}}},
        DecodeCase{"NoKeyFrameContinuesFromTheCurrentFrame", delta, 8, {}, {{4, false, false, "1 2 3 4"}, {6, false, false, "5 6"}}},
        DecodeCase{"NoKeyFrameWithResetRestarts", deltaReset, 8, {}, {{4, false, false, "1 2 3 4"}, {6, false, false, "1 2 3 4 5 6"}}},
        DecodeCase{"PauseFrameShowsThePictureBefore", delta, 4, {1, 2, 4}, {{3, false, false, "2 3"}}},
        DecodeCase{"InitWithResetReleasesAfterEveryCall", deltaReset, 6, {1, 3},
                   {{4, true, false, "init(7) 3 4 release"}, {5, true, false, "init(7) 3 4 5 release"}}},
        DecodeCase{"InitWithoutResetKeepsTheDecoder", delta, 6, {1, 3},
                   {{4, true, false, "init(7) 3 4"}, {5, false, false, "5"}}},
        DecodeCase{"ReleasedDecoderDecodesTheSameFrameAgain", delta, 6, {1},
                   {{3, false, false, "1 2 3"}, {3, false, true, "1 2 3"}, {3, false, false, ""}}},
        DecodeCase{"PastTheEndOfTheChainDecodesNothing", delta, 5, {1},
                   {{6, false, false, ""}, {0, false, false, ""}, {2, false, false, "1 2"}, {9, false, false, ""}}},
        DecodeCase{"PastTheEndWithoutDeltaFrames", 0, 3, {}, {{4, true, false, "init(7)"}, {3, false, false, "3"}}},
        DecodeCase{"EmptyChain", delta, 0, {}, {{1, true, false, "init(7)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Five records with frameCount 3 and loopFrames 2: frame 5 lies among the loop records, and
// without DELTA_FRAMES only its own record is decoded and held.
TEST(Decoder, LoopFrameRecordsCountOnFromTheLastFrame)
{
    Chain chain(5, {1}, 0);
    chain.pd.frameCount = 3;
    chain.pd.loopFrames = 2;
    ZTDecoder decoder(&chain.pd, 3, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
    calls.clear();
    decoder.displayFrame(5, false, nullptr);
    EXPECT_EQ(calls, "5");
    EXPECT_EQ(decoder.currentFrame, 5u);
    EXPECT_EQ(decoder.currentFrameData, &chain.records[4]);
}

// Playing in order must go on from the record held, not walk from frame 1 for every frame.
// After each request the link into the frame just shown is cut, so frame 1 no longer leads
// anywhere near the next frame: only a decoder that goes on from the record it holds still
// finds it. The jump case checks the key-frame search the same way.
TEST(Decoder, InOrderRequestsGoOnFromTheRecordHeld)
{
    // Runs without and then with DELTA_FRAMES; the expected logs differ only in key frame 6, which
    // is decoded before 7 when the frames are deltas.
    for (const uint32_t flags : {0u, uint32_t(DELTA_FRAMES)}) {
        SCOPED_TRACE(flags);
        Chain chain(8, {1, 6}, flags);
        ZTDecoder decoder(&chain.pd, 7, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
        calls.clear();
        decoder.displayFrame(1, true, nullptr);
        decoder.displayFrame(2, false, nullptr);
        for (uint32_t n = 3; n <= 4; ++n) {
            // For n = 3 this cuts frame 1's link and for n = 4 frame 2's, each time the link that
            // a walk from the head would need.
            chain.records[n - 3].next = nullptr;
            decoder.displayFrame(n, false, nullptr);
        }
        // A jump past a key frame: 6 is found from frame 4 on.
        chain.records[2].next = nullptr;
        decoder.displayFrame(7, false, nullptr);
        // Cuts frame 6's link to 7, so frame 8 can be reached only from 7, the record held.
        chain.records[5].next = nullptr;
        decoder.displayFrame(8, false, nullptr);
        // Without DELTA_FRAMES only the frames asked for are decoded, so 6 is missing from that
        // log.
        EXPECT_EQ(calls, flags ? "init(7) 1 2 3 4 6 7 8" : "init(7) 1 2 3 4 7 8");
        EXPECT_EQ(decoder.currentFrameData, &chain.records[7]);
    }
}

// After frame 3 the list is relinked as 1, 2, 4, 3, 5 and the position is forgotten; frame 4 is
// then the fourth record along the list, whose loaderData is 3, so the log reads "3".
TEST(Decoder, ForgottenPositionFindsFramesAlongTheRelinkedChain)
{
    // Records 3 and 4 change places, as a sort of the frames would leave them.
    Chain chain(5, {}, 0);
    ZTDecoder decoder(&chain.pd, 7, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
    decoder.displayFrame(3, false, nullptr);
    chain.records[1].next = &chain.records[3];
    chain.records[3].next = &chain.records[2];
    chain.records[2].next = &chain.records[4];
    decoder.forgetPosition();
    EXPECT_EQ(decoder.currentFrame, 0u);
    EXPECT_EQ(decoder.currentFrameData, nullptr);
    calls.clear();
    decoder.displayFrame(4, false, nullptr);
    EXPECT_EQ(calls, "3");
    EXPECT_EQ(decoder.currentFrame, 4u);
}

// The decoder allocates its own 8-wide buffer at construction and, with no target format, has no
// converter; the fake writes frame 2 into its first pixel.
TEST(Decoder, InitHandsTheLoaderTheDecodersOwnBuffer)
{
    Chain chain(2, {1}, 0);
    ZTDecoder decoder(&chain.pd, 9, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
    ASSERT_NE(decoder.displayData.pixels, nullptr);
    EXPECT_EQ(decoder.displayData.width, 8u);
    EXPECT_EQ(decoder.converter, nullptr);
    loaderBuffer = nullptr;
    decoder.displayFrame(2, true, nullptr);
    EXPECT_EQ(loaderBuffer, &decoder.displayData);
    EXPECT_EQ(decoder.displayData.pixels[0], 2);
}

// The project is LUT8, so asking for LUT8 counts as no target format at all.
TEST(Decoder, TargetFormatEqualToTheProjectsOwnNeedsNoConverter)
{
    Chain chain(1, {1}, 0);
    ZTDecoder decoder(&chain.pd, 1, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, FOURCC_LUT8);
    EXPECT_EQ(decoder.targetFormat, 0u);
    EXPECT_EQ(decoder.converter, nullptr);
}

// Palette entry i is (i, 255 - i, i / 2): frame 3 writes index 3 into the converter's source
// picture, which comes out as BGRA bytes 1, 252, 3.
TEST(Decoder, TargetFormatConvertsEveryDecodedFrame)
{
    Chain chain(3, {1}, DELTA_FRAMES);
    for (int i = 0; i < 256; ++i)
        convert_test::setPalette(chain.pd, i, {i, 255 - i, i / 2});
    ZTDecoder decoder(&chain.pd, 1, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, FOURCC_BGRA);
    ASSERT_NE(decoder.converter, nullptr);
    // The decoder's display buffer is the converter's destination, while the loader is handed the
    // converter's source picture instead.
    EXPECT_EQ(decoder.displayData.pixels, decoder.converter->destPicture.pixels);
    EXPECT_EQ(decoder.targetData.colorSpace, FOURCC_BGRA);
    EXPECT_EQ(decoder.targetData.width, 8);
    calls.clear();
    decoder.displayFrame(3, true, nullptr);
    EXPECT_EQ(calls, "init(1) 1 2 3");
    EXPECT_EQ(loaderBuffer, &decoder.converter->sourcePicture);
    const uint8_t* out = decoder.displayData.pixels;
    EXPECT_EQ(out[0], 3 / 2); // blue
    EXPECT_EQ(out[1], 252);   // green
    EXPECT_EQ(out[2], 3);     // red
}

// With a target format the converter does not accept, no buffer is made and a request does not
// reach the loader, not even for init.
TEST(Decoder, RefusedTargetFormatDecodesNothing)
{
    Chain chain(2, {1}, 0);
    ZTDecoder decoder(&chain.pd, 1, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, FOURCC_R555);
    EXPECT_EQ(decoder.displayData.pixels, nullptr);
    calls.clear();
    decoder.displayFrame(1, true, nullptr);
    EXPECT_EQ(calls, "");
}

// At four bytes a pixel this picture needs about 17 GB; with no buffer, the request never calls
// the loader, not even for init.
TEST(Decoder, PictureTooLargeForMemoryNeverReachesTheLoader)
{
    Chain chain(2, {1}, RESET_DECODER);
    chain.pd.colorSpace = FOURCC_BGRA;
    chain.pd.width = 65535;
    chain.pd.height = 65535;
    ZTDecoder decoder(&chain.pd, 1, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
    EXPECT_EQ(decoder.displayData.pixels, nullptr);
    calls.clear();
    decoder.displayFrame(1, true, nullptr);
    EXPECT_EQ(calls, "");
}

// The caller's 8 x 2 block with 8-byte rows replaces the decoder's buffer; after the decoder is
// gone the block still holds frame 2's mark.
TEST(Decoder, GivenBufferTakesTheDecodesAndIsNotFreed)
{
    Chain chain(2, {1}, 0);
    std::vector<uint8_t> mine(64, 0);
    DisplayData given{mine.data(), 8, 2, 8};
    {
        ZTDecoder decoder(&chain.pd, 1, fakeInitDecodeFrame, fakeDecodeFrame, nullptr, 0);
        decoder.displayFrame(2, true, &given);
        EXPECT_EQ(decoder.displayData.pixels, mine.data());
    }
    // The sanitizer build catches a free of the caller's block or a leak of the decoder's.
    EXPECT_EQ(mine[0], 2);
}

} // namespace
