/*
 * Test support for the save loop. A fake in-process loader records each init, release and decode,
 * and paints every picture with its frame's number. LogSaver loads the logging saver and calls its
 * test-only exports by name. TestProject builds a small project whose SaveSource points at that
 * loader. RecordingView and RecordedBoxes capture what a run shows. Call loader::reset before each
 * run, because the loader's state is kept in file-level globals.
 */
#include "SaveTestSupport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "FakeAudioLoader.h"
#include "TestInstallRoot.h"

namespace savetest {

namespace loader {
namespace {
// Set by initDecodeFrame; decodeFrame writes into it, and it stays null until an init has been
// recorded.
DisplayData* g_picture = nullptr;
std::vector<std::string> g_calls;
int g_streamLeft = 0;
} // namespace

void initDecodeFrame(int32_t, ProjectData* pd, DisplayData* picture)
{
    // A null ProjectData is logged as "release", so one entry serves both setup and teardown; the
    // picture is kept for later decodes.
    g_calls.push_back(pd ? "init" : "release");
    g_picture = picture;
}

void decodeFrame(FrameData* frame)
{
    g_calls.push_back("decode " + std::to_string(frame->fileOffset));
    // Each byte gets the low byte of fileOffset. Frame 3 fills all bytesPerLine * height bytes
    // with 3, which the log saver reports as pixel=3.
    if (g_picture && g_picture->pixels)
        std::memset(g_picture->pixels, int(frame->fileOffset & 0xFF), size_t(g_picture->bytesPerLine) * g_picture->height);
    // Stream example with streamLength 2: "decode 1" moves the offset to 2; "decode 2" moves it to
    // 3, reaches zero and sets loaderData to 1.
    if (g_streamLeft > 0) {
        ++frame->fileOffset; // a stream's one record moves on through the stream
        if (--g_streamLeft == 0)
            frame->loaderData = 1;
    }
}

void reset(int streamLength)
{
    // Clears the call log and the picture, so no earlier run's state reaches the next one.
    g_calls.clear();
    g_picture = nullptr;
    g_streamLeft = streamLength;
}

std::vector<std::string>& calls() { return g_calls; }

std::vector<int> decoded()
{
    std::vector<int> out;
    // Only "decode " entries count; substr(7) skips that prefix to parse the number.
    for (const std::string& c : g_calls)
        if (c.rfind("decode ", 0) == 0)
            out.push_back(std::stoi(c.substr(7)));
    return out;
}
} // namespace loader

SaverLibrary::SaverLibrary(const QString& path)
    : library(std::make_unique<zt::QLibrary>(path.toLocal8Bit().constData()))
{
    module.entries = resolveSaverEntries(library.get());
    // The moduleInfo entry may be missing, in which case info stays null.
    module.info = module.entries.moduleInfo ? module.entries.moduleInfo() : nullptr;
}

LogSaver::LogSaver(const char* fileName)
    : LogSaver(zt::test::testPlugin(fileName))
{
}

LogSaver::LogSaver(const QString& path)
    : SaverLibrary(path)
{
    // An empty script resets the saver's globals (script, log, sound, hook, frame count), so each
    // LogSaver starts from defaults.
    script("");
}

void LogSaver::script(const std::string& text)
{
    // These names and signatures must match the extern "C" exports of log_saver.cpp.
    auto fn = reinterpret_cast<void (*)(const char*)>(library->procAddress("logsaver_script"));
    fn(text.c_str());
}

std::vector<std::string> LogSaver::log() const
{
    auto fn = reinterpret_cast<const char* (*)()>(library->procAddress("logsaver_log"));
    return lines(fn());
}

std::vector<uint8_t> LogSaver::sound() const
{
    auto fn = reinterpret_cast<const uint8_t* (*)(size_t*)>(library->procAddress("logsaver_sound"));
    size_t n = 0;
    const uint8_t* p = fn(&n);
    // Copies the bytes, so the result is unaffected when a later script clears the saver's buffer.
    return std::vector<uint8_t>(p, p + n);
}

const PaletteEntry* LogSaver::palette() const
{
    auto fn = reinterpret_cast<const PaletteEntry* (*)()>(library->procAddress("logsaver_palette"));
    // Points into the project last given to initEncodeFrame; it is null before any init.
    return fn();
}

void LogSaver::hook(void (*fn)(int32_t))
{
    auto set = reinterpret_cast<void (*)(void (*)(int32_t))>(library->procAddress("logsaver_hook"));
    set(fn);
}

TestProject::TestProject(const std::vector<uint32_t>& timecodes, bool withSound, uint32_t soundPerFrame)
    : times(timecodes)
{
    std::vector<zt::test::FakeFrame> frames;
    for (uint32_t t : timecodes)
        frames.push_back({t, soundPerFrame});
    fake = std::make_unique<zt::test::FakeProject>(8000, 8, 1, frames);
    ProjectData* pd = fake->data();
    pd->hasAudio = withSound ? 1 : 0;
    // These fields are set after FakeProject is built, overriding whatever it set.
    pd->flags = LOCAL_TIMECODES;
    pd->colorSpace = FOURCC_BGR3;
    pd->width = 8;
    pd->height = 4;
    pd->cached = 1;
    // Frame i+1 gets fileOffset i+1, so "decode n" and the painted pixels both name the frame's
    // number.
    for (size_t i = 0; i < timecodes.size(); ++i)
        fake->frame(int(i) + 1)->fileOffset = uint32_t(i + 1);
}

zt::SaveSource TestProject::source()
{
    zt::SaveSource s;
    s.data = fake->data();
    s.fd = 3;
    s.path = fake->path();
    s.initDecodeFrame = loader::initDecodeFrame;
    s.decodeFrame = loader::decodeFrame;
    s.decodeAudio = fakeDecodeAudio;
    s.extension = &extension;
    return s;
}

zt::FrameRowList TestProject::rows(const std::vector<bool>& selected) const
{
    zt::FrameRowList list;
    for (size_t i = 0; i < times.size(); ++i)
        list.add(fake->frame(int(i) + 1), selected.empty() || (i < selected.size() && selected[i]));
    return list;
}

RecordedBoxes::RecordedBoxes()
    : handler([this](const zt::MessageRequest& r) {
          boxes.push_back(r);
          return QMessageBox::Ok;
      })
{
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // Empty lines are dropped, so a trailing newline adds no empty entry.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

} // namespace savetest
