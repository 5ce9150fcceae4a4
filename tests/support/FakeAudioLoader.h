// A loader's decodeAudio whose bytes tell where in the sound stream they belong: the byte at
// stream offset p has the value p mod 251. The stream offset of a record's chunk is the sum of
// the chunk lengths of the records before it in the chain; a chunk is as long as the record's
// audioSize unless a test makes the loader answer something else.
#pragma once

#include <cstdint>
#include <vector>

#include <zoetra/plugin_api.h>

extern "C" int32_t fakeDecodeAudio(int32_t fd, FrameData* frame, uint8_t* buffer);

namespace zt::test::fakeaudio {

// Serves this project from now on and forgets earlier calls and answers.
void attach(ProjectData* pd);
// The record's decodeAudio returns `result` (also -1, or more than maxAudioChunk); it writes
// min(result, maxAudioChunk) bytes, never more than the buffer it is promised.
void setResult(const FrameData* record, int32_t result);

inline uint8_t byteAt(uint64_t offset) { return uint8_t(offset % 251); }
// Stream offset of a record's chunk.
uint64_t offsetOf(const FrameData* record);
// The bytes a record's chunk holds as its caller takes them (result clamped to 0..maxAudioChunk).
std::vector<uint8_t> chunkOf(const FrameData* record);
// The sound of frames 1..frameCount as a reader that trusts nothing but the clamped results
// sees it: the chunks of the records with sound, in order.
std::vector<uint8_t> stream();

// Calls in this process (a forked child's calls stay in the child).
int calls();
const FrameData* call(int i);
int32_t lastFd();

} // namespace zt::test::fakeaudio
