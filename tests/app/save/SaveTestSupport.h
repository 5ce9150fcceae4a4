// Pieces of the save tests: an in-process loader whose pictures name their frame, the logging
// test saver loaded through the plug-in host, and a view that records what a run shows.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <zoetra/plugin_api.h>

#include "FakeProject.h"
#include "PluginEntries.h"
#include "QLibrary.h"
#include "dialogs/MessageBoxes.h"
#include "save/SaveLoop.h"

namespace savetest {

// The loader of the in-memory projects: frame records carry their frame's number in
// fileOffset, and decodeFrame fills every byte of the picture with it. A stream record ends
// the stream after `streamLength` decodes.
namespace loader {
void initDecodeFrame(int32_t fd, ProjectData* pd, DisplayData* picture);
void decodeFrame(FrameData* frame);
void reset(int streamLength = 0);
// "init", "release" and "decode n" in call order.
std::vector<std::string>& calls();
// The frame numbers decoded, in order.
std::vector<int> decoded();
} // namespace loader

class RecordingView : public zt::SaveView {
public:
    void showStatus(const QString& text) override { statuses << text; }
    void showTime(uint32_t ms) override { times.push_back(ms); }
    void clearTime() override { times.push_back(0); }
    void startProgress(int total) override { progressTotals.push_back(total); }
    void showProgress(int value) override { progress.push_back(value); }
    void processEvents() override
    {
        if (onEvents)
            onEvents();
    }

    QStringList statuses;
    std::vector<uint32_t> times;
    std::vector<int> progressTotals;
    std::vector<int> progress;
    std::function<void()> onEvents;
};

// The encode lines of a saver's log ("encode ..."), the rest dropped.
inline std::vector<std::string> encodes(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (l.rfind("encode", 0) == 0)
            out.push_back(l);
    return out;
}

// A saver library loaded as the program's host loads it, with its entries resolved.
struct SaverLibrary {
    explicit SaverLibrary(const QString& path);
    std::unique_ptr<zt::QLibrary> library;
    zt::SaveModule module;
};

// The logging saver of the test tree, with its test-only functions.
class LogSaver : public SaverLibrary {
public:
    explicit LogSaver(const char* fileName = "libsvrlog.so");
    // The copy at `path` (a module directory's), as the program's host loads it.
    explicit LogSaver(const QString& path);

    void script(const std::string& text);
    // The log, one call per line.
    std::vector<std::string> log() const;
    std::vector<uint8_t> sound() const;
    const PaletteEntry* palette() const;
    void hook(void (*fn)(int32_t));
};

// A project of `timecodes.size()` frames, 8 x 4 BGR3 pictures, frames numbered from 1;
// sound fields from FakeProject (turned off unless asked for).
struct TestProject {
    explicit TestProject(const std::vector<uint32_t>& timecodes, bool withSound = false, uint32_t soundPerFrame = 0);

    zt::SaveSource source();
    zt::FrameRowList rows(const std::vector<bool>& selected = {}) const;
    ProjectData* data() { return fake->data(); }

    std::unique_ptr<zt::test::FakeProject> fake;
    ProjectExtension extension{};
    std::vector<uint32_t> times;
};

// Records every message box and answers Ok.
struct RecordedBoxes {
    RecordedBoxes();
    std::vector<zt::MessageRequest> boxes;
    zt::ScopedMessageHandler handler;
};

std::vector<std::string> lines(const std::string& text);

} // namespace savetest
