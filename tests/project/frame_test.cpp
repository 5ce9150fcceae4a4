// A frame's texts, its row in the frame list and its links, with no loader involved.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Frame.h"
#include "FrameViewItem.h"
#include "ProjectTestWindow.h"

namespace zt::test {
namespace {

class FrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }

    // A chain of n frames made the way the loaders' loops make them.
    std::vector<Frame*> makeChain(int n)
    {
        std::vector<Frame*> frames;
        for (int i = 0; i < n; ++i) {
            auto* f = new Frame(&window, "frame", QPixmap(), frames.empty() ? nullptr : frames.back());
            if (!frames.empty())
                frames.back()->setNextFrame(f);
            frames.push_back(f);
        }
        return frames;
    }

    void deleteChain(std::vector<Frame*>& frames)
    {
        for (Frame* f : frames)
            delete f;
        frames.clear();
    }

    std::vector<QTreeWidgetItem*> rows()
    {
        std::vector<QTreeWidgetItem*> items;
        for (int i = 0; i < window.frames.topLevelItemCount(); ++i)
            items.push_back(window.frames.topLevelItem(i));
        return items;
    }

    ProjectTestWindow window;
};

QStringList columns(QTreeWidgetItem* row)
{
    QStringList texts;
    for (int c = 1; c < 6; ++c)
        texts << row->text(c);
    return texts;
}

TEST_F(FrameTest, SettersShowTheirColumns)
{
    std::vector<Frame*> frames = makeChain(1);
    Frame* f = frames[0];
    FrameViewItem* row = f->viewItem();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->frame(), f);
    EXPECT_EQ(columns(row), QStringList({"", "", "", "", ""}));

    f->setNumber(7);
    f->setTimeCode("00:00:01:040");
    f->setCodecName("LZW");
    f->setDataSize(1234);
    f->setSoundSize(5832);
    EXPECT_STREQ(f->number(), "     7");
    EXPECT_EQ(columns(row), QStringList({"     7", "00:00:01:040", "LZW", "1234", "5832"}));
    EXPECT_EQ(f->dataSize(), 1234);
    EXPECT_EQ(f->timeCode(), QStringLiteral("00:00:01:040"));

    // The override takes column 1 from the number while it is set.
    f->setNumberText("picture.gif");
    EXPECT_EQ(row->text(1), QStringLiteral("picture.gif"));
    f->setNumber(8);
    EXPECT_EQ(row->text(1), QStringLiteral("picture.gif"));
    EXPECT_STREQ(f->number(), "     8");
    f->setNumberText("");
    EXPECT_EQ(row->text(1), QStringLiteral("     8"));

    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    f->setIcon(icon);
    EXPECT_EQ(f->icon().cacheKey(), icon.cacheKey());
    EXPECT_FALSE(row->icon(0).isNull());
    EXPECT_EQ(f->viewItem(), row);
    deleteChain(frames);
    EXPECT_EQ(window.frames.topLevelItemCount(), 0);
}

TEST_F(FrameTest, NumberAndDataSizeTexts)
{
    std::vector<Frame*> frames = makeChain(1);
    Frame* f = frames[0];
    EXPECT_EQ(f->dataSize(), 0);
    const std::pair<int, const char*> numbers[] = {{1, "     1"}, {123456, "123456"}, {1234567, "1234567"}, {-5, "    -5"}};
    for (const auto& [n, text] : numbers) {
        f->setNumber(n);
        EXPECT_STREQ(f->number(), text);
    }
    FrameData record{};
    record.dataSize = 99;
    record.timecode = 40;
    f->setFrameData(record);
    EXPECT_EQ(f->frameData()->dataSize, 99u);
    EXPECT_EQ(f->frameData()->timecode, 40u);
    deleteChain(frames);
}

TEST_F(FrameTest, RowsFollowThePreviousFramesRow)
{
    // Rows of another project already in the list.
    auto* other = new QTreeWidgetItem(&window.frames);
    std::vector<Frame*> frames = makeChain(3);
    EXPECT_EQ(rows(), (std::vector<QTreeWidgetItem*>{other, frames[0]->viewItem(), frames[1]->viewItem(),
                                                      frames[2]->viewItem()}));

    // A rebuilt row goes back behind its previous frame's row, not to the end.
    delete frames[1]->viewItem();
    frames[2]->setCodecName("RLE");
    frames[1]->setTimeCode("1/1000");
    EXPECT_EQ(rows(), (std::vector<QTreeWidgetItem*>{other, frames[0]->viewItem(), frames[1]->viewItem(),
                                                      frames[2]->viewItem()}));
    deleteChain(frames);
    delete other;
}

TEST_F(FrameTest, ClearedListRowsComeBackWithEveryColumn)
{
    std::vector<Frame*> frames = makeChain(2);
    frames[1]->setNumber(2);
    frames[1]->setCodecName("LZW");
    frames[1]->setDataSize(10);
    frames[1]->setSoundSize(20);
    window.frames.clear(); // every row dies and tells its frame

    frames[1]->setTimeCode("00:00:00:080");
    // The row of frame 2 needs frame 1's row first.
    ASSERT_EQ(window.frames.topLevelItemCount(), 2);
    EXPECT_EQ(window.frames.topLevelItem(1), frames[1]->viewItem());
    EXPECT_EQ(columns(frames[1]->viewItem()), QStringList({"     2", "00:00:00:080", "LZW", "10", "20"}));

    frames[0]->recreateViewItem();
    EXPECT_EQ(window.frames.topLevelItemCount(), 2);
    deleteChain(frames);
}

TEST_F(FrameTest, LongChainWithoutRowsGetsThemInOrder)
{
    std::vector<Frame*> frames = makeChain(20000);
    window.frames.clear();
    // Asking the last frame first must not recurse through the whole chain.
    FrameViewItem* last = frames.back()->viewItem();
    ASSERT_EQ(window.frames.topLevelItemCount(), 20000);
    EXPECT_EQ(window.frames.topLevelItem(19999), last);
    EXPECT_EQ(window.frames.topLevelItem(0), frames.front()->viewItem());
    deleteChain(frames);
}

TEST_F(FrameTest, SortedListPlacesRowsByTheirNewNumbers)
{
    std::vector<Frame*> frames = makeChain(3);
    for (int i = 0; i < 3; ++i)
        frames[size_t(i)]->setNumber(i + 1);
    window.frames.setSortingEnabled(true);
    window.frames.sortByColumn(1, Qt::AscendingOrder);
    FrameViewItem* first = frames[0]->viewItem();
    FrameViewItem* second = frames[1]->viewItem();
    FrameViewItem* third = frames[2]->viewItem();

    frames[0]->setNumber(12);
    EXPECT_EQ(rows(), (std::vector<QTreeWidgetItem*>{second, third, first}));
    EXPECT_EQ(first->text(1), "    12");

    // A row made again for a renumbered frame takes the place its number gives it.
    delete third;
    frames[2]->setNumber(20);
    third = frames[2]->viewItem();
    EXPECT_EQ(rows(), (std::vector<QTreeWidgetItem*>{second, first, third}));
    EXPECT_EQ(third->text(1), "    20");
    window.frames.setSortingEnabled(false);
    deleteChain(frames);
}

// Frames a loader's records fill make no rows while the project loads; their rows are listed
// when asked for, each run of frames without rows behind the row of the frame before it.
TEST_F(FrameTest, LoaderFramesWaitForTheirRows)
{
    auto* other = new QTreeWidgetItem(&window.frames); // a row of another project
    std::vector<Frame*> frames;
    for (int i = 0; i < 5; ++i) {
        auto* f = new Frame(&window, frames.empty() ? nullptr : frames.back());
        if (!frames.empty())
            frames.back()->setNextFrame(f);
        frames.push_back(f);
    }
    frames[2]->setNumber(3);
    frames[2]->setTimeCode("00:00:00:080");
    frames[4]->setCodecName("RLE");
    EXPECT_EQ(rows(), std::vector<QTreeWidgetItem*>{other});
    for (Frame* f : frames)
        EXPECT_EQ(f->listedRow(), nullptr);

    // A row asked for brings the rows of the frames before it.
    frames[1]->viewItem();
    EXPECT_EQ(rows(), (std::vector<QTreeWidgetItem*>{other, frames[0]->listedRow(), frames[1]->listedRow()}));
    EXPECT_EQ(frames[2]->listedRow(), nullptr);

    Frame::makeMissingRows(QList<Frame*>(frames.begin(), frames.end()), 5);
    std::vector<QTreeWidgetItem*> expected{other};
    for (Frame* f : frames)
        expected.push_back(f->listedRow());
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(columns(frames[2]->listedRow()), QStringList({"     3", "00:00:00:080", "", "", ""}));
    EXPECT_EQ(frames[4]->listedRow()->text(3), QStringLiteral("RLE"));

    // Rows change hands in place: each frame shows its own texts in the row it took.
    FrameViewItem* first = frames[0]->listedRow();
    FrameViewItem* third = frames[2]->listedRow();
    frames[0]->releaseRow();
    frames[2]->releaseRow();
    frames[0]->setNumber(1); // while released, stored only
    EXPECT_EQ(rows(), expected);
    frames[2]->showIn(first);
    frames[0]->showIn(third);
    EXPECT_EQ(first->frame(), frames[2]);
    EXPECT_EQ(third->frame(), frames[0]);
    EXPECT_EQ(columns(first), QStringList({"     3", "00:00:00:080", "", "", ""}));
    EXPECT_EQ(columns(third), QStringList({"     1", "", "", "", ""}));
    deleteChain(frames);
    EXPECT_EQ(rows(), std::vector<QTreeWidgetItem*>{other});
    delete other;
}

TEST_F(FrameTest, DeletedFrameUnlinksItsNeighbours)
{
    std::vector<Frame*> frames = makeChain(3);
    frames[1]->frameData()->sourcePath = Frame::makeSourcePath("/tmp/x.gif");
    delete frames[1];
    EXPECT_EQ(frames[0]->nextFrame(), frames[2]);
    EXPECT_EQ(frames[2]->prevFrame(), frames[0]);
    EXPECT_EQ(window.frames.topLevelItemCount(), 2);
    delete frames[0];
    EXPECT_EQ(frames[2]->prevFrame(), nullptr);
    delete frames[2];
}

TEST_F(FrameTest, SourcePathBlock)
{
    const std::pair<std::string, size_t> cases[] = {{"", 0}, {"/a/b.gif", 8}, {std::string(255, 'p'), 255},
                                                    {std::string(256, 'p'), 256}, {std::string(1000, 'p'), 1000}};
    for (const auto& [path, length] : cases) {
        char* block = Frame::makeSourcePath(path.c_str());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(block), path);
        // At least the 256 bytes loaders may assume.
        for (size_t i = length; i < 256; ++i)
            ASSERT_EQ(block[i], 0);
        std::free(block);
    }
}

} // namespace
} // namespace zt::test
