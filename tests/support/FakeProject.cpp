/*
 * Builds an in-memory ProjectData whose FrameData chain lives in `records`, and a temporary file
 * standing in for the project on disk. Given frames come first, then loopFrames loop records with
 * the first frame's timecode, linked in that order. maxAudioChunk is the largest given audioSize,
 * at least 1. The destructor removes the file.
 */
#include "FakeProject.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace zt::test {

FakeProject::FakeProject(uint32_t rate, uint32_t bits, uint32_t channels, const std::vector<FakeFrame>& frames,
    int loopFrames, uint32_t loopAudioSize)
    : pd(std::make_unique<ProjectData>())
{
    pd->kind = KIND_ANIMATION;
    pd->flags = GLOBAL_TIMECODE;
    pd->samplesPerSecond = rate;
    pd->bitsPerSample = bits;
    pd->channels = channels;
    pd->hasAudio = 1;
    pd->frameCount = uint32_t(frames.size());
    pd->loopFrames = loopFrames;
    // With no frames this is 0, and loop records copy it.
    pd->globalTimecode = frames.empty() ? 0 : frames.front().timecode;
    // Starting at 1 keeps maxAudioChunk above zero when every frame is silent; loopAudioSize is
    // never counted.
    uint32_t largest = 1;
    for (const FakeFrame& f : frames) {
        auto record = std::make_unique<FrameData>();
        record->timecode = f.timecode;
        record->audioSize = f.audioSize;
        largest = std::max(largest, f.audioSize);
        records.push_back(std::move(record));
    }
    for (int i = 0; i < loopFrames; ++i) {
        auto record = std::make_unique<FrameData>();
        record->timecode = pd->globalTimecode;
        record->audioSize = loopAudioSize;
        records.push_back(std::move(record));
    }
    for (size_t i = 0; i + 1 < records.size(); ++i)
        records[i]->next = records[i + 1].get();
    pd->frames = records.empty() ? nullptr : records.front().get();
    pd->maxAudioChunk = largest;

    // mkstemp rewrites the X's in place, so name holds the real path afterwards.
    char name[] = "/tmp/zoetra-fakeproject-XXXXXX";
    const int fd = mkstemp(name);
    if (fd == -1)
        throw std::runtime_error("cannot make a project file");
    const char bytes[] = "fake project";
    // sizeof includes the terminating NUL, so 13 bytes are written.
    if (write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes)) {
        close(fd);
        throw std::runtime_error("cannot write a project file");
    }
    close(fd);
    file = name;
}

FakeProject::~FakeProject()
{
    unlink(file.c_str());
}

} // namespace zt::test
