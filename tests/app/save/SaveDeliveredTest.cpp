// DL animations from our own writer, opened through the delivered loader and saved through the
// delivered savers by the save run; the GIF files are read back by giflib.
#include <gif_lib.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>
#include <memory>

#include "AppTestSupport.h"
#include "Frame.h"
#include "ModalAnswer.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "QLibrary.h"
#include "SaveTestSupport.h"
#include "TestInstallRoot.h"
#include "dlgen.h"
#include "config/ztconfig.h"
#include "save/GTModuleGUI.h"
#include "save/SaveDialog.h"
#include "save/SaveLoop.h"
#include "save/SaveOptionsDialog.h"
#include "save/SaveProject.h"

using namespace savetest;

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// A GIF picture as colours, through the colour table giflib reads.
struct GifPicture {
    bool ok = false;
    bool interlaced = false;
    int transparent = -1; // the graphic control block's colour, -1 without one
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

GifPicture readGif(const QString& path)
{
    GifPicture out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& image = gif->SavedImages[0];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        out.interlaced = image.ImageDesc.Interlace;
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK)
            out.transparent = control.TransparentColor;
        out.width = image.ImageDesc.Width;
        out.height = image.ImageDesc.Height;
        out.ok = map != nullptr;
        for (int i = 0; map && i < out.width * out.height; ++i) {
            const int index = image.RasterBits[i];
            if (index >= map->ColorCount) {
                out.ok = false;
                break;
            }
            const GifColorType c = map->Colors[index];
            out.pixels.push_back({c.Red, c.Green, c.Blue});
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

class SaveDeliveredTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zt::test::ensureGuiApplication(); }

    void SetUp() override
    {
        oldDir = QDir::currentPath();
        root = std::make_unique<zt::test::TestInstallRoot>();
        root->addModule(zt::test::builtModule("libldranim.so"));
        window = std::make_unique<zt::test::ProjectTestWindow>();
    }

    void TearDown() override
    {
        project.reset();
        window.reset();
        root.reset();
        QDir::setCurrent(oldDir);
    }

    // Accepts the GIF saver's option page with interlacing on and, when asked, the transparent
    // colour 3, while the returned helper lives.
    [[nodiscard]] static std::unique_ptr<zt::test::ModalAnswer<LVModuleWindow>> acceptGifPage(bool transparent)
    {
        return std::make_unique<zt::test::ModalAnswer<LVModuleWindow>>([transparent](LVModuleWindow* window) {
            const QList<QCheckBox*> boxes = window->findChildren<QCheckBox*>();
            const QList<QSpinBox*> numbers = window->findChildren<QSpinBox*>();
            ASSERT_EQ(boxes.size(), 2);
            ASSERT_EQ(numbers.size(), 2);
            boxes[0]->click(); // interlace
            if (transparent) {
                boxes[1]->click();
                numbers[1]->setValue(3);
            }
            window->slotOK();
        });
    }

    // The numbers of the user's options file of the GIF saver, four bytes each.
    std::vector<int32_t> storedPairs() const
    {
        QFile cfg(home.path() + QStringLiteral("/.zoetra/config/svrlzw.cfg"));
        if (!cfg.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = cfg.readAll();
        std::vector<int32_t> pairs;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            pairs.push_back(int32_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]) << 16 |
                                    uint32_t(uint8_t(bytes[i + 3])) << 24));
        return pairs;
    }

    // Pictures 0..count-1 of format 0 (320 x 200, one per screen).
    void openAnimation(uint32_t count)
    {
        dlgen::Animation layout;
        layout.screens = count;
        layout.showAll(count);
        const std::vector<uint8_t> bytes = dlgen::build(layout);
        const QString path = files.path() + QStringLiteral("/dance.dl");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        f.close();
        QString error;
        project = std::make_unique<Project>(QFile::encodeName(path).constData(), QPixmap(), error, window.get());
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    zt::SaveModule saver(const char* file)
    {
        library = std::make_unique<SaverLibrary>(zt::test::builtModule(file));
        return library->module;
    }

    // The colour of the source's pixel through the project's palette.
    Rgb sourceColour(uint8_t index) const
    {
        const PaletteEntry& p = project->projectData.palette[index];
        return {p.red, p.green, p.blue};
    }

    std::unique_ptr<zt::test::TestInstallRoot> root;
    std::unique_ptr<zt::test::ProjectTestWindow> window;
    std::unique_ptr<Project> project;
    std::unique_ptr<SaverLibrary> library;
    QTemporaryDir files;
    QTemporaryDir out;
    apptest::TempHome home; // HOME while the test runs
    QString oldDir;
    RecordedBoxes boxes;
    RecordingView view;
};

TEST_F(SaveDeliveredTest, GifPicturesShowTheFramesThroughTheirPalette)
{
    openAnimation(3);
    const zt::SaveModule gif = saver("libsvrlzw.so");
    ASSERT_TRUE(gif.info);
    const zt::FrameRowList rows = zt::frameRowsOf(*project);
    zt::SaveLoop loop(zt::saveSourceOf(*project), rows, view);
    zt::SaveRequest r;
    r.outputFile = QFile::encodeName(out.path() + QStringLiteral("/anim"));
    r.width = 320;
    r.height = 200;
    EXPECT_EQ(loop.save(gif, r), zt::SaveLoop::Result::Saved);
    EXPECT_TRUE(boxes.boxes.empty());

    for (uint32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const GifPicture picture = readGif(out.path() + QStringLiteral("/anim%1.gif").arg(n + 1, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(picture.ok);
        ASSERT_EQ(picture.width, 320);
        ASSERT_EQ(picture.height, 200);
        const std::vector<uint8_t> expected = dlgen::expectedPicture(0, n);
        // The palette is built per 5-5-5 colour cell: each pixel keeps the cell of its colour.
        auto cell = [](const Rgb& c) { return (c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3; };
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            wrong += cell(picture.pixels[i]) == cell(sourceColour(expected[i])) ? 0 : 1;
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/anim0004.gif")));
}

TEST_F(SaveDeliveredTest, RawFilesHoldEachFramesData)
{
    openAnimation(3);
    const zt::SaveModule raw = saver("libsvrraw.so");
    ASSERT_TRUE(raw.info);
    const zt::FrameRowList rows = zt::frameRowsOf(*project);
    zt::SaveLoop loop(zt::saveSourceOf(*project), rows, view);
    zt::SaveRequest r;
    r.outputFile = QFile::encodeName(out.path() + QStringLiteral("/frame"));
    r.width = 320;
    r.height = 200;
    r.firstIndex = 5;
    EXPECT_EQ(loop.save(raw, r), zt::SaveLoop::Result::Saved);
    EXPECT_TRUE(boxes.boxes.empty());
    for (uint32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        QFile f(out.path() + QStringLiteral("/frame%1.dat").arg(n + 5, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_EQ(bytes.size(), 320 * 200); // dataSize of a DL frame
        const std::vector<uint8_t> expected = dlgen::expectedPicture(0, n);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(bytes.constData())));
    }
}

// The GIF saver's option page, accepted in the options dialog, reaches the pictures it writes.
TEST_F(SaveDeliveredTest, OptionsAcceptedOnTheGifPageReachTheFiles)
{
    openAnimation(2);
    const zt::SaveModule gif = saver("libsvrlzw.so");
    SaveOptionsDialog options(nullptr, nullptr, gif.entries, nullptr);
    {
        const auto answer = acceptGifPage(false);
        options.slotModuleOptions();
    }
    // Type and value of each of the four objects: interlace on, background 0, no transparency.
    EXPECT_EQ(storedPairs(), (std::vector<int32_t>{2, 1, 1, 0, 2, 0, 1, 0}));

    const zt::FrameRowList rows = zt::frameRowsOf(*project);
    zt::SaveLoop loop(zt::saveSourceOf(*project), rows, view);
    zt::SaveRequest r;
    r.outputFile = QFile::encodeName(out.path() + QStringLiteral("/laced"));
    r.width = 320;
    r.height = 200;
    loop.save(gif, r);
    const GifPicture picture = readGif(out.path() + QStringLiteral("/laced0001.gif"));
    EXPECT_TRUE(picture.ok);
    EXPECT_TRUE(picture.interlaced);
}

// The saver forgets its options when the save dialog unloads it. A later dialog, from another
// working folder, saves with the options the page shows all the same.
TEST_F(SaveDeliveredTest, OptionsReachTheSavesOfLaterDialogs)
{
    root->addModule(zt::test::builtModule("libsvrlzw.so"));
    openAnimation(2);
    QConfig store(QFile::encodeName(files.path() + QStringLiteral("/rc")).constData());
    {
        SaveDialog dialog(nullptr, project.get(), &store, 0, "GIF", nullptr);
        const auto page = acceptGifPage(true);
        const zt::test::ModalAnswer<SaveOptionsDialog> options([](SaveOptionsDialog* d) {
            d->moduleOptionsButton()->click();
            d->slotOK();
        });
        dialog.slotOptions();
        EXPECT_TRUE(page->wasAnswered());
    }
    EXPECT_EQ(storedPairs(), (std::vector<int32_t>{2, 1, 1, 0, 2, 1, 1, 3}));

    QDir::setCurrent(out.path());
    ZTSaveArgs args{};
    const QByteArray name = QFile::encodeName(out.path() + QStringLiteral("/later"));
    std::strncpy(args.fileName, name.constData(), sizeof args.fileName - 1);
    SaveDialog later(nullptr, project.get(), &store, 0, "GIF", &args);
    const QString file = out.path() + QStringLiteral("/later0001.gif");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(6), "GIF89a"); // a transparent colour needs the later version
    const GifPicture picture = readGif(file);
    EXPECT_TRUE(picture.ok);
    EXPECT_TRUE(picture.interlaced);
    EXPECT_EQ(picture.transparent, 3);
}

// A disk that fills up: the frame that cannot be written is an error, and the output ends.
TEST_F(SaveDeliveredTest, AFullDiskStopsTheSaveWithItsMessage)
{
    openAnimation(3);
    const zt::SaveModule raw = saver("libsvrraw.so");
    const zt::FrameRowList rows = zt::frameRowsOf(*project);
    const QByteArray file = QFile::encodeName(out.path() + QStringLiteral("/full"));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Files may grow to 1000 bytes here; a frame holds 64000.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        zt::SaveLoop loop(zt::saveSourceOf(*project), rows, view);
        zt::SaveRequest r;
        r.outputFile = file;
        r.width = 320;
        r.height = 200;
        const bool failed = loop.save(raw, r) == zt::SaveLoop::Result::Failed;
        const bool told = boxes.boxes.size() == 1 && boxes.boxes[0].text == "Error While Saving" &&
                          boxes.boxes[0].detail == QFile::decodeName(file + "0001.dat");
        _exit(failed && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(file + "0002.dat")));
}

// Saving over pictures of an earlier save on a disk that is full: the save fails with its
// message, and the earlier pictures stay whole, with no temporary file left beside them. A new
// name gets no file at all. The disk is a small memory file system mounted for the check, in a
// child of its own mount namespace, so nothing stays mounted; both need root.
TEST_F(SaveDeliveredTest, ResaveOntoAFullDiskKeepsTheEarlierPictures)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system for the full disk needs root";
    openAnimation(3);
    const zt::SaveModule gif = saver("libsvrlzw.so");
    const zt::FrameRowList rows = zt::frameRowsOf(*project);
    const QByteArray disk = QFile::encodeName(out.path());
    enum Outcome { Kept = 0, NoMount, FirstSaveFailed, NotFull, ResaveNotFailed, WrongMessage, PictureChanged,
                   TemporaryLeft, NewNameWritten };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.constData(), "tmpfs", 0, "size=1m") != 0)
            _exit(NoMount);
        const auto saveTo = [&](const char* name, uint16_t width, uint16_t height) {
            boxes.boxes.clear();
            zt::SaveLoop loop(zt::saveSourceOf(*project), rows, view);
            zt::SaveRequest r;
            r.outputFile = disk + '/' + name;
            r.width = width;
            r.height = height;
            return loop.save(gif, r);
        };
        const auto pictures = [&] {
            std::vector<QByteArray> files;
            for (int n = 1; n <= 3; ++n) {
                QFile f(QFile::decodeName(disk + "/anim000" + QByteArray::number(n) + ".gif"));
                files.push_back(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
            }
            return files;
        };
        if (saveTo("anim", 320, 200) != zt::SaveLoop::Result::Saved)
            _exit(FirstSaveFailed);
        const std::vector<QByteArray> before = pictures();

        // Fills the rest of the disk.
        const int filler = ::open((disk + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
        const std::vector<char> block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(filler);
        if (!full)
            _exit(NotFull);

        // The larger pictures of the new save would not fit even in the room of the old ones.
        if (saveTo("anim", 640, 400) != zt::SaveLoop::Result::Failed)
            _exit(ResaveNotFailed);
        if (boxes.boxes.size() != 1 || boxes.boxes[0].text != "Error While Saving" ||
            boxes.boxes[0].detail != QFile::decodeName(disk + "/anim0001.gif"))
            _exit(WrongMessage);
        if (pictures() != before || readGif(QFile::decodeName(disk + "/anim0001.gif")).width != 320)
            _exit(PictureChanged);
        DIR* d = opendir(disk.constData());
        int temporary = 0;
        while (const dirent* e = d ? readdir(d) : nullptr)
            temporary += QByteArray(e->d_name).endsWith(".tmp") ? 1 : 0;
        if (d)
            closedir(d);
        if (temporary != 0)
            _exit(TemporaryLeft);

        if (saveTo("other", 320, 200) != zt::SaveLoop::Result::Failed ||
            access((disk + "/other0001.gif").constData(), F_OK) == 0)
            _exit(NewNameWritten);
        _exit(Kept);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NoMount)
        GTEST_SKIP() << "no small file system could be mounted here";
    const char* const outcomes[] = {"kept", "no mount", "the first save failed", "the disk did not fill up",
                                    "the save onto the full disk was not a failure",
                                    "not the save error's message", "an earlier picture changed",
                                    "a temporary file was left", "a new name got a file"};
    ASSERT_LT(WEXITSTATUS(status), int(std::size(outcomes)));
    EXPECT_EQ(WEXITSTATUS(status), Kept) << outcomes[WEXITSTATUS(status)];
}

} // namespace
