// Sorting and removing frames: the order afterwards in the frame chain, the frame list, the
// records the loader walks, the rows and their numbers, and in a decoder that was showing a
// frame all along.
#include <functional>
#include <random>

#include "FramesFixture.h"
#include "dlgen.h"
#include "frames/FrameCommands.h"

namespace zt::test {
namespace {

using zt::FrameCommands;
using zt::FrameOrder;
using Order = std::vector<uint32_t>;

class OrderFixture : public FramesFixture {
protected:
    // Every order the program keeps, and what a decoder that was alive throughout shows for
    // each frame number, must be `expected` (record numbers); the chain then goes on into the
    // loop records `loops` and ends.
    void expectOrder(Project& p, ZTDecoder& decoder, const Order& expected, const Order& loops = {})
    {
        EXPECT_EQ(chainOrder(p), expected);
        EXPECT_EQ(listOrder(p), expected);
        EXPECT_EQ(rowOrder(), expected);
        Order records = expected;
        records.insert(records.end(), loops.begin(), loops.end());
        EXPECT_EQ(recordOrder(p), records);
        EXPECT_EQ(p.projectData.frameCount, uint32_t(expected.size()));
        // From the last frame back: the decoder's first step then starts from wherever it was
        // before the change, which is where a stale position shows.
        Order shown(expected.size());
        for (uint32_t n = uint32_t(expected.size()); n >= 1; --n)
            shown[n - 1] = uint32_t(shownPixel(decoder, n));
        EXPECT_EQ(shown, expected);
    }

    // A decoder showing frame `n`, as the preview holds one.
    std::unique_ptr<ZTDecoder> showing(Project& p, uint32_t n)
    {
        auto decoder = decoderFor(p);
        decoder->displayFrame(n, true, nullptr);
        EXPECT_EQ(decoder->currentFrame, n);
        return decoder;
    }

    // Rows 1, 3, 5, ... of the list chosen: a save of the selected frames takes every other
    // frame of `expected`, in that order. The rows are left unselected again.
    void expectSaveWalk(Project& p, const Order& expected)
    {
        Order taken;
        for (int row = 1; row <= rows().topLevelItemCount(); row += 2) {
            rows().topLevelItem(row - 1)->setSelected(true);
            taken.push_back(expected[size_t(row - 1)]);
        }
        EXPECT_EQ(savedFrames(p), taken);
        rows().clearSelection();
    }

    std::vector<QString> numbers(int count)
    {
        std::vector<QString> texts;
        for (int i = 1; i <= count; ++i)
            texts.push_back(QString::asprintf("%6d", i));
        return texts;
    }
};

struct SortCase {
    const char* name;
    const char* script;
    std::vector<const char*> paths; // per frame; null: no path
    FrameOrder order;
    Order expected;
    Order loops;
};

void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

class SortTest : public OrderFixture, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortTest, OneOrderEverywhere)
{
    const SortCase& c = GetParam();
    auto project = load(c.script);
    size_t i = 0;
    for (Frame* f = project->frameHead; f && i < c.paths.size(); f = f->nextFrame(), ++i) {
        std::free(f->frameData()->sourcePath);
        f->frameData()->sourcePath = c.paths[i] ? Frame::makeSourcePath(c.paths[i]) : nullptr;
    }
    auto decoder = showing(*project, std::min(2u, project->projectData.frameCount));
    project->dirty = false;

    const ListSignals heard(rows());
    ASSERT_TRUE(FrameCommands(*project, &rows(), decoder.get()).sort(c.order));
    EXPECT_EQ(heard.count, 0);
    EXPECT_TRUE(project->dirty);

    expectOrder(*project, *decoder, c.expected, c.loops);
    if (project->projectData.kind != KIND_PICTURE) {
        EXPECT_EQ(rowTexts(1), numbers(int(c.expected.size())));
    }
    expectSaveWalk(*project, c.expected);
}

// Pictures keep their names in column 1; the sizes 300, 100, 200 are the records' data sizes.
INSTANTIATE_TEST_SUITE_P(
    Table, SortTest,
    ::testing::Values(
        SortCase{"NamesIgnoringCase", "kind=2\nframes=3\n", {"/d/c.gif", "/d/A.gif", "/d/b.gif"},
                 FrameOrder::ByName, {2, 3, 1}, {}},
        SortCase{"NamesInverse", "kind=2\nframes=3\n", {"/d/c.gif", "/d/A.gif", "/d/b.gif"},
                 FrameOrder::ByNameInverse, {1, 3, 2}, {}},
        SortCase{"SizesAscending", "kind=1\nframes=3\nsizes=300,100,200\n", {}, FrameOrder::BySize, {2, 3, 1}, {}},
        SortCase{"OneFrameStays", "kind=1\nframes=1\nsizes=300\n", {}, FrameOrder::BySize, {1}, {}},
        // Frames without a path compare as empty names: first, and in no danger.
        SortCase{"MissingPathsCountAsEmpty", "kind=2\nframes=3\n", {"/d/b.gif", nullptr, "/d/a.gif"},
                 FrameOrder::ByName, {2, 3, 1}, {}},
        SortCase{"AnimationWithoutPathsKeepsItsOrder", "kind=1\nframes=4\n", {nullptr, nullptr, nullptr, nullptr},
                 FrameOrder::ByName, {1, 2, 3, 4}, {}},
        SortCase{"LoopRecordsStayBehindTheLastFrame", "kind=1\nframes=4\nloopFrames=2\nsizes=40,10,30,20,5,1\n", {},
                 FrameOrder::BySize, {2, 4, 3, 1}, {5, 6}},
        SortCase{"ElevenSizesDescending", "kind=1\nframes=11\nsizes=11,10,9,8,7,6,5,4,3,2,1\n", {},
                 FrameOrder::BySize, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// The exchanges the program makes, done as it first did them: on the linked chain, walking to
// both positions for every comparison and moving frames with removeFrame and insertFrame.
template <typename OutOfOrder>
void referenceSort(Project& p, OutOfOrder outOfOrder)
{
    const int count = int(p.projectData.frameCount);
    int gap = count;
    bool moved = true;
    while (moved || gap > 1) {
        gap = gap * 10 / 13;
        if (gap == 0)
            gap = 1;
        if (gap == 10)
            gap = 11;
        moved = false;
        for (int i = 0; i < count - gap; ++i) {
            Frame* earlier = p.GetFrame(i + 1);
            Frame* later = p.GetFrame(i + gap + 1);
            if (!outOfOrder(*earlier->frameData(), *later->frameData()))
                continue;
            Frame* before = earlier->prevFrame();
            p.removeFrame(earlier);
            p.insertFrame(earlier, later);
            p.removeFrame(later);
            p.insertFrame(later, before);
            moved = true;
        }
    }
}

// Equal keys are where an unstable sort shows its hand: the order must be exactly the one the
// chain-walking exchanges give, for sizes and for names that differ only in case.
TEST_F(OrderFixture, SortsMatchTheChainExchangesOnRandomFrames)
{
    std::mt19937 random(20261214);
    const char letters[] = "aAbB_.1";
    for (int round = 0; round < 30; ++round) {
        const int count = 1 + int(random() % 40);
        std::string sizes;
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            sizes += (i ? "," : "") + std::to_string(1 + random() % 6);
            std::string name = "/d/";
            for (int k = 1 + int(random() % 3); k > 0; --k)
                name += letters[random() % (sizeof letters - 1)];
            names.push_back(name);
        }
        const std::string script = "kind=2\nframes=" + std::to_string(count) + "\nsizes=" + sizes + "\n";
        const auto named = [&](Project& p) {
            size_t i = 0;
            for (Frame* f = p.frameHead; f; f = f->nextFrame(), ++i) {
                std::free(f->frameData()->sourcePath);
                f->frameData()->sourcePath = Frame::makeSourcePath(names[i].c_str());
            }
        };
        const auto bySize = [](const FrameData& a, const FrameData& b) { return a.dataSize > b.dataSize; };
        const auto byName = [](const FrameData& a, const FrameData& b) {
            return qstricmp(a.sourcePath, b.sourcePath) > 0;
        };
        const auto byNameInverse = [](const FrameData& a, const FrameData& b) {
            return qstricmp(a.sourcePath, b.sourcePath) < 0;
        };
        const std::pair<FrameOrder, std::function<bool(const FrameData&, const FrameData&)>> orders[] = {
            {FrameOrder::BySize, bySize}, {FrameOrder::ByName, byName}, {FrameOrder::ByNameInverse, byNameInverse}};
        for (const auto& [order, outOfOrder] : orders) {
            auto reference = load(script, 0, QStringLiteral("reference.fr"));
            named(*reference);
            referenceSort(*reference, outOfOrder);
            const Order expected = chainOrder(*reference);
            reference.reset();

            auto project = load(script, 0, QStringLiteral("sorted.fr"));
            named(*project);
            ASSERT_TRUE(FrameCommands(*project, &rows()).sort(order));
            EXPECT_EQ(chainOrder(*project), expected) << script << " order " << int(order);
        }
    }
}

struct RemoveCase {
    const char* name;
    const char* script;
    std::vector<int> selected;
    uint32_t shown; // frame the decoder holds when the frames go
    Order expected;
    Order loops;
};

void PrintTo(const RemoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemoveTest : public OrderFixture, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, TheRestKeepTheirOrder)
{
    const RemoveCase& c = GetParam();
    auto project = load(c.script);
    auto decoder = showing(*project, c.shown);
    selectRows(c.selected);

    const ListSignals heard(rows());
    const int left = FrameCommands(*project, &rows(), decoder.get()).removeSelected();
    EXPECT_EQ(heard.count, 0);
    EXPECT_EQ(left, int(c.expected.size()));
    expectOrder(*project, *decoder, c.expected, c.loops);
    EXPECT_TRUE(selectedRows().empty());
    if (!c.expected.empty())
        expectSaveWalk(*project, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemoveTest,
    ::testing::Values(
        RemoveCase{"TwoFromTheMiddle", "kind=2\nframes=5\n", {2, 4}, 3, {1, 3, 5}, {}},
        RemoveCase{"TheFirst", "kind=2\nframes=5\n", {1}, 1, {2, 3, 4, 5}, {}},
        RemoveCase{"TheLast", "kind=2\nframes=5\n", {5}, 5, {1, 2, 3, 4}, {}},
        RemoveCase{"TheShownOne", "kind=2\nframes=5\n", {3}, 3, {1, 2, 4, 5}, {}},
        RemoveCase{"NoneSelected", "kind=2\nframes=3\n", {}, 2, {1, 2, 3}, {}},
        RemoveCase{"LastOfAnAnimationWithLoopFrames", "kind=1\nframes=5\nloopFrames=2\n", {4, 5}, 5, {1, 2, 3},
                   {6, 7}},
        RemoveCase{"Everything", "kind=2\nframes=3\n", {1, 2, 3}, 2, {}, {}}),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

TEST_F(OrderFixture, RemovingEveryFrameLeavesAnEmptyProject)
{
    auto project = load("kind=1\nframes=3\nloopFrames=1\n");
    rows().selectAll();
    EXPECT_EQ(FrameCommands(*project, &rows()).removeSelected(), 0);
    EXPECT_EQ(project->frameHead, nullptr);
    EXPECT_TRUE(project->frameList.isEmpty());
    EXPECT_EQ(project->projectData.frames, nullptr);
    EXPECT_EQ(project->projectData.frameCount, 0u);
    EXPECT_EQ(rows().topLevelItemCount(), 0);
}

// Frames that build on earlier ones must all stay in their order: a DL animation.
TEST_F(OrderFixture, DeltaFramesAreNeitherSortedNorRemoved)
{
    const std::string path = writeThreeFrameAnimation();
    ASSERT_FALSE(path.empty());
    auto project = openFile(path);
    ASSERT_TRUE(project->projectData.flags & DELTA_FRAMES);
    const Order before = chainOrder(*project);
    const FrameData* firstRecord = project->projectData.frames;

    FrameCommands commands(*project, &rows());
    for (FrameOrder order : {FrameOrder::ByName, FrameOrder::ByNameInverse, FrameOrder::BySize})
        EXPECT_FALSE(commands.sort(order));
    selectRows({2});
    EXPECT_EQ(commands.removeSelected(), -1);
    EXPECT_EQ(chainOrder(*project), before);
    EXPECT_EQ(rows().topLevelItemCount(), 3);
    EXPECT_EQ(project->projectData.frames, firstRecord);
    EXPECT_FALSE(FrameCommands::canReorder(project->projectData));
}

// The frame chain's pictures themselves: frames sorted by size, then one removed, and the
// decoder the preview keeps shows the pictures the scripted loader made for those records.
TEST_F(OrderFixture, SortThenRemoveWithTheDecoderAlive)
{
    auto project = load("kind=1\nframes=6\nsizes=60,10,50,20,40,30\n");
    auto decoder = showing(*project, 6);
    FrameCommands commands(*project, &rows(), decoder.get());
    ASSERT_TRUE(commands.sort(FrameOrder::BySize));
    expectOrder(*project, *decoder, {2, 4, 6, 5, 3, 1});
    selectRows({1, 6});
    EXPECT_EQ(commands.removeSelected(), 4);
    expectOrder(*project, *decoder, {4, 6, 5, 3});
    expectSaveWalk(*project, {4, 6, 5, 3});
}

} // namespace
} // namespace zt::test
