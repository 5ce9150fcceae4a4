// Opening a long animation and decoding it in order, at two lengths. Loading appends every frame
// behind the previous one and lists their rows at once, and decoding walks to the next frame, so
// five times the frames should cost about five times the time; a walk from frame 1 per row or
// per frame shows as 25 times.
// The peer, measured in the same run, decodes the same frames by following the chain itself.
// Beside the figures of this warm process, on which the goal is taken, each round starts this
// program afresh for one open at each length: a new process first touches every heap page the
// project takes.
//
//   bench_projectload                        the benchmark
//   bench_projectload --fresh FRAMES DIR     one open and decode in this new process; prints
//                                            "open decode" in milliseconds
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "platform/HeapPolicy.h"
#include "Frame.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "TestInstallRoot.h"
#include "ZTDecoder.h"

namespace {

using benchstats::Clock;
using benchstats::since;

// Five times the frames may take at most this many times as long, opening and decoding.
constexpr double kGoal = 5.5;
// Warm runs at each length a round.
constexpr int kWarmRuns = 3;

struct Figures {
    double open = 0;
    double decode = 0;
    double peer = 0;
    double close = 0;
};

Figures run(const QString& dir, int frames)
{
    const QString path = dir + QStringLiteral("/long%1.fak").arg(frames);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(QStringLiteral("ZTPROJFAKE\nframeCount=%1\nrecords=%1\nfileSize=100000000\nwidth=64\nheight=48\n")
                .arg(frames)
                .toLatin1());
    f.close();

    Figures figures;
    zt::test::ProjectTestWindow window;
    // The main window's frame list keeps itself sorted.
    window.frames.setSortingEnabled(true);
    window.frames.sortByColumn(0, Qt::AscendingOrder);
    QString error;
    auto start = Clock::now();
    auto project = std::make_unique<Project>(QFile::encodeName(path).constData(), QPixmap(), error, &window);
    figures.open = since(start);
    if (!error.isEmpty() || int(project->projectData.frameCount) != frames) {
        std::fprintf(stderr, "load failed: %s\n", error.toLocal8Bit().constData());
        return {};
    }

    ZTDecoder decoder(&project->projectData, project->fd, project->loaderInitDecodeFrame, project->loaderDecodeFrame,
                      project->loaderDecodeAudio, 0);
    start = Clock::now();
    for (int n = 1; n <= frames; ++n)
        decoder.displayFrame(uint32_t(n), n == 1, nullptr);
    figures.decode = since(start);

    start = Clock::now();
    project->loaderInitDecodeFrame(project->fd, &project->projectData, &decoder.displayData);
    for (Frame* frame = project->frameHead; frame; frame = frame->nextFrame())
        project->loaderDecodeFrame(frame->frameData());
    figures.peer = since(start);

    start = Clock::now();
    project.reset();
    figures.close = since(start);
    return figures;
}

// The first open of `frames` frames in a new process of this program.
Figures freshRun(const QString& dir, int frames)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fresh"), QString::number(frames), dir});
    const bool finished = child.waitForFinished(120000);
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    Figures figures;
    bool openOk = false, decodeOk = false;
    if (fields.size() == 2) {
        figures.open = fields[0].toDouble(&openOk);
        figures.decode = fields[1].toDouble(&decodeOk);
    }
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !openOk || !decodeOk) {
        std::fprintf(stderr, "the fresh process failed: %s\n", child.readAllStandardError().constData());
        std::exit(2);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program keeps freed heap for its next project from start-up; so does this run.
    zt::platform::keepFreedHeap();
    QApplication app(argc, argv);
    zt::test::TestInstallRoot root;
    root.addModule(zt::test::testPlugin("libldrprojfake.so"));

    if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0) {
        const Figures f = run(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        if (f.open <= 0)
            return 1;
        std::printf("%.6f %.6f\n", f.open, f.decode);
        return 0;
    }
    QTemporaryDir dir;

    // Warm-up at both lengths: libraries, fonts, caches, and a heap grown to the larger project
    // once, as the frame commands' benchmark does.
    for (int frames : {10000, 50000})
        run(dir.path(), frames);

    // Rounds of both lengths in turn, so a busy moment of the machine falls on both; every
    // figure is the median over the rounds with the fastest and slowest round beside it.
    constexpr int kRounds = 11;
    std::vector<double> open[2], decode[2], peer[2], close[2], whole[2], freshOpen[2], freshWhole[2];
    for (int round = 0; round < kRounds; ++round) {
        // A round's warm figures: the median of a few runs at each length, the lengths in turn,
        // as one open stalled by the machine would otherwise stand for the round.
        std::vector<Figures> runs[2];
        for (int i = 0; i < kWarmRuns; ++i)
            for (int size = 0; size < 2; ++size)
                runs[size].push_back(run(dir.path(), size == 0 ? 10000 : 50000));
        for (int size = 0; size < 2; ++size) {
            const auto median = [&](double (*figure)(const Figures&)) {
                std::vector<double> values;
                for (const Figures& f : runs[size])
                    values.push_back(figure(f));
                return benchstats::summarize(values).median;
            };
            open[size].push_back(median([](const Figures& f) { return f.open; }));
            decode[size].push_back(median([](const Figures& f) { return f.decode; }));
            peer[size].push_back(median([](const Figures& f) { return f.peer; }));
            close[size].push_back(median([](const Figures& f) { return f.close; }));
            // The goal is on the whole run, opening plus decoding in order: a few milliseconds
            // of decoding alone swing with the cache and would judge noise.
            whole[size].push_back(median([](const Figures& f) { return f.open + f.decode; }));
        }
        for (int size = 0; size < 2; ++size) {
            const Figures f = freshRun(dir.path(), size == 0 ? 10000 : 50000);
            freshOpen[size].push_back(f.open);
            freshWhole[size].push_back(f.open + f.decode);
        }
        // A new process leaves the caches full of its own pages: an untimed run of the larger
        // project puts this process's back, so the next round's first open follows a run of
        // the larger project here, as it did before the new processes came in between.
        run(dir.path(), 50000);
    }

    std::printf("milliseconds: median (fastest-slowest) of %d interleaved rounds; ratio of medians\n", kRounds);
    std::printf("the rows but \"fresh\": later opens in this warm process, a round's figure the median of its %d\n"
                "runs at each length; the goal is taken on these. \"fresh\": the first open in a new process, one\n"
                "at each length a round\n",
                kWarmRuns);
    std::printf("%-22s %24s %24s %8s\n", "", "10k frames", "50k frames", "ratio");
    const auto line = [](const char* what, const std::vector<double>* samples) {
        const benchstats::Summary a = benchstats::summarize(samples[0]), b = benchstats::summarize(samples[1]);
        std::printf("%-22s %24s %24s %8.2f\n", what, benchstats::describe(a).c_str(), benchstats::describe(b).c_str(),
                    a.median > 0 ? b.median / a.median : 0.0);
        return a.median > 0 ? b.median / a.median : 0.0;
    };
    line("open", open);
    line("decode in order", decode);
    line("peer: walk and decode", peer);
    line("close", close);
    const double runRatio = line("open + decode", whole);
    line("fresh: open", freshOpen);
    const double freshRatio = line("fresh: open + decode", freshWhole);
    const double small = benchstats::summarize(decode[0]).median, smallPeer = benchstats::summarize(peer[0]).median;
    const double large = benchstats::summarize(decode[1]).median, largePeer = benchstats::summarize(peer[1]).median;
    std::printf("decoder / peer (medians): %.2f (10k), %.2f (50k)\n", smallPeer > 0 ? small / smallPeer : 0.0,
                largePeer > 0 ? large / largePeer : 0.0);

    const bool ok = runRatio > 0 && runRatio <= kGoal;
    std::printf("%s: opening and decoding 50k takes %.2f times 10k (medians, warm process; at most %.1f); "
                "%.2f times in a fresh process\n",
                ok ? "PASS" : "FAIL", runRatio, kGoal, freshRatio);
    return ok ? 0 : 1;
}
