// Opening, loading and closing projects through the real host with the scripted loader.
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FrameViewItem.h"
#include "HostServices.h"
#include "ProjectFixture.h"
#include "ProjectIcons.h"
#include "ProjectViewItem.h"

namespace zt::test {
namespace {

using ProjectTest = ProjectFixture;

// A solid 16×16 pixmap of one fixed colour. Two calls give pictures that `samePicture` treats as
// equal, so a test can hand one to the loader and compare the row icon against a fresh one.
QPixmap animationIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x12, 0x34, 0x56));
    return pixmap;
}

// Collects the frames in forward order by following `nextFrame` from `frameHead`. Tests compare
// the result with `frameList` and the window rows, so the links and the list can be checked
// against each other.
std::vector<Frame*> chain(const Project& project)
{
    std::vector<Frame*> frames;
    for (Frame* f = project.frameHead; f; f = f->nextFrame())
        frames.push_back(f);
    return frames;
}

// The two inputs are a text file that no loader accepts and a path that does not exist. Both must
// give the same error text and leave the window untouched: no rows, no menu calls and no progress
// reports.
TEST_F(ProjectTest, UnknownFormatAddsNoRowAndNoFrame)
{
    // The descriptor count is taken once, before the loop. After each project is destroyed, the
    // count must be back at this baseline, so a failed open may not keep a file open.
    const int descriptors = openDescriptors();
    for (const std::string& path : {writeFile(QStringLiteral("letter.txt"), "just text\n"),
                                    files.path().toStdString() + "/missing.fak"}) {
        SCOPED_TRACE(path);
        QString error;
        auto project = open(path, error);
        EXPECT_EQ(error, QStringLiteral("Unknown File Format"));
        EXPECT_FALSE(project->loaded);
        EXPECT_EQ(project->frameHead, nullptr);
        EXPECT_EQ(project->library, nullptr);
        EXPECT_EQ(window->projects.topLevelItemCount(), 0);
        EXPECT_EQ(window->frames.topLevelItemCount(), 0);
        EXPECT_TRUE(window->menuCalls.empty());
        EXPECT_TRUE(window->percentages.empty());
        project.reset();
        EXPECT_EQ(openDescriptors(), descriptors);
    }
}

// Loaders appear to be tried in name order. This one would be reached first, and it accepts
// everything.
TEST_F(ProjectTest, LoaderLackingAnEntryIsNeverChosen)
{
    // Sorted ahead of the scripted loader and accepting every file, but without decodeFrame.
    root->addModule(testPlugin("libldrprojincomplete.so"), QStringLiteral("libldraaa.so"));
    // The open still reports an unknown format. A loader without `decodeFrame` is passed over, not
    // chosen.
    QString error;
    auto unknown = open(writeFile(QStringLiteral("other.bin"), "anything"), error);
    EXPECT_EQ(error, QStringLiteral("Unknown File Format"));
    unknown.reset();

    // With the incomplete loader still registered, the scripted loader is chosen. Its required
    // entries are bound, and its optional entries are bound only where it has them.
    auto project = load("frameCount=1\n");
    EXPECT_NE(project->loaderDecodeFrame, nullptr);
    // Optional entries stay null when the loader has none.
    EXPECT_EQ(project->loaderSetTimecode, nullptr);
    EXPECT_NE(project->loaderDecodeAudio, nullptr);
}

TEST_F(ProjectTest, AnimationFillsTheWindow)
{
    window->settings.timeSystem = 2;
    const QPixmap icon = animationIcon();
    auto project = load("frameCount=3\nrecords=3\nreadBufferSize=512\nname=Dancing\n", icon);

    const std::vector<Frame*> frames = chain(*project);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(project->frameList, QList<Frame*>(frames.begin(), frames.end()));
    // The loader's `FrameData` records form their own singly linked list through `next`, headed by
    // `projectData.frames`. This list runs parallel to the `Frame` chain. `loaderData` numbers the
    // records 1, 2, 3 in the order the loader made them.
    EXPECT_EQ(project->projectData.frames, frames[0]->frameData());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->prevFrame(), i ? frames[i - 1] : nullptr);
        EXPECT_EQ(frames[i]->frameData()->loaderData, i + 1);
        EXPECT_EQ(frames[i]->frameData()->next, i + 1 < frames.size() ? frames[i + 1]->frameData() : nullptr);
    }
    EXPECT_EQ(window->frames.topLevelItemCount(), 3);
    EXPECT_EQ(project->projectData.frameCount, 3u);

    // State straight after a good load: loaded and dirty, frames still waiting to be initialised.
    EXPECT_TRUE(project->loaded);
    EXPECT_TRUE(project->dirty);
    EXPECT_TRUE(project->framesNeedInit);
    EXPECT_FALSE(project->framesInitialised);
    EXPECT_EQ(project->timeSystem, 2);
    // An animation keeps its file open after loading. A picture project closes it (see the picture
    // test).
    EXPECT_GE(project->fd, 0);
    EXPECT_NE(project->projectData.readBuffer, nullptr);
    EXPECT_EQ(project->projectData.extensionBlock, &project->extensionArea);
    EXPECT_EQ(project->projectData.hostTag, kZoetraHostTag);
    EXPECT_EQ(project->projectData.allocMem, &AllocMem);
    EXPECT_EQ(project->title, QString::fromStdString(project->path.toStdString()));
    // The label is built from the loader's format name and the kind. An animation gets "an", while
    // a picture gets "a" in the picture test.
    EXPECT_EQ(window->info.text(), QStringLiteral("Loading an Dancing Animation..."));

    ASSERT_EQ(window->projects.topLevelItemCount(), 1);
    auto* row = static_cast<ProjectViewItem*>(window->projects.topLevelItem(0));
    EXPECT_EQ(row, project->listItem);
    EXPECT_EQ(row->project(), project.get());
    EXPECT_EQ(row->text(1), QStringLiteral("clip.fak"));
    EXPECT_TRUE(samePicture(row->icon(0), icon));
    EXPECT_TRUE(row->isSelected());

    // Both the order of the menu calls and their final state are checked. The load makes exactly
    // one menu repaint.
    const std::vector<int> enabledOrder = {2, 4, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 22, 23, 26, 27, 28, 29, 31};
    EXPECT_EQ(window->menuCalls, enabledOrder);
    for (int id : enabledOrder)
        EXPECT_TRUE(window->menuItemEnabled(id)) << id;
    EXPECT_EQ(window->menuRepaints, 1);
    // After an animation loads, every button is enabled except the two timecode buttons and the
    // palette button.
    for (auto& [name, button] : window->buttons()) {
        const bool expected = std::strcmp(name, "globalTimecode") != 0 && std::strcmp(name, "localTimecode") != 0 &&
                              std::strcmp(name, "palette") != 0;
        EXPECT_EQ(button->isEnabled(), expected) << name;
    }
}

// The selection callback runs inside the load, before `loaded` is set. Whatever the window does on
// selection must therefore find the frames, the read buffer, the list row and the bound loader
// entries already in place.
TEST_F(ProjectTest, SelectingTheNewRowShowsTheProjectBeforeConstructionEnds)
{
    int selections = 0;
    // 16×8 pixels at one byte each, with 16 bytes per line: 128 bytes, matching `picture` below.
    std::vector<uint8_t> pixels(16 * 8);
    window->onProjectSelected = [&](Project* project) {
        ++selections;
        EXPECT_FALSE(project->loaded);
        ASSERT_NE(project->frameHead, nullptr);
        EXPECT_NE(project->projectData.readBuffer, nullptr);
        EXPECT_NE(project->listItem, nullptr);
        // What the window does with a newly selected project: refill the frame list and decode
        // frame 1 through the loader just bound.
        window->frames.clear();
        for (Frame* f = project->frameHead; f; f = f->nextFrame())
            f->setNumber(int(f->frameData()->loaderData));
        DisplayData picture{pixels.data(), 16, 8, 16};
        project->loaderInitDecodeFrame(project->fd, &project->projectData, &picture);
        project->loaderDecodeFrame(project->frameHead->frameData());
    };
    auto project = load("frameCount=4\nrecords=4\n");
    // Exactly one selection happens per load. The decode reached both the first and the last byte
    // of the buffer.
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(pixels.front(), 1);
    EXPECT_EQ(pixels.back(), 1);
    // The callback cleared the frame view, yet it ends with four rows. They are the frames' own
    // view items, in chain order.
    ASSERT_EQ(window->frames.topLevelItemCount(), 4);
    int n = 1;
    for (Frame* f = project->frameHead; f; f = f->nextFrame(), ++n) {
        EXPECT_EQ(window->frames.topLevelItem(n - 1), f->viewItem());
        // Numbers are shown right-aligned in six places, e.g. frame 1 as five spaces then "1".
        EXPECT_EQ(f->viewItem()->text(1), QString::asprintf("%6d", n));
    }
}

// What the host holds must match the counts the player and the save loop walk.
TEST_F(ProjectTest, FrameCountsMatchTheRecordsHeld)
{
    // The first three fields are the script input: frames announced, records the loader produces,
    // and loop frames announced. The last three are what the host must end up holding.
    struct Case {
        uint32_t frameCount;
        uint32_t records;
        int32_t loopFrames;
        size_t frames;
        size_t loopRecords;
        int32_t keptLoopFrames;
    };
    // The cases follow one rule: frames = min(frameCount, records), but at least 1. The remaining
    // records become loop records, and the loop count is kept within 0 and the number of loop
    // records. For example, {3, 5, 7} gives 3 frames and 2 loop records, so 7 is cut to 2; {0, 3,
    // 1} still makes frame 1 and keeps loop count 1 over 2 records.
    const Case cases[] = {
        {3, 3, 0, 3, 0, 0},
        {3, 2, 0, 2, 0, 0}, // the loader ends early: two frames, and the count says so
        {3, 5, 2, 3, 2, 2}, // records 4 and 5 stay behind frame 3 as loop frames
        {3, 5, 7, 3, 2, 2}, // more loop frames announced than read
        {3, 5, 0, 3, 2, 0},
        {3, 5, -4, 3, 2, 0},
        {0, 1, 0, 1, 0, 0}, // frame 1 is always made
        {0, 3, 1, 1, 2, 1},
        {1, 1, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frameCount " << c.frameCount << ", records " << c.records
                                        << ", loopFrames " << c.loopFrames);
        auto project = load("frameCount=" + std::to_string(c.frameCount) + "\nrecords=" + std::to_string(c.records) +
                            "\nloopFrames=" + std::to_string(c.loopFrames) + "\n");
        const ProjectData& pd = project->projectData;
        EXPECT_EQ(chain(*project).size(), c.frames);
        EXPECT_EQ(size_t(project->frameList.size()), c.frames);
        EXPECT_EQ(pd.frameCount, c.frames);
        EXPECT_EQ(project->loopRecords.size(), c.loopRecords);
        EXPECT_EQ(pd.loopFrames, c.keptLoopFrames);

        // The records run frames first, then the loop records, then end.
        std::vector<uint32_t> made;
        // Walking the whole record list must give 1..records with no gap or repeat. Frame records
        // and loop records are therefore one list.
        for (const FrameData* r = pd.frames; r; r = r->next)
            made.push_back(r->loaderData);
        std::vector<uint32_t> expected(c.records);
        for (uint32_t i = 0; i < c.records; ++i)
            expected[i] = i + 1;
        EXPECT_EQ(made, expected);
        // The last frame's record links straight to the first loop record. With no loop records,
        // this is the end of the list.
        const FrameData* lastFrameRecord = project->frameList.back()->frameData();
        EXPECT_EQ(lastFrameRecord->next, project->loopRecordsHead());
        project.reset();
    }
}

TEST_F(ProjectTest, TerminateChainEndsAtTheLoopRecords)
{
    // Three frames are followed by loop records 4 and 5.
    auto project = load("frameCount=3\nrecords=5\nloopFrames=2\n");
    // As after removing the last frame: frame 2 becomes the end of the chain.
    Frame* third = project->GetFrame(3);
    // `removeFrame` only unlinks the frame. The test owns the removed frame and deletes it itself.
    project->removeFrame(third);
    delete third;
    FrameData* second = project->GetFrame(2)->frameData();
    // `terminateChain` reattaches the loop records after the given record. Without this, the loop
    // records would be lost when the tail frame goes.
    project->terminateChain(second);
    EXPECT_EQ(second->next, project->loopRecordsHead());
    EXPECT_EQ(second->next->loaderData, 4u);

    // With no loop records, the same call ends the list with null.
    auto plain = load("frameCount=2\nrecords=2\n");
    FrameData* first = plain->frameHead->frameData();
    plain->terminateChain(first);
    EXPECT_EQ(first->next, nullptr);
}

TEST_F(ProjectTest, LoaderErrorFailsTheLoadAndLeavesTheWindow)
{
    const int descriptors = openDescriptors();
    // 4 kinds × 3 final answers give 12 failing loads. `alloc=2` makes the loader take memory
    // through the host before it fails.
    for (int kind : {KIND_ANIMATION, KIND_SOUND, KIND_VIDEO_STREAM, KIND_PICTURE}) {
        for (int last : {2, -1, 7}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", answer " << last);
            QString error;
            auto project = open(script("kind=" + std::to_string(kind) + "\nframeCount=4\nrecords=3\nalloc=2\nlast=" +
                                       std::to_string(last) + "\n"),
                                error);
            EXPECT_EQ(error, QStringLiteral("Error in File"));
            EXPECT_FALSE(project->loaded);
            EXPECT_EQ(window->projects.topLevelItemCount(), 0);
            EXPECT_TRUE(window->menuCalls.empty());
            // The frames were made; they go with the project, and no row of theirs shows while
            // the caller tells the user.
            EXPECT_EQ(project->frameList.size(), 3);
            EXPECT_EQ(window->frames.topLevelItemCount(), 0);
            project.reset();
            EXPECT_EQ(window->frames.topLevelItemCount(), 0);
            // The project's file is released when the project is destroyed, even though the load
            // failed.
            EXPECT_EQ(openDescriptors(), descriptors);
        }
    }
}

TEST_F(ProjectTest, LoaderWarningsAndErrorsFromInitProject)
{
    struct Case {
        std::string lines;
        QString error;    // empty: the load succeeds
        QString infoText; // the information label afterwards
    };
    // 200 'M's: the text expected when the message field holds no terminator.
    const QString m200(200, QLatin1Char('M'));
    const Case cases[] = {
        {"severity=1\ndata=0x41\nmessage=Careful\n", {}, QStringLiteral("Ready. CarefulData:A")},
        {"severity=1\ndata=0x2141\nmessage=Careful\n", {}, QStringLiteral("Ready. CarefulData:A")},
        {"severity=1\ndata=0\nmessage=Careful\n", {}, QStringLiteral("Ready. Careful")},
        {"severity=2\nmessage=Broken header\n", QStringLiteral("Broken header"), QStringLiteral("Ready. ")},
        // The message field filled to its width with no end: read within it.
        {"severity=2\nmessageFill=200\n", m200, QStringLiteral("Ready. ")},
        // An error without words must still read as an error.
        {"severity=2\nmessage=\n", QStringLiteral("Error in File"), QStringLiteral("Ready. ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The label is reset before each case, so a case only sees its own appended text.
        window->info.setText(QStringLiteral("Ready. "));
        QString error;
        // Sounds keep the label; animations and pictures replace it with the loading text.
        auto project = open(script("kind=3\nalloc=3\n" + c.lines), error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(project->loaded, c.error.isEmpty());
        EXPECT_EQ(window->info.text(), c.infoText);
        EXPECT_EQ(window->projects.topLevelItemCount(), c.error.isEmpty() ? 1 : 0);
        project.reset();
    }
}

TEST_F(ProjectTest, FormatNameIsReadWithinItsField)
{
    // The format name fills its 80-character field with no terminator. All 80 characters appear
    // between the fixed parts of the label, with nothing read past the field.
    auto project = load("nameFill=80\n");
    EXPECT_EQ(window->info.text(), QStringLiteral("Loading an ") + QString(80, QLatin1Char('N')) +
                                       QStringLiteral(" Animation..."));
}

TEST_F(ProjectTest, PictureProjectClosesItsFileAndShowsItsName)
{
    const int descriptors = openDescriptors();
    auto project = load("kind=2\nname=GIF\n");
    // A picture's file is closed once loading ends. The descriptor count is back at baseline while
    // the project is still alive.
    EXPECT_EQ(project->fd, -1);
    EXPECT_EQ(openDescriptors(), descriptors);
    // Both timecode flags end up set for a picture project.
    EXPECT_EQ(project->projectData.flags & (GLOBAL_TIMECODE | LOCAL_TIMECODES), uint32_t(GLOBAL_TIMECODE | LOCAL_TIMECODES));
    EXPECT_EQ(window->info.text(), QStringLiteral("Loading a GIF Picture..."));
    EXPECT_EQ(window->images, 1);

    ASSERT_EQ(project->frameList.size(), 1);
    FrameData* record = project->frameHead->frameData();
    // A picture's single record carries a copy of the project path. `extraSize` is that path's
    // length without the terminator.
    ASSERT_NE(record->sourcePath, nullptr);
    EXPECT_STREQ(record->sourcePath, project->path.constData());
    // The loader saw the path in its first call.
    EXPECT_EQ(record->extraSize, std::strlen(project->path.constData()));
    EXPECT_EQ(project->frameHead->viewItem()->text(1), QStringLiteral("clip.fak"));
    EXPECT_TRUE(samePicture(project->listItem->icon(0), zt::pic1Icon()));
    EXPECT_EQ(project->listItem->text(1), QStringLiteral("clip.fak"));
    // Every progress report for a picture is 100.
    EXPECT_FALSE(window->percentages.empty());
    for (int p : window->percentages)
        EXPECT_EQ(p, 100);
}

TEST_F(ProjectTest, LongPicturePathIsCopiedWhole)
{
    // Segments of 26 characters are added until the name reaches 300: 12 segments make 312, plus
    // "picture.fak" makes 323. The copy must not stop at some fixed width.
    QString name;
    while (name.size() < 300)
        name += QStringLiteral("a-rather-long-folder-name/");
    name += QStringLiteral("picture.fak");
    QString error;
    auto project = open(script("kind=2\n", name), error);
    ASSERT_TRUE(error.isEmpty());
    EXPECT_GT(project->path.size(), 300);
    EXPECT_STREQ(project->frameHead->frameData()->sourcePath, project->path.constData());
    EXPECT_EQ(project->frameHead->frameData()->extraSize, uint32_t(project->path.size()));
}

TEST_F(ProjectTest, SoundAndVideoStreamIcons)
{
    auto sound = load("kind=3\n");
    // A sound project's list row uses the fixed note icon. A video stream uses the icon the loader
    // supplied, and its first frame row gets its own fixed icon and the rate text.
    EXPECT_TRUE(samePicture(sound->listItem->icon(0), zt::animnoteIcon()));
    sound.reset();

    auto stream = load("kind=4\nglobalTimecode=40\n", animationIcon());
    EXPECT_TRUE(samePicture(stream->listItem->icon(0), animationIcon()));
    EXPECT_TRUE(samePicture(stream->frameHead->viewItem()->icon(0), zt::anim3Icon()));
    EXPECT_EQ(stream->frameHead->viewItem()->text(2), QStringLiteral("MPEG Stream at 25 Frames per Sec."));
}

TEST_F(ProjectTest, VideoStreamRateTexts)
{
    // Each pair is the global timecode given to the loader and the rate text expected.
    // Neighbouring values share a text (17 and 18, 33 and 34), while 41, 0 and 1000 leave the rate
    // blank but keep the surrounding words.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "0"},   {17, "60i"}, {18, "60i"}, {20, "50i"}, {33, "30"}, {34, "30"},
        {40, "25"}, {42, "24"},  {43, "23"},  {41, ""},    {0, ""},    {1000, ""},
    };
    for (const auto& [milliseconds, rate] : cases) {
        SCOPED_TRACE(milliseconds);
        auto project = load("kind=4\nrecords=3\nglobalTimecode=" + std::to_string(milliseconds) + "\n");
        EXPECT_EQ(project->frameHead->timeCode(),
                  QStringLiteral("MPEG Stream at ") + QLatin1String(rate) + QStringLiteral(" Frames per Sec."));
        // Only the first frame of a stream carries the rate text. Later frames have an empty
        // timecode.
        EXPECT_EQ(project->frameHead->nextFrame()->timeCode(), QString());
    }
}

TEST_F(ProjectTest, ProgressReportsTensOfTheFileRead)
{
    struct Case {
        std::string lines;
        std::vector<int> reported;
    };
    const Case cases[] = {
        // (filePos / (fileSize / 10)) * 10, capped at 100, repeats left out.
        {"fileSize=1000\nrecords=6\npositions=50,150,815,815,990,1200\n", {10, 80, 90, 100}},
        {"fileSize=1000\nrecords=2\npositions=300,500\n", {30, 50, 100}},
        {"fileSize=1000\nrecords=1\npositions=0\n", {100}},
        // Files under ten bytes have no base: read at once.
        {"fileSize=5\nrecords=3\npositions=1,2,5\n", {100}},
        {"fileSize=0\nrecords=2\npositions=0,0\n", {100}},
        // Other kinds report 100 after the first frame, then the loop's own values.
        {"kind=3\nfileSize=1000\nrecords=3\npositions=100,500,700\n", {100, 50, 70, 100}},
        {"kind=3\nfileSize=9\nrecords=3\n", {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The window is shared by every case, so its reports are cleared first.
        window->percentages.clear();
        auto project = load(c.lines);
        EXPECT_EQ(window->percentages, c.reported);
    }
}

TEST_F(ProjectTest, ClosingTheLastProjectResetsTheWindow)
{
    // Column widths remembered for columns 1 and 4. They are applied only when the last project
    // closes.
    window->noColumnWidth = 77;
    window->dataSizeColumnWidth = 99;
    auto first = load("frameCount=2\nrecords=2\n");
    auto second = load("kind=3\n");
    ASSERT_EQ(window->projects.topLevelItemCount(), 2);

    window->menuCalls.clear();
    // Closing a project while another stays open leaves the menus, the current item, the preview,
    // the header text and the Close button alone.
    first.reset();
    EXPECT_EQ(window->projects.topLevelItemCount(), 1);
    EXPECT_TRUE(window->menuCalls.empty());
    EXPECT_EQ(window->clearedCurrent, 0);
    EXPECT_TRUE(window->previewed.empty());
    EXPECT_EQ(window->frames.headerItem()->text(2), QStringLiteral("Time"));
    EXPECT_TRUE(window->close.isEnabled());

    second.reset();
    EXPECT_EQ(window->projects.topLevelItemCount(), 0);
    EXPECT_EQ(window->frames.topLevelItemCount(), 0);
    // The closing list holds more entries than the enabling list at load, and all end disabled in
    // this order.
    const std::vector<int> disabledOrder = {2,  4,  3,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                            22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 37};
    EXPECT_EQ(window->menuCalls, disabledOrder);
    for (int id : disabledOrder)
        EXPECT_FALSE(window->menuItemEnabled(id)) << id;
    for (auto& [name, button] : window->buttons())
        EXPECT_FALSE(button->isEnabled()) << name;
    // The last close clears the current item once and asks for a preview of nothing. The header
    // column returns to "Timecode" from the "Time" shown while projects were open.
    EXPECT_EQ(window->clearedCurrent, 1);
    EXPECT_EQ(window->previewed, std::vector<Project*>{nullptr});
    EXPECT_EQ(window->frames.headerItem()->text(2), QStringLiteral("Timecode"));
    EXPECT_EQ(window->frames.columnWidth(1), 77);
    EXPECT_EQ(window->frames.columnWidth(4), 99);
}

// Without the window's remembered widths being set, closing must keep the widths set by hand on
// columns 1 and 4.
TEST_F(ProjectTest, RememberedWidthsOfZeroLeaveTheColumns)
{
    window->frames.setColumnWidth(1, 55);
    window->frames.setColumnWidth(4, 66);
    load("kind=3\n").reset();
    EXPECT_EQ(window->frames.columnWidth(1), 55);
    EXPECT_EQ(window->frames.columnWidth(4), 66);
}

TEST_F(ProjectTest, CachedProjectDropsItsCacheOnClose)
{
    auto project = load("kind=1\n");
    // The raw pointer is kept only to compare addresses after the project is destroyed.
    Project* raw = project.get();
    // Marking the project as cached is enough for the close to hand it to the window's cache
    // removal exactly once.
    project->projectData.cached = 1;
    project.reset();
    EXPECT_EQ(window->cached, std::vector<Project*>{raw});
}

TEST_F(ProjectTest, SortedFrameListStaysSorted)
{
    window->frames.setSortingEnabled(true);
    window->frames.sortByColumn(1, Qt::DescendingOrder);
    // 300 frames are added while the view sorts by column 1, descending. Afterwards, sorting must
    // still be on with the same column and order.
    auto project = load("frameCount=300\nrecords=300\n");
    EXPECT_TRUE(window->frames.isSortingEnabled());
    EXPECT_EQ(window->frames.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(window->frames.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(window->frames.topLevelItemCount(), 300);
}

TEST_F(ProjectTest, ReadBufferOfSizeZeroIsNull)
{
    // A requested buffer size of 0 gives no buffer at all, not an allocation of zero bytes.
    auto project = load("readBufferSize=0\n");
    EXPECT_EQ(project->projectData.readBuffer, nullptr);
}

TEST_F(ProjectTest, InsertRemoveAndGetFrame)
{
    auto project = load("frameCount=4\nrecords=4\n");
    // `GetFrame` counts from 1 along the chain. 0, negative numbers and numbers past the last
    // frame give null.
    Frame* f1 = project->GetFrame(1);
    Frame* f2 = project->GetFrame(2);
    Frame* f3 = project->GetFrame(3);
    Frame* f4 = project->GetFrame(4);
    EXPECT_EQ(f1, project->frameHead);
    EXPECT_EQ(project->GetFrame(0), nullptr);
    EXPECT_EQ(project->GetFrame(-1), nullptr);
    EXPECT_EQ(project->GetFrame(5), nullptr);

    // Walks back from the tail through `prevFrame` and checks that this gives the forward chain,
    // so the prev and next links agree. It also checks that `frameList` matches.
    const auto order = [&] {
        std::vector<Frame*> forward = chain(*project);
        std::vector<Frame*> backward;
        for (Frame* f = forward.back(); f; f = f->prevFrame())
            backward.insert(backward.begin(), f);
        EXPECT_EQ(forward, backward);
        EXPECT_EQ(project->frameList, QList<Frame*>(forward.begin(), forward.end()));
        return forward;
    };

    project->removeFrame(f1);
    EXPECT_EQ(project->frameHead, f2);
    EXPECT_EQ(f2->prevFrame(), nullptr);
    EXPECT_EQ(order(), (std::vector<Frame*>{f2, f3, f4}));
    EXPECT_EQ(f1->nextFrame(), f2); // the removed frame keeps its own links

    project->removeFrame(f3);
    EXPECT_EQ(order(), (std::vector<Frame*>{f2, f4}));

    // `insertFrame` with null puts the frame at the head. Otherwise the frame goes after the given
    // frame, e.g. `f3` after `f4` gives f1, f2, f4, f3.
    project->insertFrame(f1, nullptr);
    EXPECT_EQ(project->frameHead, f1);
    EXPECT_EQ(order(), (std::vector<Frame*>{f1, f2, f4}));

    project->insertFrame(f3, f4);
    EXPECT_EQ(order(), (std::vector<Frame*>{f1, f2, f4, f3}));
    project->removeFrame(f4);
    // After this, `GetFrame(2)` follows the new order, not the order of creation.
    project->insertFrame(f4, f1);
    EXPECT_EQ(order(), (std::vector<Frame*>{f1, f4, f2, f3}));
    EXPECT_EQ(project->GetFrame(2), f4);
}

TEST_F(ProjectTest, RepeatedOpenAndCloseHoldsNothing)
{
    const int descriptors = openDescriptors();
    // Records 6 less frames 3 leave 3 loop records. The script also has the loader allocate memory
    // and a 4096-byte read buffer, so each round exercises every release path.
    const std::string path = script("frameCount=3\nrecords=6\nloopFrames=3\nalloc=4\nreadBufferSize=4096\n");
    // 100 open and close rounds. Any descriptor or window row left behind per project would show
    // in the checks after the loop.
    for (int i = 0; i < 100; ++i) {
        QString error;
        auto project = open(path, error);
        ASSERT_TRUE(error.isEmpty());
        EXPECT_EQ(project->loopRecords.size(), 3u);
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(window->projects.topLevelItemCount(), 0);
}

} // namespace
} // namespace zt::test
