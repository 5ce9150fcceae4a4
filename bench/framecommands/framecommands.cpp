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

Round run(const QString& dir, int frames)
{
    Round r;
    ZoetraWindow window(false);
    Project* p = openProject(window, dir, frames);
    if (!p) {
        std::fprintf(stderr, "the project did not open\n");
        std::exit(2);
    }
    QTreeWidget* list = window.frameView();

    r.ours[Select] = timed([&] { window.selectAll(); });
    r.peer[Select] = timed([&] {
        list->clearSelection();
        list->selectAll();
    });
    r.ours[Invert] = timed([&] { window.invert(); });
    r.peer[Invert] = timed([&] {
        list->selectionModel()->select(QItemSelection(list->model()->index(0, 0),
                                                      list->model()->index(frames - 1, list->columnCount() - 1)),
                                       QItemSelectionModel::Toggle);
    });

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

    window.closeAll();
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

    constexpr int kSizes[2] = {5000, 50000};
    // Warm-up at both lengths: libraries, fonts, and a heap grown to the larger project once.
    for (int size : kSizes)
        run(dir.path(), size);

    // Both lengths in turn, round after round, so a busy moment of the machine falls on both.
    constexpr int kRounds = 11;
    std::vector<double> ours[2][kCommands], peer[2][kCommands];
    for (int round = 0; round < kRounds; ++round)
        for (int s = 0; s < 2; ++s) {
            const Round r = run(dir.path(), kSizes[s]);
            for (int c = 0; c < kCommands; ++c) {
                ours[s][c].push_back(r.ours[c]);
                peer[s][c].push_back(r.peer[c]);
            }
        }

    std::printf("milliseconds: median (fastest-slowest) of %d interleaved rounds\n", kRounds);
    std::printf("%-14s %22s %22s %7s   %22s %22s\n", "", "5k frames", "50k frames", "ratio", "peer 5k", "peer 50k");
    bool ok = true;
    for (int c = 0; c < kCommands; ++c) {
        const benchstats::Summary a = benchstats::summarize(ours[0][c]), b = benchstats::summarize(ours[1][c]);
        const double ratio = a.median > 0 ? b.median / a.median : 0.0;
        std::printf("%-14s %22s %22s %7.2f   %22s %22s\n", kNames[c], benchstats::describe(a).c_str(),
                    benchstats::describe(b).c_str(), ratio,
                    benchstats::describe(benchstats::summarize(peer[0][c])).c_str(),
                    benchstats::describe(benchstats::summarize(peer[1][c])).c_str());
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
