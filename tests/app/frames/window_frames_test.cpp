// The Frames menu in the real main window: the dialogs the commands ask with, the rows, times
// and menu states a user sees afterwards.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FramesFixture.h"
#include "MenuIds.h"
#include "dlgen.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/ZTListBox.h"
#include "dialogs/ZTRange.h"
#include "dialogs/ZTTimecode.h"
#include "preview/Preview.h"
#include "window/ListViews.h"
#include "window/ZoetraWindow.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zt::test {
namespace {

class WindowFramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }

    void SetUp() override
    {
        qputenv("HOME", home.path().toLocal8Bit());
        root = std::make_unique<TestInstallRoot>();
        root->addModule(testPlugin("libldrframesfake.so"));
        root->addModule(builtModule("libldranim.so"));
        window = std::make_unique<ZoetraWindow>(false);
    }

    void TearDown() override
    {
        window->closeAll();
        window.reset();
        root.reset();
    }

    QString filePath(const QString& name) const { return files.path() + QLatin1Char('/') + name; }

    // Opens a file of the scripted frames loader through the window, as File > Open does.
    Project* open(const std::string& lines, const QString& name = QStringLiteral("clip.fr"), int size = 0)
    {
        QFile f(filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(framesScript(lines, size));
        f.close();
        window->loadProject(QFile::encodeName(filePath(name)).constData(), false);
        Project* p = window->currentProject();
        EXPECT_NE(p, nullptr);
        // The preview selected the row of the frame it shows; the tests choose their own rows.
        rows().clearSelection();
        return p;
    }

    QTreeWidget& rows() { return *window->frameView(); }

    std::vector<int> selectedRows() { return selectedRowNumbers(rows()); }
    void selectRows(const std::vector<int>& numbers) { selectRowNumbers(rows(), numbers); }
    std::vector<QString> column(int c) { return columnTexts(rows(), c); }
    std::vector<uint32_t> chain(Project* p) { return recordChain(*p); }
    std::vector<uint32_t> rowRecords() { return rowRecordNumbers(rows()); }

    // The record the preview decodes for frame n, read from the picture the scripted loader
    // filled with the record's number.
    int previewShows(int n)
    {
        Preview* preview = window->previewWidget();
        preview->setFrame(n, false);
        ZTDecoder* decoder = preview->frameDecoder();
        if (preview->shownFrame() != n || !decoder || !decoder->displayData.pixels)
            return -1;
        return decoder->displayData.pixels[0];
    }

    // Runs `command`, which opens a modal dialog of type D; `answer` fills it in and returns
    // whether to accept it. The dialog is closed whatever happens, so a failing check cannot
    // leave the test waiting on it.
    template <typename D>
    QString answerDialog(const std::function<void()>& command, const std::function<bool(D*)>& answer)
    {
        QString caption;
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || seen)
                return;
            seen = true;
            caption = modal->windowTitle();
            auto* dialog = qobject_cast<D*>(modal);
            const bool accept = dialog && answer(dialog);
            if (auto* d = qobject_cast<QDialog*>(modal))
                accept ? d->accept() : d->reject();
            else
                modal->close();
        });
        poll.start();
        command();
        poll.stop();
        EXPECT_TRUE(seen) << "no dialog was shown";
        return caption;
    }

    QTemporaryDir home;
    QTemporaryDir files;
    std::unique_ptr<TestInstallRoot> root;
    std::unique_ptr<ZoetraWindow> window;
};

const char* const kTenFrames = "kind=2\nframes=10\ncodecs=7,3,7,7,3,3,7,3,3,7\ncodecTable=Seven:7,Three:3\n";

TEST_F(WindowFramesTest, MenuItemsSelectDeselectAndInvert)
{
    open(kTenFrames);
    window->menuItem(MenuId::SelectAll)->trigger();
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    window->menuItem(MenuId::Invert)->trigger();
    EXPECT_EQ(selectedRows(), std::vector<int>{});
    selectRows({2});
    window->menuItem(MenuId::Invert)->trigger();
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(savedFrames(*window->currentProject()), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
    window->menuItem(MenuId::DeselectAll)->trigger();
    EXPECT_EQ(selectedRows(), std::vector<int>{});
    // The status line tells nothing once the command is over.
    EXPECT_EQ(window->statusInfoText()->text(), "");
}

struct RangeAnswer {
    const char* name;
    bool select;
    std::vector<int> before;
    const char* from;
    const char* to;
    bool accept;
    std::vector<int> expected;
};

void PrintTo(const RangeAnswer& a, std::ostream* os)
{
    *os << a.name;
}

class WindowRangeTest : public WindowFramesTest, public ::testing::WithParamInterface<RangeAnswer> {};

TEST_P(WindowRangeTest, RangeDialogDecidesTheRows)
{
    const RangeAnswer& a = GetParam();
    open(kTenFrames);
    selectRows(a.before);
    QString firstShown, lastShown;
    const QString caption = answerDialog<ZTRange>(
        [&] { window->menuItem(a.select ? MenuId::SelectRange : MenuId::DeselectRange)->trigger(); },
        [&](ZTRange* d) {
            const QList<QLineEdit*> entries = d->findChildren<QLineEdit*>();
            if (entries.size() != 2)
                return false;
            firstShown = entries[0]->text();
            lastShown = entries[1]->text();
            entries[0]->setText(QString::fromLatin1(a.from));
            entries[1]->setText(QString::fromLatin1(a.to));
            return a.accept;
        });
    EXPECT_EQ(caption, a.select ? "Select Range" : "Deselect Range");
    EXPECT_EQ(firstShown, "1");
    EXPECT_EQ(lastShown, "10");
    EXPECT_EQ(selectedRows(), a.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowRangeTest,
    ::testing::Values(RangeAnswer{"ThreeToFive", true, {}, "3", "5", true, {3, 4, 5}},
                      RangeAnswer{"Cancelled", true, {}, "3", "5", false, {}},
                      RangeAnswer{"FromAboveTo", true, {}, "5", "3", true, {}},
                      RangeAnswer{"PastTheEnd", true, {}, "9", "400", true, {9, 10}},
                      // A number too long for the entry reads as 0, which lies before the first row.
                      RangeAnswer{"TooLongANumber", true, {}, "9", "99999999999999", true, {}},
                      RangeAnswer{"Deselect", false, {1, 2, 3, 4}, "2", "3", true, {1, 4}},
                      RangeAnswer{"EmptyEntriesReadAsZero", true, {}, "", "", true, {1}}),
    [](const ::testing::TestParamInfo<RangeAnswer>& info) { return std::string(info.param.name); });

TEST_F(WindowFramesTest, CompressionDialogListsTheCodecsInTableOrder)
{
    open(kTenFrames);
    QStringList entries;
    const QString caption = answerDialog<ZTListBox>(
        [&] { window->menuItem(MenuId::SelectCompression)->trigger(); },
        [&](ZTListBox* d) {
            auto* list = d->findChild<QListWidget*>();
            if (!list)
                return false;
            for (int i = 0; i < list->count(); ++i)
                entries.append(list->item(i)->text());
            list->setCurrentRow(1);
            return true;
        });
    EXPECT_EQ(caption, "Select Compression");
    EXPECT_EQ(entries, (QStringList{"Seven", "Three"}));
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 5, 6, 8, 9}));

    // No entry chosen counts as the first one.
    const QString second = answerDialog<ZTListBox>(
        [&] { window->menuItem(MenuId::DeselectCompression)->trigger(); },
        [&](ZTListBox* d) {
            if (auto* list = d->findChild<QListWidget*>())
                list->setCurrentRow(-1);
            return true;
        });
    EXPECT_EQ(second, "Deselect Compression");
    window->selectAll();
    answerDialog<ZTListBox>([&] { window->deselectCompression(); }, [&](ZTListBox* d) {
        if (auto* list = d->findChild<QListWidget*>())
            list->setCurrentRow(-1);
        return true;
    });
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 5, 6, 8, 9}));
}

TEST_F(WindowFramesTest, SortedPicturesShowTheirOrderEverywhere)
{
    Project* p = open("kind=2\nframes=3\n");
    const char* names[] = {"/d/c.gif", "/d/A.gif", "/d/b.gif"};
    int i = 0;
    for (Frame* f = p->frameHead; f; f = f->nextFrame(), ++i) {
        std::free(f->frameData()->sourcePath);
        f->frameData()->sourcePath = Frame::makeSourcePath(names[i]);
    }
    window->menuItem(MenuId::SortByName)->trigger();
    EXPECT_EQ(chain(p), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(rowRecords(), (std::vector<uint32_t>{2, 3, 1}));
    window->menuItem(MenuId::SortByNameInverse)->trigger();
    EXPECT_EQ(chain(p), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(rowRecords(), (std::vector<uint32_t>{1, 3, 2}));
}

TEST_F(WindowFramesTest, SortedAnimationIsNumberedAndTimedAgain)
{
    window->mainSettings()->timeSystem = 0; // HH:MM:SS:mmm
    Project* p = open("kind=1\nframes=3\nsizes=300,100,200\ntimecodes=30,10,20\n");
    window->sortFramesBySize();
    EXPECT_EQ(chain(p), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(rowRecords(), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(column(1), (std::vector<QString>{"     1", "     2", "     3"}));
    EXPECT_EQ(column(4), (std::vector<QString>{"100", "200", "300"}));
    // Each row shows its frame's start time in the new order.
    EXPECT_EQ(column(2), (std::vector<QString>{"00:00:00:000", "00:00:00:010", "00:00:00:030"}));
    EXPECT_EQ(previewShows(3), 1);
    EXPECT_EQ(previewShows(1), 2);
    EXPECT_EQ(previewShows(2), 3);
}

// A list the user turned upside down by its header still shows frame 1 first in the preview
// and the save: the records follow the frames' order, not the rows'.
TEST_F(WindowFramesTest, ReversedListSortsTheFramesNotTheRows)
{
    Project* p = open("kind=1\nframes=3\nsizes=300,100,200\n");
    rows().sortByColumn(1, Qt::DescendingOrder);
    window->sortFramesBySize();
    EXPECT_EQ(chain(p), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(rowRecords(), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(column(1), (std::vector<QString>{"     3", "     2", "     1"}));
    EXPECT_EQ(previewShows(1), 2);
    EXPECT_EQ(previewShows(3), 1);
    // The top two rows are frames 3 and 2; a save takes them as frames, 2 before 3.
    rows().clearSelection();
    selectRows({1, 2});
    EXPECT_EQ(savedFrames(*p), (std::vector<uint32_t>{3, 1}));
}

TEST_F(WindowFramesTest, RemovingFramesKeepsTheRest)
{
    Project* p = open("kind=2\nframes=5\n");
    // The preview holds frame 4 as the frames go.
    ASSERT_EQ(previewShows(4), 4);
    rows().clearSelection();
    selectRows({2, 4});
    // Whatever the list tells the window while the frames go must name a frame of the chain,
    // with the records linked as the chain runs: the window decodes what it hears at once.
    int misleading = 0;
    QObject::connect(&rows(), &QTreeWidget::currentItemChanged, &rows(), [&](QTreeWidgetItem* item) {
        auto* row = dynamic_cast<FrameViewItem*>(item);
        if (!row)
            return;
        std::vector<uint32_t> frames;
        bool found = false;
        for (Frame* f = p->frameHead; f; f = f->nextFrame()) {
            frames.push_back(f->frameData()->loaderData);
            found = found || f == row->frame();
        }
        if (!found || chain(p) != frames)
            ++misleading;
    });
    window->menuItem(MenuId::RemoveFrames)->trigger();
    EXPECT_EQ(chain(p), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(rowRecords(), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(misleading, 0);
    EXPECT_EQ(previewShows(3), 5);
    EXPECT_EQ(previewShows(2), 3);
    EXPECT_EQ(window->currentProject(), p);
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 1);
    rows().clearSelection();
    selectRows({1, 3});
    EXPECT_EQ(savedFrames(*p), (std::vector<uint32_t>{1, 5}));
}

// The rows are made again after a removal, so nothing stays selected that the user did not
// choose: a second Remove Frames with nothing selected takes nothing either.
TEST_F(WindowFramesTest, RemovingWithNothingSelectedRemovesNothing)
{
    Project* p = open("kind=2\nframes=3\n");
    ASSERT_TRUE(selectedRows().empty());
    for (int press = 1; press <= 2; ++press) {
        window->menuItem(MenuId::RemoveFrames)->trigger();
        EXPECT_EQ(chain(p), (std::vector<uint32_t>{1, 2, 3})) << press;
        EXPECT_EQ(rowRecords(), (std::vector<uint32_t>{1, 2, 3})) << press;
        EXPECT_EQ(selectedRows(), std::vector<int>{}) << press;
    }
}

TEST_F(WindowFramesTest, RemovingEveryFrameClosesTheProject)
{
    // Animations: a second picture file would join the first picture project.
    Project* first = open("kind=1\nframes=2\n", QStringLiteral("first.fr"));
    Project* second = open("kind=1\nframes=3\n", QStringLiteral("second.fr"));
    ASSERT_NE(first, second);
    window->selectAll();
    window->removeFrames();
    ASSERT_EQ(window->projectView()->topLevelItemCount(), 1);
    EXPECT_EQ(window->currentProject(), first);
    EXPECT_EQ(rows().topLevelItemCount(), 2);

    window->selectAll();
    window->removeFrames();
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->currentProject(), nullptr);
    EXPECT_EQ(rows().topLevelItemCount(), 0);
    EXPECT_EQ(window->statusPercentText()->text(), "0 Projects loaded.");
}

TEST_F(WindowFramesTest, GlobalTimecodeRetimesEveryFrame)
{
    window->mainSettings()->timeSystem = 2; // HH:MM:SS.FF
    Project* p = open("kind=2\nframes=27\nglobalTimecode=100\ntimecodes=100,100,100\n");
    int shown = 0;
    const QString caption = answerDialog<ZTTimecode>([&] { window->menuItem(MenuId::GlobalTimecode)->trigger(); },
                                                     [&](ZTTimecode* d) {
                                                         auto* spin = d->findChild<QSpinBox*>();
                                                         if (!spin)
                                                             return false;
                                                         shown = spin->value();
                                                         spin->setValue(40);
                                                         return true;
                                                     });
    EXPECT_EQ(caption, "Global Timecode");
    EXPECT_EQ(shown, 100);
    for (Frame* f = p->frameHead; f; f = f->nextFrame())
        EXPECT_EQ(f->frameData()->timecode, 40u);
    // 40 ms a frame: 25 frames a second.
    const std::vector<QString> times = column(2);
    ASSERT_EQ(times.size(), 27u);
    EXPECT_EQ(times[0], "00:00:00.00");
    EXPECT_EQ(times[1], "00:00:00.01");
    EXPECT_EQ(times[24], "00:00:00.24");
    EXPECT_EQ(times[25], "00:00:01.00");
}

// The dialog holds the time to 1..1000000 ms; what it shows is what the frames get.
TEST_F(WindowFramesTest, GlobalTimecodeOutsideTheDialogsRange)
{
    const struct {
        const char* global;
        int shown;
    } cases[] = {{"0", 1}, {"5000000", 1000000}};
    for (const auto& c : cases) {
        Project* p = open(std::string("kind=2\nframes=2\nglobalTimecode=") + c.global + "\n", QString::fromLatin1(c.global) + ".fr");
        int shown = 0;
        answerDialog<ZTTimecode>([&] { window->globalTimecode(); }, [&](ZTTimecode* d) {
            auto* spin = d->findChild<QSpinBox*>();
            shown = spin ? spin->value() : -1;
            return true;
        });
        EXPECT_EQ(shown, c.shown) << c.global;
        for (Frame* f = p->frameHead; f; f = f->nextFrame())
            EXPECT_EQ(f->frameData()->timecode, uint32_t(c.shown)) << c.global;
        window->closeAll();
    }
}

TEST_F(WindowFramesTest, LocalTimecodesRetimeTheSelectedFrames)
{
    window->mainSettings()->timeSystem = 1; // thousandths of a second
    Project* p = open("kind=2\nframes=4\ntimecodes=100,100,100,100\n");
    selectRows({2, 3});
    int shown = 0;
    const QString caption = answerDialog<ZTTimecode>([&] { window->menuItem(MenuId::LocalTimecodes)->trigger(); },
                                                     [&](ZTTimecode* d) {
                                                         auto* spin = d->findChild<QSpinBox*>();
                                                         if (!spin)
                                                             return false;
                                                         shown = spin->value();
                                                         spin->setValue(120);
                                                         return true;
                                                     });
    EXPECT_EQ(caption, "Local Timecode");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(column(2), (std::vector<QString>{"100/1000 Sec", "120/1000 Sec", "120/1000 Sec", "100/1000 Sec"}));
    (void)p;

    // A cancelled dialog changes nothing.
    answerDialog<ZTTimecode>([&] { window->localTimecodes(); }, [](ZTTimecode* d) {
        if (auto* spin = d->findChild<QSpinBox*>())
            spin->setValue(999);
        return false;
    });
    EXPECT_EQ(column(2), (std::vector<QString>{"100/1000 Sec", "120/1000 Sec", "120/1000 Sec", "100/1000 Sec"}));
}

TEST_F(WindowFramesTest, CacheItemShowsWhetherTheDataIsHeld)
{
    // CACHEABLE: 0x100.
    Project* p = open("kind=1\nframes=2\nflags=0x100\nsizes=10,10\noffsets=100,200\n", QStringLiteral("clip.fr"), 1024);
    std::vector<QString> messages;
    const zt::ScopedMessageHandler boxes([&](const zt::MessageRequest& r) {
        messages.push_back(r.text);
        return QMessageBox::Ok;
    });
    ASSERT_TRUE(window->menuItem(MenuId::CacheData)->isEnabled());
    window->menuItem(MenuId::CacheData)->trigger();
    EXPECT_TRUE(window->menuItemChecked(MenuId::CacheData));
    EXPECT_EQ(p->projectData.cached, 1u);
    EXPECT_NE(p->frameHead->frameData()->data, nullptr);
    window->menuItem(MenuId::CacheData)->trigger();
    EXPECT_FALSE(window->menuItemChecked(MenuId::CacheData));
    EXPECT_EQ(p->projectData.cached, 0u);
    EXPECT_EQ(p->frameHead->frameData()->data, nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowFramesTest, FailedCacheLeavesTheItemUncheckedWithoutAMessage)
{
    Project* p = open("kind=1\nframes=2\nflags=0x100\nsizes=10,10\noffsets=100,5000\n", QStringLiteral("clip.fr"), 1024);
    std::vector<QString> messages;
    const zt::ScopedMessageHandler boxes([&](const zt::MessageRequest& r) {
        messages.push_back(r.text);
        return QMessageBox::Ok;
    });
    window->cacheData();
    EXPECT_FALSE(window->menuItemChecked(MenuId::CacheData));
    EXPECT_EQ(p->projectData.cached, 0u);
    EXPECT_NE(p->projectData.readBuffer, nullptr);
    EXPECT_EQ(p->frameHead->frameData()->data, nullptr);
    EXPECT_TRUE(messages.empty());
}

// The project list's popup offers Cache Data for every project. The DL loader reads each
// picture out of its screen through the read buffer, so its frames must keep showing their own
// pictures.
TEST_F(WindowFramesTest, CacheDataLeavesAnUncacheableAnimationAlone)
{
    dlgen::Animation anim;
    anim.format = 1;
    anim.showAll(3);
    ASSERT_TRUE(dlgen::writeFile(anim, filePath(QStringLiteral("three.dl")).toStdString()));
    window->loadProject(QFile::encodeName(filePath(QStringLiteral("three.dl"))).constData(), false);
    Project* p = window->currentProject();
    ASSERT_NE(p, nullptr);
    window->cacheData();
    EXPECT_FALSE(window->menuItemChecked(MenuId::CacheData));
    EXPECT_EQ(p->projectData.cached, 0u);
    for (int n : {3, 2}) {
        Preview* preview = window->previewWidget();
        preview->setFrame(n, false);
        ZTDecoder* decoder = preview->frameDecoder();
        ASSERT_TRUE(decoder && decoder->displayData.pixels);
        const std::vector<uint8_t> expected = dlgen::expectedPicture(1, uint32_t(n - 1));
        const DisplayData& shown = decoder->displayData;
        int wrong = 0;
        for (uint32_t y = 0; y < 100; ++y)
            for (uint32_t x = 0; x < 160; ++x)
                wrong += shown.pixels[size_t(y) * shown.bytesPerLine + x] == expected[size_t(y) * 160 + x] ? 0 : 1;
        EXPECT_EQ(wrong, 0) << "frame " << n;
    }
}

// A cached project that goes is taken out of memory first (LSan would see the blocks).
TEST_F(WindowFramesTest, ClosingACachedProjectReleasesItsData)
{
    open("kind=1\nframes=2\nflags=0x100\nsizes=10,10\noffsets=100,200\n", QStringLiteral("clip.fr"), 1024);
    window->cacheData();
    ASSERT_TRUE(window->menuItemChecked(MenuId::CacheData));
    window->fileClose();
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 0);
}

// A picture appended to a picture list held in memory: the new picture is held too, so it
// shows and saves with its own bytes; when its block cannot be read, the list goes back to its
// files. Either way a raw save writes each picture's bytes.
TEST_F(WindowFramesTest, APictureAppendedToACachedListIsHeldToo)
{
    const struct {
        const char* name;
        int appendedSize; // bytes of the appended picture's file; its block is 20 bytes at 400
        bool held;
    } cases[] = {
        {"the block is there", 1024, true},
        {"the file ends before the block", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CACHEABLE pictures: record 1's block at 300 of its file, record 2's at 400 of its own.
        Project* p = open("kind=2\nflags=0x100\nframes=1\nsizes=20,20\noffsets=300,400\n", QStringLiteral("p1.fr"), 1024);
        ASSERT_NE(p, nullptr);
        window->cacheData();
        ASSERT_TRUE(window->menuItemChecked(MenuId::CacheData));

        QByteArray second = framesScript("kind=2\n");
        second.append(QByteArray(c.appendedSize - int(second.size()), '\x77'));
        const QString secondPath = filePath(QStringLiteral("p2.fr"));
        {
            QFile f(secondPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(second);
        }
        std::vector<QString> messages;
        const zt::ScopedMessageHandler boxes([&](const zt::MessageRequest& r) {
            messages.push_back(r.text);
            return QMessageBox::Ok;
        });
        window->loadProject(QFile::encodeName(secondPath).constData(), false);
        ASSERT_EQ(p->projectData.frameCount, 2u);
        EXPECT_TRUE(messages.empty());
        window->setCurrentProject(p);

        FrameData* first = p->frameHead->frameData();
        FrameData* added = p->frameHead->nextFrame()->frameData();
        EXPECT_EQ(window->menuItemChecked(MenuId::CacheData), c.held);
        EXPECT_EQ(p->projectData.cached, c.held ? 1u : 0u);
        if (c.held) {
            EXPECT_NE(added->data, nullptr);
            if (added->data) {
                EXPECT_EQ(QByteArray(static_cast<const char*>(added->data), 20), QByteArray(20, '\x77'));
            }
            EXPECT_EQ(p->projectData.readBuffer, nullptr);
            // Decoded from memory: the scripted loader fills the picture with the block's first byte.
            EXPECT_EQ(previewShows(2), 0x77);
        } else {
            EXPECT_EQ(first->data, nullptr);
            EXPECT_EQ(added->data, nullptr);
            EXPECT_NE(p->projectData.readBuffer, nullptr);
            EXPECT_GE(p->projectData.readBufferSize, 20u);
        }

        if (c.held) {
            // The raw saver writes what each frame holds.
            QTemporaryDir out;
            const savetest::SaverLibrary raw(builtModule("libsvrraw.so"));
            ASSERT_NE(raw.module.info, nullptr);
            const savetest::RecordedBoxes saveBoxes;
            savetest::RecordingView view;
            const zt::FrameRowList frameRows = zt::frameRowsOf(*p);
            zt::SaveLoop loop(zt::saveSourceOf(*p), frameRows, view);
            zt::SaveRequest request;
            request.outputFile = QFile::encodeName(out.path() + QStringLiteral("/pic"));
            request.width = 8;
            request.height = 4;
            EXPECT_EQ(loop.save(raw.module, request), zt::SaveLoop::Result::Saved);
            EXPECT_TRUE(saveBoxes.boxes.empty());
            const QByteArray firstFile = framesScript("kind=2\nflags=0x100\nframes=1\nsizes=20,20\noffsets=300,400\n", 1024);
            const QByteArray expected[] = {firstFile.mid(300, 20), QByteArray(20, '\x77')};
            for (int n = 0; n < 2; ++n) {
                QFile saved(out.path() + QStringLiteral("/pic%1.dat").arg(n + 1, 4, 10, QLatin1Char('0')));
                ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << n;
                EXPECT_EQ(saved.readAll(), expected[n]) << "frame " << n + 1;
            }
        }
        window->closeAll();
    }
}

// Frames that build on earlier ones: the commands that would take them apart are off, and the
// slots refuse them too.
TEST_F(WindowFramesTest, DeltaFramesCannotBeSortedOrRemoved)
{
    Project* p = open("kind=2\nframes=3\nflags=0x4\nsizes=3,2,1\n");
    for (int id : {MenuId::SortFrames, MenuId::SortByName, MenuId::SortBySize, MenuId::RemoveFrames})
        EXPECT_FALSE(window->menuItem(id)->isEnabled()) << id;
    auto* list = dynamic_cast<FrameView*>(&rows());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->preparePopup());
    EXPECT_FALSE(list->item(MenuId::RemoveFrames)->isEnabled());
    EXPECT_FALSE(list->item(MenuId::SortFrames)->isEnabled());
    window->selectAll();
    window->sortFramesBySize();
    window->removeFrames();
    EXPECT_EQ(chain(p), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(rows().topLevelItemCount(), 3);
}

} // namespace
} // namespace zt::test
