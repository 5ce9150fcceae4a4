// The preview panel in the real main window, offscreen: projects opened through the preview
// test loader and the delivered DL loader, pictures read back with grab().
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "TestInstallRoot.h"
#include "UnwrittenFifo.h"
#include "dlgen.h"
#include "preview/Preview.h"
#include "preview/PreviewPicture.h"
#include "window/ZoetraWindow.h"

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        root = std::make_unique<zt::test::TestInstallRoot>();
        root->addModule(zt::test::testPlugin("libldrpreviewfake.so"));
        root->addModule(zt::test::builtModule("libldranim.so"));
        window = std::make_unique<ZoetraWindow>(false);
        window->resize(1000, 800);
        window->show();
        panel = window->previewWidget();
        ASSERT_NE(panel, nullptr);
        // Room for a 64 x 48 picture at its own size under the frame list.
        if (auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget()))
            splitter->setSizes({200, 500});
        ASSERT_GE(panel->height(), 300);
    }

    void TearDown() override
    {
        projects.clear();
        window.reset();
        root.reset();
    }

    std::string writeFile(const std::string& bytes, const char* name)
    {
        const QString path = files.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return QFile::encodeName(path).toStdString();
    }

    Project* open(const std::string& path, uint32_t maxFrameDuration = 40)
    {
        QString error;
        projects.push_back(std::make_unique<Project>(path.c_str(), QPixmap(), error, window.get()));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        Project* p = projects.back().get();
        // Filled by the window's frame set-up when it shows a project.
        p->maxFrameDuration = maxFrameDuration;
        panel->setProject(p);
        return p;
    }

    // A project of the preview test loader; `lines` are its key=value lines.
    Project* load(const std::string& lines, const char* name = "clip.pvf")
    {
        return open(writeFile("ZTPREVIEWFAKE\n" + lines, name));
    }

    int decodes()
    {
        const QByteArray path = QFile::encodeName(root->modules() + QStringLiteral("/libldrpreviewfake.so"));
        void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(lib, nullptr);
        if (!lib)
            return -1;
        auto count = reinterpret_cast<int (*)()>(dlsym(lib, "previewFakeDecodes"));
        const int n = count ? count() : -1;
        dlclose(lib);
        return n;
    }

    QImage picture() { return panel->videoWidget()->grab().toImage(); }

    static bool allBlack(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0))
                    return false;
        return true;
    }

    QTreeWidgetItem* row(Project* p, int n) { return p->GetFrame(n)->viewItem(); }

    apptest::TempHome home;
    QTemporaryDir files;
    std::unique_ptr<zt::test::TestInstallRoot> root;
    std::unique_ptr<ZoetraWindow> window;
    std::vector<std::unique_ptr<Project>> projects;
    Preview* panel = nullptr;
};

struct PixelCase {
    const char* format;
    QRgb frame1At3x2;
    QRgb frame1At10x5;
    QRgb frame2At3x2;
};

TEST_F(PreviewTest, PicturesShowAsTheLoaderDecodedThem)
{
    // The loader's pictures (see preview_loader.cpp) at frame 1 and 2; 64 x 48 is never scaled.
    const PixelCase cases[] = {
        // index frame + x + 2y through the palette (i, 255 - i, 7i)
        {"LUT8", qRgb(8, 247, 56), qRgb(21, 234, 147), qRgb(9, 246, 63)},
        // bytes blue 4x, green 4y, red 10 x frame
        {"BGR3", qRgb(10, 8, 12), qRgb(10, 20, 40), qRgb(20, 8, 12)},
        // red = frame, green = x, blue = y, each 5 bits shifted left by 3
        {"R555", qRgb(8, 24, 16), qRgb(8, 80, 40), qRgb(16, 24, 16)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.format);
        load(std::string("format=") + c.format + "\nwidth=64\nheight=48\nframes=3\n");
        ASSERT_EQ(panel->videoWidget()->size(), QSize(64, 48));
        QImage shown = picture();
        EXPECT_EQ(shown.pixel(3, 2), c.frame1At3x2);
        EXPECT_EQ(shown.pixel(10, 5), c.frame1At10x5);
        panel->setFrame(2, false);
        shown = picture();
        EXPECT_EQ(shown.pixel(3, 2), c.frame2At3x2);
        projects.clear();
    }
}

TEST_F(PreviewTest, PictureIsScaledIntoTheVideoArea)
{
    // A uniform picture stays uniform when scaled: every pixel of frame 1 of this R555 picture
    // is red 8, green 0, blue 0 in its first column and row.
    load("format=R555\nwidth=640\nheight=480\nframes=2\n");
    const QSize area = panel->videoWidget()->size();
    EXPECT_LT(area.width(), 640);
    EXPECT_EQ(area.height(), area.width() * 3 / 4);
    EXPECT_EQ(picture().size(), area);
    EXPECT_EQ(qRed(picture().pixel(0, 0)), 8);
}

TEST_F(PreviewTest, FormatNotCopiedAndBufferNotHadLeaveABlankUsablePanel)
{
    const char* cases[] = {
        "format=RGB3\nwidth=64\nheight=48\nframes=5\n",
        // More than the decoder will allocate: it decodes nothing.
        "format=BGR3\nwidth=65535\nheight=65535\nframes=5\n",
    };
    for (const char* lines : cases) {
        SCOPED_TRACE(lines);
        load(lines);
        EXPECT_TRUE(allBlack(picture()));
        EXPECT_EQ(panel->frameLabel()->text(), "1");
        panel->setFrame(3, false);
        EXPECT_TRUE(allBlack(picture()));
        EXPECT_EQ(panel->frameLabel()->text(), "3");
        EXPECT_EQ(panel->slider()->value(), 3);
        EXPECT_TRUE(panel->slider()->isEnabled());
        projects.clear();
    }
}

TEST_F(PreviewTest, SliderRangeAndTicks)
{
    struct Case {
        int frames;
        bool enabled;
        int maximum;
        int tick;
    };
    const Case cases[] = {{1, false, -1, -1}, {80, true, 80, 10}, {100, true, 100, 10}, {101, true, 101, 10},
                          {250, true, 250, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        load("width=8\nheight=8\nframes=" + std::to_string(c.frames) + "\n");
        QSlider* slider = panel->slider();
        EXPECT_EQ(panel->shownFrame(), 1);
        EXPECT_EQ(panel->frameLabel()->text(), "1");
        EXPECT_EQ(slider->isEnabled(), c.enabled);
        EXPECT_EQ(slider->value(), 1);
        if (c.maximum > 0) {
            EXPECT_EQ(slider->minimum(), 1);
            EXPECT_EQ(slider->maximum(), c.maximum);
            EXPECT_EQ(slider->tickInterval(), c.tick);
        }
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
        EXPECT_FALSE(slider->hasTracking());
        projects.clear();
    }
}

TEST_F(PreviewTest, LabelTexts)
{
    Preview fresh(nullptr, nullptr, window.get());
    EXPECT_EQ(fresh.frameLabel()->text(), "----");
    EXPECT_EQ(fresh.positionLabel()->text(), "--:--:--:---");

    Project* p = load("width=8\nheight=8\nframes=10\ntimecode=40\n");
    panel->setFrame(4, false);
    EXPECT_EQ(panel->frameLabel()->text(), "4");
    EXPECT_EQ(panel->positionLabel()->text(), "00:00:00:120");

    // Frame numbers as time at the project's rate: frame 6 of 25 per second starts at 0.05.
    p->timeSystem = 2;
    p->frameRate = 25;
    panel->setFrame(6, false);
    EXPECT_EQ(panel->positionLabel()->text(), "00:00:00.05");
    // Time system 1 shows milliseconds here too.
    p->timeSystem = 1;
    panel->setFrame(10, false);
    EXPECT_EQ(panel->positionLabel()->text(), "00:00:00:360");

    panel->setProject(nullptr);
    EXPECT_EQ(panel->frameLabel()->text(), "----");
    EXPECT_EQ(panel->positionLabel()->text(), "--:--:---");
    EXPECT_FALSE(panel->slider()->isEnabled());
    EXPECT_FALSE(panel->labelRow()->isVisible());
    // The logo, scaled into the area: not one flat colour.
    const QImage logo = picture();
    ASSERT_FALSE(logo.isNull());
    EXPECT_NE(logo.pixel(logo.width() / 2, logo.height() / 2), logo.pixel(0, 0));

    // Taking away what is not there changes nothing.
    panel->setProject(nullptr);
    EXPECT_EQ(panel->positionLabel()->text(), "--:--:---");
}

TEST_F(PreviewTest, LabelsShowTheirWholeText)
{
    // Frame 3 of frames lasting 3723.456 s starts at 2 h 4 min 6.912 s: a text wider than the
    // "--:--:--:---" the label first held in most fonts.
    load("width=64\nheight=48\nframes=3\ntimecode=3723456\n");
    panel->setFrame(3, false);
    QLabel* label = panel->positionLabel();
    ASSERT_EQ(label->text(), "02:04:06:912");
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the time is cut off";
    const QRect row = panel->labelRow()->geometry();
    EXPECT_LE(label->geometry().right(), row.width() - 1);
    EXPECT_GE(row.left(), 0);
    EXPECT_LE(row.right(), panel->width() - 1);
    EXPECT_LE(std::abs(row.left() - (panel->width() - 1 - row.right())), 1) << "the row stays centred";
}

TEST_F(PreviewTest, LabelsFollowALargerFont)
{
    load("width=64\nheight=48\nframes=3\ntimecode=40\n");
    panel->setFrame(2, false);
    QFont big = panel->font();
    big.setPointSize(big.pointSize() * 2 + 6);
    panel->setFont(big);
    for (QLabel* label : panel->labelRow()->findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << " is cut off";
        EXPECT_LE(label->geometry().right(), panel->labelRow()->width() - 1) << label->text().toStdString();
    }
}

TEST_F(PreviewTest, LabelRowFollowsTheWindowFontAndTheLanguage)
{
    // The Font command changes the font of every widget and the language switch the texts:
    // the row's labels must still show all of their texts, in the language chosen.
    const QFont font = QApplication::font();
    struct Restore {
        QFont font;
        QFont windowFont;
        ZoetraWindow* window;
        ~Restore()
        {
            window->languageEnglish();
            QApplication::setFont(font);
            window->setFont(windowFont);
        }
    } restore{font, window->font(), window.get()};

    load("width=64\nheight=48\nframes=10\ntimecode=40\n");
    panel->setFrame(4, false);
    auto texts = [&] {
        QStringList shown;
        for (QLabel* label : panel->labelRow()->findChildren<QLabel*>())
            shown << label->text();
        return shown;
    };
    auto whole = [&] {
        for (QLabel* label : panel->labelRow()->findChildren<QLabel*>())
            if (label->width() < label->sizeHint().width())
                return false;
        const QRect row = panel->labelRow()->geometry();
        return row.left() >= 0 && row.right() <= panel->width() - 1;
    };
    ASSERT_TRUE(whole());

    // As the Font command sets it: for the application and for the window, whose font came
    // from the settings.
    QFont larger = window->font();
    larger.setPointSize(std::max(larger.pointSize(), 8) * 2);
    QApplication::setFont(larger);
    window->setFont(larger);
    EXPECT_TRUE(apptest::waitFor(whole, 2000)) << "a label of the row is cut off in the larger font";

    window->languageGerman();
    EXPECT_TRUE(texts().contains("Bild:")) << texts().join(' ').toStdString();
    EXPECT_TRUE(texts().contains("Position:"));
    EXPECT_FALSE(texts().contains("Frame:"));
    EXPECT_TRUE(whole());

    window->languageEnglish();
    EXPECT_TRUE(texts().contains("Frame:")) << texts().join(' ').toStdString();
    EXPECT_TRUE(whole());
}

TEST_F(PreviewTest, MainWindowGivesTheLogoItsOwnSize)
{
    // A main window as the program first opens it, without sizes the user gave the splitter.
    window = std::make_unique<ZoetraWindow>(false);
    window->resize(1000, 800);
    window->show();
    Preview* fresh = window->previewWidget();
    ASSERT_TRUE(apptest::waitFor([&] { return fresh->videoWidget()->isVisible(); }, 2000));
    EXPECT_EQ(fresh->videoWidget()->size(), QSize(240, 180));
}

TEST_F(PreviewTest, SliderShowsItsFrameAndSelectsItsRowOnce)
{
    Project* p = load("width=8\nheight=8\nframes=30\ntimecode=40\n");
    QTreeWidget* list = window->frameView();
    row(p, 2)->setSelected(true);

    const int before = decodes();
    panel->slider()->setValue(17);
    EXPECT_EQ(decodes() - before, 1);
    EXPECT_EQ(panel->frameLabel()->text(), "17");
    EXPECT_EQ(panel->positionLabel()->text(), "00:00:00:640");
    EXPECT_EQ(list->currentItem(), row(p, 17));
    EXPECT_TRUE(row(p, 17)->isSelected());
    EXPECT_TRUE(row(p, 2)->isSelected()) << "rows selected before stay selected";

    // The same frame again: repainted, not decoded, and the list is not touched.
    row(p, 17)->setSelected(false);
    panel->setFrame(17, false);
    panel->setFrame(17, true);
    EXPECT_EQ(decodes() - before, 1);
    EXPECT_FALSE(row(p, 17)->isSelected());

    // Asked for without scrolling: shown, but the current row stays.
    panel->setFrame(5, false);
    EXPECT_EQ(decodes() - before, 2);
    EXPECT_EQ(panel->frameLabel()->text(), "5");
    EXPECT_EQ(panel->slider()->value(), 5);
    EXPECT_EQ(list->currentItem(), row(p, 17));
}

TEST_F(PreviewTest, SliderMovedBackAfterAListClickShowsItsFrame)
{
    // The handle is dragged (or not at all), a row of the list is clicked, and the handle is
    // dragged back to where it was: the panel must follow the handle again.
    struct Case {
        int dragged; // 0: the handle was never moved
        int clicked;
        int back;
    };
    const Case cases[] = {{0, 8, 1}, {17, 5, 17}, {17, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dragged << " " << c.clicked << " " << c.back);
        load("width=8\nheight=8\nframes=30\ntimecode=40\n");
        QSlider* slider = panel->slider();
        if (c.dragged)
            slider->setValue(c.dragged);
        panel->setFrame(c.clicked, false);
        ASSERT_EQ(slider->value(), c.clicked);
        slider->setValue(c.back);
        EXPECT_EQ(panel->shownFrame(), c.back);
        EXPECT_EQ(panel->frameLabel()->text(), QString::number(c.back));
        EXPECT_EQ(slider->value(), c.back);
        projects.clear();
    }
}

TEST_F(PreviewTest, FrameNumbersOutsideTheProjectChangeNothing)
{
    load("width=8\nheight=8\nframes=10\n");
    panel->setFrame(4, false);
    const int before = decodes();
    for (int n : {0, -1, 11, 1000000})
        panel->setFrame(n, true);
    EXPECT_EQ(decodes(), before);
    EXPECT_EQ(panel->shownFrame(), 4);
    EXPECT_EQ(panel->frameLabel()->text(), "4");
    EXPECT_EQ(panel->slider()->value(), 4);
}

TEST_F(PreviewTest, SoundAreaShowsTheFramesWave)
{
    struct Case {
        int soundByte;
        bool fullHeight; // 255: lines over the whole height; 127: only the middle row
    };
    for (const Case c : {Case{255, true}, Case{127, false}}) {
        SCOPED_TRACE(c.soundByte);
        // 8000 mono 8-bit samples a second, 40 ms a frame: 320 bytes per frame.
        load("width=64\nheight=48\nframes=3\nrate=8000\nbits=8\nchannels=1\nsoundByte=" +
             std::to_string(c.soundByte) + "\n");
        ASSERT_TRUE(panel->hasSoundReader());
        EXPECT_EQ(panel->soundHeight(), 30);
        AudioWidget* area = panel->audioWidget();
        EXPECT_TRUE(area->isVisible());
        EXPECT_EQ(area->size(), QSize((panel->width() / 3) * 2, 30));
        EXPECT_EQ(panel->frameRecord().audioSize, 320u);

        const QImage wave = area->grab().toImage();
        const int mid = area->width() / 2;
        EXPECT_EQ(wave.pixel(0, 10), QColor(Qt::darkGray).rgb()) << "left frame line";
        EXPECT_EQ(wave.pixel(5, 0), qRgb(255, 255, 255)) << "top frame line";
        EXPECT_EQ(wave.pixel(mid, 14), qRgb(255, 255, 255));
        EXPECT_EQ(wave.pixel(mid, 3) == qRgb(255, 255, 255), c.fullHeight);
        projects.clear();
    }
}

TEST_F(PreviewTest, SoundReaderThatCannotStartLeavesNoSoundArea)
{
    // The sound reader opens the file for itself; gone, or replaced by a named pipe nobody
    // writes to, it cannot, and the panel does not wait for a writer.
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "replaced by a named pipe" : "gone");
        const std::string path =
            writeFile("ZTPREVIEWFAKE\nwidth=64\nheight=48\nframes=3\nrate=8000\n", pipe ? "piped.pvf" : "gone.pvf");
        QString error;
        projects.push_back(std::make_unique<Project>(path.c_str(), QPixmap(), error, window.get()));
        ASSERT_TRUE(error.isEmpty());
        ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
        std::optional<zt::test::UnwrittenFifo> fifo;
        if (pipe) {
            fifo.emplace(path);
            ASSERT_TRUE(fifo->made());
            EXPECT_TRUE(fifo->runsWithoutWaiting([&] { panel->setProject(projects.back().get()); }))
                << "the sound reader waited on the pipe";
        } else {
            panel->setProject(projects.back().get());
        }
        EXPECT_FALSE(panel->hasSoundReader());
        EXPECT_EQ(panel->soundHeight(), 0);
        EXPECT_FALSE(panel->audioWidget()->isVisible());
        EXPECT_EQ(panel->frameLabel()->text(), "1");
    }
}

TEST_F(PreviewTest, DeletedPanelClosesItsSoundReader)
{
    auto count = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    };
    Project* p = load("width=8\nheight=8\nframes=3\nrate=8000\n");
    const auto before = count();
    {
        Preview other(nullptr, nullptr, window.get());
        other.setProject(p);
        ASSERT_TRUE(other.hasSoundReader());
        EXPECT_EQ(count(), before + 1);
    }
    // The leak checker of the sanitizer build also sees the decoder's buffer go.
    EXPECT_EQ(count(), before);
}

TEST_F(PreviewTest, ProjectChangedWhileEventsRunIsNotTouchedAfterwards)
{
    // The panel lets events run after it paints a frame's sound; one of them changes the project.
    Project* other = load("width=8\nheight=8\nframes=4\n", "other.pvf");
    Project* withSound = load("width=8\nheight=8\nframes=10\nrate=8000\n", "sound.pvf");
    ASSERT_TRUE(panel->hasSoundReader());

    QTimer::singleShot(0, panel, [this] { panel->setProject(nullptr); });
    panel->setFrame(5, false);
    EXPECT_EQ(panel->project(), nullptr);
    EXPECT_EQ(panel->frameLabel()->text(), "----");
    EXPECT_EQ(panel->positionLabel()->text(), "--:--:---");
    EXPECT_EQ(panel->slider()->value(), panel->slider()->minimum()) << "the slider was set back, not to 5";

    panel->setProject(withSound);
    QTimer::singleShot(0, panel, [this, other] { panel->setProject(other); });
    panel->setFrame(5, false);
    EXPECT_EQ(panel->project(), other);
    EXPECT_EQ(panel->shownFrame(), 1);
    EXPECT_EQ(panel->frameLabel()->text(), "1");
    EXPECT_EQ(panel->slider()->maximum(), 4);
    EXPECT_EQ(panel->slider()->value(), 1);
    panel->setProject(nullptr);
}

// Right-clicks the panel; answers the popup that opened, closed again, or null.
QMenu* rightClick(QWidget* target, QStringList* titles = nullptr)
{
    QMenu* seen = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = menu;
            if (titles)
                for (QAction* a : menu->actions())
                    titles->append(a->text());
            menu->close();
        }
    });
    watch.start(10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    apptest::waitFor([] { return false; }, 50);
    return seen;
}

TEST_F(PreviewTest, SavePopupOnlyWithAProject)
{
    EXPECT_EQ(rightClick(panel), nullptr);
    EXPECT_EQ(rightClick(panel->videoWidget()), nullptr);

    load("width=64\nheight=48\nframes=3\n");
    QStringList titles;
    EXPECT_EQ(rightClick(panel->videoWidget(), &titles), panel->popupMenu());
    EXPECT_EQ(titles, QStringList({"Save Animation as", "Save Picture as", "Save Sound as"}));
}

TEST_F(PreviewTest, SavePopupEntriesCarryTheirIds)
{
    const QList<QAction*> menus = panel->popupMenu()->actions();
    ASSERT_EQ(menus.size(), 3);
    const std::vector<std::vector<std::pair<int, QString>>> expected = {
        {{78, "AVI"}, {79, "FLC"}, {80, "FLI"}, {81, "GIF-Anim"}, {82, "MPEG-I"}, {83, "MPEG-I/II"}, {84, "Quicktime"}},
        {{86, "BMP"}, {87, "GIF"}, {88, "JPEG"}, {89, "TGA"}, {90, "Video Data"}},
        {{92, "MPEG-Audio"}, {93, "WAV"}},
    };
    const int titles[] = {77, 85, 91};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(menus[m]->data().toInt(), titles[m]);
        ASSERT_NE(menus[m]->menu(), nullptr);
        const QList<QAction*> entries = menus[m]->menu()->actions();
        ASSERT_EQ(entries.size(), qsizetype(expected[m].size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->data().toInt(), expected[m][size_t(i)].first);
            EXPECT_EQ(entries[i]->text(), expected[m][size_t(i)].second);
        }
    }
    EXPECT_EQ(panel->popupMenu()->parentWidget(), nullptr);
}

TEST_F(PreviewTest, PanelLayoutForProjectAndLogo)
{
    Preview standalone(nullptr, nullptr, window.get());
    standalone.resize(600, 600);
    standalone.show();
    // No project: the 240 x 180 logo fits.
    EXPECT_EQ(standalone.videoWidget()->size(), QSize(240, 180));
    EXPECT_FALSE(standalone.labelRow()->isVisible());
    EXPECT_FALSE(standalone.slider()->isVisible());

    // 640 x 480 in a panel 600 wide: 400 x 300, centred, with the labels above and the slider below.
    Project* p = load("format=BGR3\nwidth=640\nheight=480\nframes=3\n");
    standalone.setProject(p);
    VideoWidget* video = standalone.videoWidget();
    EXPECT_EQ(video->size(), QSize(400, 300));
    EXPECT_EQ(video->x(), 100);
    EXPECT_TRUE(standalone.labelRow()->isVisible());
    EXPECT_TRUE(standalone.slider()->isVisible());
    EXPECT_LT(standalone.labelRow()->geometry().bottom(), video->y());
    EXPECT_GT(standalone.slider()->y(), video->geometry().bottom());

    // A panel lower than the label row and the slider still lays out, with no picture.
    standalone.resize(600, 20);
    EXPECT_EQ(video->size(), QSize(0, 0));
    standalone.setProject(nullptr);
}

TEST_F(PreviewTest, DlAnimationThroughTheDeliveredLoader)
{
    dlgen::Animation anim;
    anim.screens = 2;
    anim.showAll(2);
    const std::string path = (files.path() + QStringLiteral("/anim.dl")).toStdString();
    ASSERT_TRUE(dlgen::writeFile(anim, path));
    Project* p = open(path);
    ASSERT_EQ(p->projectData.frameCount, 2u);

    // The test palette's entry i: red and blue i & 63, green 63 - (i & 63), in 6 bits.
    auto colour = [](uint8_t index) {
        const int v = index & 63;
        return qRgb(v * 255 / 63, (63 - v) * 255 / 63, v * 255 / 63);
    };
    for (uint32_t frame : {1u, 2u}) {
        SCOPED_TRACE(frame);
        panel->setFrame(int(frame), false);
        QImage copy(320, 200, QImage::Format_RGB32);
        panel->copyFrameToPS(&copy, 320, 200, true);
        for (auto [x, y] : {std::pair{0u, 0u}, {17u, 3u}, {319u, 199u}, {160u, 100u}})
            EXPECT_EQ(copy.pixel(int(x), int(y)), colour(dlgen::pixel(frame - 1, y, x))) << x << "," << y;
    }
    EXPECT_FALSE(allBlack(picture()));
}

} // namespace
