// The preview panel showing frame after frame of 640 x 480 projects (LUT8 and BGR3, stepped
// 1..500) and jumping at random in a delta project with a key frame every 25 frames. Next to
// it, in the same interleaved rounds, the parts a shown frame cannot do without, each alone on
// the same frames: the decode, and one smooth scale of the picture to the video area's size.
// Goal: the panel's time per frame at most 1.2 x (decode + scale).
//
//   bench_preview [rounds]
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "Project.h"
#include "TestInstallRoot.h"
#include "ZTDecoder.h"
#include "preview/Preview.h"
#include "preview/PreviewPicture.h"
#include "window/ZoetraWindow.h"

namespace {

constexpr int kFrames = 500;

struct Case {
    const char* name;
    const char* script;
    bool randomJumps;
};

std::vector<int> frameOrder(bool randomJumps)
{
    std::vector<int> order;
    std::mt19937 random(25);
    std::uniform_int_distribution<int> any(1, kFrames);
    for (int i = 1; i <= kFrames; ++i)
        order.push_back(randomJumps ? any(random) : i);
    return order;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    zt::test::TestInstallRoot root;
    root.addModule(zt::test::testPlugin("libldrpreviewfake.so"));
    ZoetraWindow window(false);
    QTemporaryDir files;

    const Case cases[] = {
        {"LUT8 640x480, frames 1..500", "format=LUT8\nwidth=640\nheight=480\nframes=500\n", false},
        {"BGR3 640x480, frames 1..500", "format=BGR3\nwidth=640\nheight=480\nframes=500\n", false},
        {"LUT8 640x480 delta, key every 25, 500 random jumps",
         "format=LUT8\nwidth=640\nheight=480\nframes=500\ndelta=1\nkeyEvery=25\n", true},
    };

    std::printf("%-52s %22s %22s %22s %22s %8s\n", "frames per second, median (fastest-slowest)", "panel",
                "decoder alone", "scale alone", "decode+scale", "ratio");
    for (const Case& c : cases) {
        const QString path = files.path() + QStringLiteral("/bench.pvf");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        f.write(QByteArray("ZTPREVIEWFAKE\n") + c.script);
        f.close();
        QString error;
        Project project(QFile::encodeName(path).constData(), QPixmap(), error, &window);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "bench_preview: %s\n", error.toLocal8Bit().constData());
            return 1;
        }

        Preview panel(nullptr, nullptr, &window);
        panel.resize(600, 600);
        panel.show();
        panel.setProject(&project);
        const QSize area = panel.videoWidget()->size();
        const std::vector<int> order = frameOrder(c.randomJumps);

        // The parts alone: a decoder of its own on the same frames, and the scale of a picture
        // in the format the panel builds for this project.
        ZTDecoder decoder(&project.projectData, project.fd, project.loaderInitDecodeFrame, project.loaderDecodeFrame,
                          project.loaderDecodeAudio, 0);
        decoder.displayFrame(1, true, nullptr);
        const QImage picture = preview::bufferToImage(project.projectData.colorSpace, decoder.displayData,
                                                      project.projectData.width, project.projectData.height,
                                                      project.projectData.palette);

        const auto results = benchstats::interleave(rounds, {
            [&] {
                // Start away from the first frame so it is decoded too.
                panel.setFrame(kFrames, false);
                return benchstats::secondsPerCall(1, [&] {
                    for (int n : order)
                        panel.setFrame(n, false);
                }) / kFrames;
            },
            [&] {
                return benchstats::secondsPerCall(1, [&] {
                    for (int n : order)
                        decoder.displayFrame(uint32_t(n), true, nullptr);
                }) / kFrames;
            },
            [&] {
                return benchstats::secondsPerCall(1, [&] {
                    for (int i = 0; i < kFrames; ++i) {
                        const QImage scaled =
                            picture.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                        if (scaled.isNull())
                            std::abort();
                    }
                }) / kFrames;
            },
        });
        const benchstats::Summary& panelTime = results[0];
        const double parts = results[1].median + results[2].median;
        auto fps = [](const benchstats::Summary& s) {
            // Rates from times: the fastest round gives the highest rate.
            benchstats::Summary r{1 / s.median, 1 / s.high, 1 / s.low, s.rounds};
            return benchstats::describe(r, 1, "%.0f");
        };
        char sum[32];
        std::snprintf(sum, sizeof sum, "%.0f", 1 / parts);
        std::printf("%-52s %22s %22s %22s %22s %8.2f\n", c.name, fps(panelTime).c_str(), fps(results[1]).c_str(),
                    fps(results[2]).c_str(), sum, panelTime.median / parts);
        std::printf("%-52s video area %dx%d, %d rounds of %d frames\n", "", area.width(), area.height(), rounds,
                    kFrames);
        panel.setProject(nullptr);
    }
    std::printf("ratio = panel time per frame / (decoder + scale medians); goal at most 1.20\n");
    return 0;
}
