// A project record and frame chain made in memory, with the sound fields the sound tests need
// and a temporary project file the sound classes can open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zoetra/plugin_api.h>

namespace zt::test {

struct FakeFrame {
    uint32_t timecode;  // ms
    uint32_t audioSize; // 0: no sound
};

class FakeProject {
public:
    // `loopFrames` records follow the last frame; they announce sound (loopAudioSize) so that
    // reading them as part of the stream shows.
    FakeProject(uint32_t rate, uint32_t bits, uint32_t channels, const std::vector<FakeFrame>& frames,
        int loopFrames = 0, uint32_t loopAudioSize = 777);
    ~FakeProject();

    FakeProject(const FakeProject&) = delete;
    FakeProject& operator=(const FakeProject&) = delete;

    ProjectData* data() { return pd.get(); }
    // Record n (1-based), loop records after the frames.
    FrameData* frame(int n) { return records.at(size_t(n - 1)).get(); }
    const char* path() const { return file.c_str(); }

private:
    std::unique_ptr<ProjectData> pd;
    std::vector<std::unique_ptr<FrameData>> records;
    std::string file;
};

} // namespace zt::test
