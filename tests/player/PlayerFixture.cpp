/*
 * Builds in-memory picture projects on top of FakeProject and serves them through a fake frame
 * loader whose decoder paints each frame in a colour made from its number. One function-local
 * LoaderState holds the attached project, the display given at init, the fake clock, per-frame
 * costs, the test's decode hook and the list of decoded frame numbers. attach resets all of it, so
 * it must come before the player's first init or decode. fakeDecodeFrame finds the frame's
 * position in the project's frame list, records it, paints the display buffer, advances the clock
 * by that frame's cost and then runs the hook.
 */
#include "PlayerFixture.h"

#include <cstring>

namespace zt::test {

namespace {
struct LoaderState {
    ProjectData* pd = nullptr;
    DisplayData* dd = nullptr;
    zt::platform::FakeClock* clock = nullptr;
    std::map<int, uint32_t> cost;
    std::function<void(int)> action;
    std::vector<int> decoded;
    // inits counts init calls that come with a project; releases counts those with a null project.
    int inits = 0;
    int releases = 0;
};
LoaderState& state()
{
    // A function-local static is built on first use and shared by every test in the process, so
    // only attach clears what an earlier test left behind.
    static LoaderState s;
    return s;
}

// Gets the 1-based position of record by walking the attached project's linked list from
// pd->frames; the third record gives 3. Returns 0 when no project is attached or the record is not
// in the list.
int numberOf(const FrameData* record)
{
    int n = 1;
    for (const FrameData* r = state().pd ? state().pd->frames : nullptr; r; r = r->next, ++n)
        if (r == record)
            return n;
    return 0;
}
} // namespace

PictureProject::PictureProject(uint32_t format, int width, int height, const std::vector<PictureFrame>& frames,
    int loopFrames, bool withSound, int32_t firstCodecId)
    : sound(8000, 8, 1,
          [&] {
              // Gives FakeProject one sound frame per picture frame, with the same timecode and
              // audio size, so both share a single frame list.
              std::vector<FakeFrame> f;
              for (const PictureFrame& p : frames)
                  f.push_back({p.timecode, p.audioSize});
              return f;
          }(),
          loopFrames, 0)
{
    ProjectData* pd = sound.data();
    pd->colorSpace = format;
    pd->width = uint16_t(width);
    pd->height = uint16_t(height);
    // LUT8 gives 8 bits, R555 16, YUV9 9, and every other format, BGR3 included, 24.
    pd->bitsPerPixel = format == FOURCC_LUT8 ? 8 : format == FOURCC_R555 ? 16 : format == FOURCC_YUV9 ? 9 : 24;
    pd->hasAudio = withSound ? 1 : 0;
    // Without sound no audio chunk is announced, even when frames carry audio sizes.
    if (!withSound)
        pd->maxAudioChunk = 0;
    // The entry with a null name ends the table. The array is a member, so pd->codecs is valid
    // only while this PictureProject lives.
    codecs[0] = {"fake", firstCodecId};
    codecs[1] = {nullptr, 0};
    pd->codecs = codecs;
    // Entry i is (i, 255 - i, i / 2), the colour frameColour gives for LUT8; entry 4 is (4, 251,
    // 2).
    for (int i = 0; i < 256; ++i)
        pd->palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    // Frame numbers are 1-based, hence i + 1.
    for (size_t i = 0; i < frames.size(); ++i) {
        sound.frame(int(i) + 1)->flags = frames[i].flags;
        sound.frame(int(i) + 1)->paletteChanged = frames[i].paletteChanged;
    }
    // The loop frames follow the listed frames and are all made key frames.
    for (int i = 0; i < loopFrames; ++i)
        sound.frame(int(frames.size()) + i + 1)->flags = KEY_FRAME;
}

std::vector<PictureFrame> PictureProject::frames(int n, uint32_t timecode)
{
    std::vector<PictureFrame> f(static_cast<size_t>(n));
    for (auto& frame : f)
        frame.timecode = timecode;
    return f;
}

QRgb frameColour(uint32_t format, int n)
{
    switch (format) {
    case FOURCC_BGR3:
        // fakeDecodeFrame writes bytes 10 + n, 20 + n, 30 + n, read as blue, green, red; frame 3
        // shows as rgb(33, 23, 13).
        return qRgb(30 + n, 20 + n, 10 + n);
    case FOURCC_LUT8:
        return qRgb(n, 255 - n, n / 2); // palette entry n
    case FOURCC_R555:
        return qRgb((n & 31) << 3, 0x80, 0x08); // red n, green 16, blue 1 in five bits each
    default:
        return 0;
    }
}

namespace fakeframes {
void attach(ProjectData* pd, zt::platform::FakeClock* clock)
{
    // Clears costs, hook, counters and the decoded list before serving pd.
    state() = LoaderState {};
    state().pd = pd;
    state().clock = clock;
}
void setCost(int frame, uint32_t ms)
{
    // A later cost for the same frame replaces the earlier one.
    state().cost[frame] = ms;
}
void onDecode(std::function<void(int)> action)
{
    state().action = std::move(action);
}
std::vector<int> decoded()
{
    // Returns a copy, so a test can keep it while more frames decode.
    return state().decoded;
}
int initCalls()
{
    return state().inits;
}
int releaseCalls()
{
    return state().releases;
}
} // namespace fakeframes

} // namespace zt::test

using namespace zt::test;

extern "C" void fakeInitDecodeFrame(int32_t, ProjectData* pd, DisplayData* dd)
{
    // A null project is the release call: it is only counted, and the kept display stays as it
    // was.
    if (!pd) {
        ++state().releases;
        return;
    }
    ++state().inits;
    // Kept so later decodes know which buffer to paint.
    state().dd = dd;
}

extern "C" void fakeDecodeFrame(FrameData* frame)
{
    LoaderState& s = state();
    const int n = numberOf(frame);
    s.decoded.push_back(n);
    // Painting needs both a display with a pixel buffer and an attached project; otherwise the
    // frame number is only recorded.
    if (s.dd && s.dd->pixels && s.pd) {
        for (uint32_t y = 0; y < s.pd->height; ++y) {
            // Rows start bytesPerLine apart, which may exceed the width times the pixel size.
            uint8_t* row = s.dd->pixels + size_t(y) * s.dd->bytesPerLine;
            for (uint32_t x = 0; x < s.pd->width; ++x) {
                switch (s.pd->colorSpace) {
                case FOURCC_BGR3:
                    row[3 * x] = uint8_t(10 + n);
                    row[3 * x + 1] = uint8_t(20 + n);
                    row[3 * x + 2] = uint8_t(30 + n);
                    break;
                case FOURCC_LUT8:
                    row[x] = uint8_t(n);
                    break;
                case FOURCC_R555: {
                    // For n = 3: 3 << 10 is 0x0C00, 16 << 5 is 0x0200, plus 1 gives 0x0E01, copied
                    // in host byte order.
                    const uint16_t w = uint16_t((n & 31) << 10 | 16 << 5 | 1);
                    std::memcpy(row + 2 * x, &w, 2);
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    // The cost is spent after the picture is written, so the player sees the decode take that
    // long; frames without a cost take no time.
    if (s.clock && s.cost.count(n))
        s.clock->advance(s.cost[n]);
    // The hook runs last, so a test's action sees the frame already painted and its time already
    // spent.
    if (s.action)
        s.action(n);
}
