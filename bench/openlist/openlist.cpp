// Opening and listing a long DL animation in the real main window (offscreen), at 10,000 and
// 50,000 frames, and switching between two such projects. Rows go in behind each other, the
// list sorts once, and a switch rebuilds rows from what the frames hold without asking the
// loader again, so five times the frames should cost about five times the time.
// The peer, timed in the same rounds, fills a plain list with the same number of rows of the
// same six texts: the least any listing of that many frames costs.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "TestInstallRoot.h"
#include "dlgen.h"
#include "window/ZoetraWindow.h"

namespace {

using benchstats::Clock;
using benchstats::since;

std::string writeAnimation(const QString& dir, int frames, const char* tag)
{
    dlgen::Animation anim;
    anim.format = 1; // four pictures a screen
    anim.screens = 2;
    for (int i = 0; i < frames; ++i)
        anim.show(uint16_t(i % 8));
    const std::string path = QFile::encodeName(dir + QStringLiteral("/long%1%2.dl").arg(frames).arg(tag)).toStdString();
    dlgen::writeFile(anim, path);
    return path;
}

struct Figures {
    double open = 0;   // loadProject of the first file, rows and time texts included
    double swap = 0;   // two switches: to the first project and back to the second
    double peer = 0;
    int rows = 0;
};

Figures run(ZoetraWindow& window, const std::string& a, const std::string& b, int frames)
{
    Figures f;
    auto start = Clock::now();
    window.loadProject(a.c_str(), false);
    f.open = since(start);
    window.loadProject(b.c_str(), false);
    QTreeWidget* projects = window.projectView();
    start = Clock::now();
    projects->setCurrentItem(projects->topLevelItem(0));
    projects->setCurrentItem(projects->topLevelItem(1));
    f.swap = since(start);
    f.rows = window.frameView()->topLevelItemCount();
    window.closeAll();

    QTreeWidget plain;
    plain.setColumnCount(6);
    start = Clock::now();
    for (int i = 1; i <= frames; ++i) {
        auto* row = new QTreeWidgetItem;
        row->setText(1, QString::asprintf("%6d", i));
        row->setText(2, QStringLiteral("40/1000 Sec"));
        row->setText(3, QStringLiteral("Uncompressed"));
        row->setText(4, QStringLiteral("16000"));
        plain.addTopLevelItem(row);
    }
    f.peer = since(start);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    zt::test::TestInstallRoot root;
    root.addModule(zt::test::builtModule("libldranim.so"));
    QTemporaryDir dir;
    const int sizes[2] = {10000, 50000};
    std::string files[2][2];
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
            files[s][k] = writeAnimation(dir.path(), sizes[s], k ? "b" : "a");

    ZoetraWindow window(false);
    window.resize(900, 700);
    run(window, writeAnimation(dir.path(), 1000, "w"), writeAnimation(dir.path(), 1000, "x"), 1000); // warm-up

    constexpr int kRounds = 5;
    std::vector<double> open[2], swap[2], peer[2];
    bool allRows = true;
    for (int round = 0; round < kRounds; ++round)
        for (int s = 0; s < 2; ++s) {
            const Figures f = run(window, files[s][0], files[s][1], sizes[s]);
            open[s].push_back(f.open);
            swap[s].push_back(f.swap);
            peer[s].push_back(f.peer);
            allRows = allRows && f.rows == sizes[s];
        }

    std::printf("milliseconds: median (fastest-slowest) of %d interleaved rounds; ratio of medians\n", kRounds);
    std::printf("%-30s %24s %24s %8s\n", "", "10k frames", "50k frames", "ratio");
    const auto line = [](const char* what, const std::vector<double>* samples) {
        const benchstats::Summary a = benchstats::summarize(samples[0]), b = benchstats::summarize(samples[1]);
        const double ratio = a.median > 0 ? b.median / a.median : 0.0;
        std::printf("%-30s %24s %24s %8.2f\n", what, benchstats::describe(a).c_str(), benchstats::describe(b).c_str(),
                    ratio);
        return ratio;
    };
    const double openRatio = line("open and list", open);
    const double swapRatio = line("switch there and back", swap);
    line("peer: plain list of the rows", peer);
    for (int s = 0; s < 2; ++s) {
        const double p = benchstats::summarize(peer[s]).median;
        std::printf("open / peer (medians), %dk: %.2f\n", sizes[s] / 1000,
                    p > 0 ? benchstats::summarize(open[s]).median / p : 0.0);
    }

    const bool ok = allRows && openRatio > 0 && openRatio <= 6 && swapRatio > 0 && swapRatio <= 6;
    std::printf("%s: 50k/10k open %.2f, switch %.2f (medians; each at most 6)%s\n", ok ? "PASS" : "FAIL", openRatio,
                swapRatio, allRows ? "" : "; a run listed the wrong number of rows");
    return ok ? 0 : 1;
}
