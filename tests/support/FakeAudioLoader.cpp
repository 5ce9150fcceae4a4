/*
 * Fake audio decoder driven by global state. attach points it at a project and clears the call log
 * and the per-record answers, and setResult overrides what one record returns. fakeDecodeAudio
 * logs the frame and fd, then fills the buffer with bytes coded by their position, starting at the
 * record's stream offset. offsetOf, chunkOf and stream rebuild those bytes for comparison. attach
 * must come first, since every lookup dereferences g_project.
 */
#include "FakeAudioLoader.h"

#include <algorithm>
#include <map>

namespace zt::test::fakeaudio {
namespace {

ProjectData* g_project = nullptr;
std::map<const FrameData*, int32_t> g_results;
// Fixed storage: the fake is also called in forked children, which should not allocate.
constexpr int kMaxLoggedCalls = 4096;
const FrameData* g_calls[kMaxLoggedCalls];
int g_callCount = 0;
int32_t g_lastFd = -1;

// Without an override the answer is the record's audioSize, so a silent record answers 0.
int32_t resultOf(const FrameData* record)
{
    const auto it = g_results.find(record);
    return it != g_results.end() ? it->second : int32_t(record->audioSize);
}

// A negative answer takes nothing and a large one is capped; answering 5000 with maxAudioChunk
// 4096 takes 4096 bytes.
uint32_t takenLength(const FrameData* record)
{
    const int32_t r = resultOf(record);
    return r <= 0 ? 0 : std::min<uint32_t>(uint32_t(r), g_project->maxAudioChunk);
}

} // namespace

void attach(ProjectData* pd)
{
    g_project = pd;
    g_results.clear();
    g_callCount = 0;
    g_lastFd = -1;
}

void setResult(const FrameData* record, int32_t result)
{
    g_results[record] = result;
}

uint64_t offsetOf(const FrameData* record)
{
    uint64_t offset = 0;
    // Sums unclamped answers, so an oversized answer moves later chunks by its full value; answers
    // 10, -1, 7 put the third chunk at 10.
    for (const FrameData* f = g_project->frames; f && f != record; f = f->next)
        offset += uint64_t(std::max<int32_t>(resultOf(f), 0));
    return offset;
}

std::vector<uint8_t> chunkOf(const FrameData* record)
{
    std::vector<uint8_t> bytes(takenLength(record));
    const uint64_t offset = offsetOf(record);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = byteAt(offset + i);
    return bytes;
}

std::vector<uint8_t> stream()
{
    std::vector<uint8_t> all;
    const FrameData* f = g_project->frames;
    // Only the first frameCount records count, so loop records chained after them are left out;
    // silent records are skipped even when overridden.
    for (uint32_t n = 1; n <= g_project->frameCount && f; ++n, f = f->next) {
        if (f->audioSize == 0)
            continue;
        const auto chunk = chunkOf(f);
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    return all;
}

int calls()
{
    return g_callCount;
}

const FrameData* call(int i)
{
    // Calls past kMaxLoggedCalls are counted but not stored, so asking for them yields nullptr.
    return i >= 0 && i < std::min(g_callCount, kMaxLoggedCalls) ? g_calls[i] : nullptr;
}

int32_t lastFd()
{
    return g_lastFd;
}

} // namespace zt::test::fakeaudio

extern "C" int32_t fakeDecodeAudio(int32_t fd, FrameData* frame, uint8_t* buffer)
{
    using namespace zt::test::fakeaudio;
    if (g_callCount < kMaxLoggedCalls)
        g_calls[g_callCount] = frame;
    ++g_callCount;
    g_lastFd = fd;
    const int32_t result = resultOf(frame);
    const uint32_t length = takenLength(frame);
    uint64_t offset = 0;
    // Same offset rule as offsetOf.
    for (const FrameData* f = g_project->frames; f && f != frame; f = f->next)
        offset += uint64_t(std::max<int32_t>(resultOf(f), 0));
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = byteAt(offset + i);
    return result;
}
