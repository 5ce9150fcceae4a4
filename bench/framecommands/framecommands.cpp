// The Frames menu on long projects, through the real main window (offscreen): select all,
// invert, sort by name, sort by size and remove every second frame, at 5,000 and 50,000 frames.
// Each command must grow no faster than n log n: the 50k run at most 11 times the 5k run, and
// sorting 50k frames by name takes under a second.
//
// The peers, timed in the same rounds on the same frames: the list's own select-all and
// toggle-all for the selection commands, std::sort of the same keys for the sorts, and a vector
// erase of every second frame for the removal (the least any of them can cost).
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "BenchStats.h"
#include "platform/HeapPolicy.h"
#include "Frame.h"
#include "Project.h"
#include "TestInstallRoot.h"
#include "window/ZoetraWindow.h"

namespace {

using benchstats::timed;

// Ten times the frames may take at most this many times as long, command by command.
constexpr double kGoal = 11;
// A round times each selection command this many times at least, and for this long at least.
constexpr size_t kMinCalls = 3;
constexpr double kMinBatchMilliseconds = 20;

constexpr int kSizes[2] = {5000, 50000};

enum Command { Select, Invert, SortName, SortSize, RemoveHalf, kCommands };
const char* const kNames[kCommands] = {"select all", "invert", "sort by name", "sort by size", "remove half"};

struct Round {
    double ours[kCommands] = {};
    double peer[kCommands] = {};
};

// A picture project of `frames` frames with random file names and sizes; every second frame
// has codec 1.
Project* openProject(ZoetraWindow& window, const QString& dir, int frames)
{
    const QString path = dir + QStringLiteral("/pictures%1.fr").arg(frames);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    f.write(QStringLiteral("ZTFRAMESFAKE\nkind=2\nframes=%1\n").arg(frames).toLatin1());
    f.write("", 1);
    f.close();
    window.loadProject(QFile::encodeName(path).constData(), false);
    Project* p = window.currentProject();
    if (!p || int(p->projectData.frameCount) != frames)
        return nullptr;
    std::mt19937 random{uint32_t(frames)};
    int i = 0;
    for (Frame* frame = p->frameHead; frame; frame = frame->nextFrame(), ++i) {
        FrameData* record = frame->frameData();
        char name[64];
        std::snprintf(name, sizeof name, "/pictures/%s%08x.gif", random() % 2 ? "Scan" : "scan", unsigned(random()));
        std::free(record->sourcePath);
        record->sourcePath = Frame::makeSourcePath(name);
        record->dataSize = random() % 1000000;
        record->codec = i % 2;
    }
    return p;
}

// One call of each selection command, ours and the peer's, every one from the selection it
// started from when each was called once a round: our select all from the first row alone, as
// the project opened; the list's select all and our invert from every row; the toggle from
// none. It leaves every row selected.
void selectionCalls(ZoetraWindow& window, int frames, benchstats::Batch (&ours)[2], benchstats::Batch (&peer)[2])
{
    QTreeWidget* list = window.frameView();
    if (!ours[0].calls.empty())
        window.rangeSelection(2, frames, false);
    ours[0].add([&] { window.selectAll(); });
    peer[0].add([&] {
        list->clearSelection();
        list->selectAll();
    });
    ours[1].add([&] { window.invert(); });
    peer[1].add([&] {
        list->selectionModel()->select(QItemSelection(list->model()->index(0, 0),
                                                      list->model()->index(frames - 1, list->columnCount() - 1)),
                                       QItemSelectionModel::Toggle);
    });
}

// The sorts and the removal, once each, from every row selected.
void editCalls(ZoetraWindow& window, Project* p, int frames, Round& r)
{
    std::vector<std::pair<std::string, Frame*>> names;
    std::vector<std::pair<uint32_t, Frame*>> sizes;
    for (Frame* f = p->frameHead; f; f = f->nextFrame()) {
        names.emplace_back(f->frameData()->sourcePath, f);
        sizes.emplace_back(f->frameData()->dataSize, f);
    }
    r.ours[SortName] = timed([&] { window.sortFramesByName(); });
    r.peer[SortName] = timed([&] {
        std::sort(names.begin(), names.end(),
                  [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
    });
    r.ours[SortSize] = timed([&] { window.sortFramesBySize(); });
    r.peer[SortSize] = timed([&] {
        std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    });

    window.compMethodSelection(1, frames, true, 1);
    r.ours[RemoveHalf] = timed([&] { window.removeFrames(); });
    if (int(p->projectData.frameCount) != frames / 2) {
        std::fprintf(stderr, "removal left %u frames\n", p->projectData.frameCount);
        std::exit(2);
    }
    std::vector<std::unique_ptr<int>> peerFrames;
    for (int i = 0; i < frames; ++i)
        peerFrames.push_back(std::make_unique<int>(i));
    r.peer[RemoveHalf] = timed([&] {
        size_t k = 0;
        peerFrames.erase(std::remove_if(peerFrames.begin(), peerFrames.end(), [&](const auto&) { return k++ % 2; }),
                         peerFrames.end());
    });
}

// One round at both lengths, each project in a window of its own.
std::array<Round, 2> run(const QString& dir)
{
    std::array<Round, 2> r;
    std::unique_ptr<ZoetraWindow> windows[2];
    Project* projects[2] = {};
    for (int s = 0; s < 2; ++s) {
        windows[s] = std::make_unique<ZoetraWindow>(false);
        projects[s] = openProject(*windows[s], dir, kSizes[s]);
        if (!projects[s]) {
            std::fprintf(stderr, "the project did not open\n");
            std::exit(2);
        }
    }

    // A selection command takes a fraction of a millisecond at 5k frames, which one reading on
    // a busy machine cannot tell from the noise: a round times a batch of calls and keeps its
    // median call. The two lengths take turns, the one with less of our time so far next, so
    // that a busy stretch of the machine falls on both alike.
    benchstats::Batch ours[2][2], peer[2][2];
    const auto timeSoFar = [&](int s) { return std::min(ours[s][0].total, ours[s][1].total); };
    const auto enough = [&](int s) {
        return std::min(ours[s][0].calls.size(), ours[s][1].calls.size()) >= kMinCalls &&
               timeSoFar(s) >= kMinBatchMilliseconds;
    };
    while (!enough(0) || !enough(1)) {
        const int s = timeSoFar(0) <= timeSoFar(1) ? 0 : 1;
        selectionCalls(*windows[s], kSizes[s], ours[s], peer[s]);
    }
    for (int s = 0; s < 2; ++s) {
        r[s].ours[Select] = ours[s][0].medianCall();
        r[s].peer[Select] = peer[s][0].medianCall();
        r[s].ours[Invert] = ours[s][1].medianCall();
        r[s].peer[Invert] = peer[s][1].medianCall();
    }

    for (int s = 0; s < 2; ++s) {
        editCalls(*windows[s], projects[s], kSizes[s], r[s]);
        windows[s]->closeAll();
        windows[s].reset();
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program keeps freed heap for its next project from start-up; so does this run.
    zt::platform::keepFreedHeap();
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    zt::test::TestInstallRoot root;
    root.addModule(zt::test::testPlugin("libldrframesfake.so"));
    QTemporaryDir dir;

    // Warm-up: libraries, fonts, and a heap grown to both projects once.
    run(dir.path());

    constexpr int kRounds = 11;
    std::vector<double> ours[2][kCommands], peer[2][kCommands];
    for (int round = 0; round < kRounds; ++round) {
        const std::array<Round, 2> r = run(dir.path());
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < kCommands; ++c) {
                ours[s][c].push_back(r[s].ours[c]);
                peer[s][c].push_back(r[s].peer[c]);
            }
    }

    std::printf("milliseconds: median (fastest-slowest) of %d rounds; select all and invert per call: a round's\n"
                "median call of at least %zu and %.0f ms of ours at each length, the two lengths taking turns\n",
                kRounds, kMinCalls, kMinBatchMilliseconds);
    std::printf("%-14s %22s %22s %7s   %22s %22s\n", "", "5k frames", "50k frames", "ratio", "peer 5k", "peer 50k");
    bool ok = true;
    for (int c = 0; c < kCommands; ++c) {
        const benchstats::Summary a = benchstats::summarize(ours[0][c]), b = benchstats::summarize(ours[1][c]);
        const double ratio = a.median > 0 ? b.median / a.median : 0.0;
        // A selection command's time per call is a fraction of a millisecond at 5k.
        const char* format = c == Select || c == Invert ? "%.2f" : "%.1f";
        std::printf("%-14s %22s %22s %7.2f   %22s %22s\n", kNames[c], benchstats::describe(a, 1, format).c_str(),
                    benchstats::describe(b, 1, format).c_str(), ratio,
                    benchstats::describe(benchstats::summarize(peer[0][c]), 1, format).c_str(),
                    benchstats::describe(benchstats::summarize(peer[1][c]), 1, format).c_str());
        if (ratio > kGoal) {
            std::printf("FAIL: %s at 50k takes %.2f times 5k (at most %.0f)\n", kNames[c], ratio, kGoal);
            ok = false;
        }
    }
    const double sortName = benchstats::summarize(ours[1][SortName]).median;
    std::printf("%s: sorting 50k frames by name takes %.0f ms (median; under 1000)\n", sortName < 1000 ? "PASS" : "FAIL",
                sortName);
    ok = ok && sortName < 1000;
    std::printf("%s: every command grows at most %.0f times from 5k to 50k, sorting by name under 1 s\n",
                ok ? "PASS" : "FAIL", kGoal);
    return ok ? 0 : 1;
}
