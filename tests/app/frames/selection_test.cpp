// Selecting, deselecting and inverting frame rows by range and by codec.
#include <QItemSelectionModel>

#include <functional>

#include "FramesFixture.h"
#include "dlgen.h"
#include "frames/FrameCommands.h"

namespace zt::test {
namespace {

using zt::FrameCommands;

// One command of a case, run in list order against the same FrameCommands. kind picks the call:
// Range uses from, to and select; Invert uses only from and to; Codec uses all four, with codec as
// the id to match. from and to are 1-based row numbers as shown.
struct SelectionStep {
    enum Kind { Range, Invert, Codec } kind;
    int from;
    int to;
    bool select;
    int32_t codec;
};

// A table row for RowsEndUpSelected: the rows in before are selected directly on the list, then
// steps run, and expected names the 1-based rows that must end up selected, in ascending order.
struct SelectionCase {
    const char* name;
    std::vector<int> before; // rows selected by hand first
    std::vector<SelectionStep> steps;
    std::vector<int> expected;
};

// Ten frames whose codecs are 7 3 7 7 3 3 7 3 3 7.
const char* const kTenFrames = "kind=1\nframes=10\ncodecs=7,3,7,7,3,3,7,3,3,7\ncodecTable=Seven:7,Three:3,Nine:9\n";

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectionTest : public FramesFixture, public ::testing::WithParamInterface<SelectionCase> {};

// Each case starts from a fresh ten-frame project, so rows and frame records share one order and
// row n holds record n.
TEST_P(SelectionTest, RowsEndUpSelected)
{
    const SelectionCase& c = GetParam();
    auto project = load(kTenFrames);
    ASSERT_EQ(rows().topLevelItemCount(), 10);
    selectRows(c.before);

    // Built after selectRows(c.before), so the hand selection is not counted; only signals the
    // commands raise are heard, and those must be none.
    const ListSignals heard(rows());
    FrameCommands commands(*project, &rows());
    for (const SelectionStep& s : c.steps) {
        switch (s.kind) {
        case SelectionStep::Range: commands.rangeSelection(s.from, s.to, s.select); break;
        case SelectionStep::Invert: commands.invertSelection(s.from, s.to); break;
        case SelectionStep::Codec: commands.compMethodSelection(s.from, s.to, s.select, s.codec); break;
        }
    }
    EXPECT_EQ(selectedRows(), c.expected);
    EXPECT_EQ(heard.count, 0);
    // Rows and frames are in one order here: a save of the selected frames takes these rows' frames.
    EXPECT_EQ(savedFrames(*project), std::vector<uint32_t>(c.expected.begin(), c.expected.end()));
}

using S = SelectionStep;

// Worked cases: SelectCodecWithinRange looks at rows 2 to 6 with codecs 3 7 7 3 3 and picks 2, 5
// and 6. DeselectCodec first selects all, then drops the codec-3 rows 2, 5, 6, 8 and 9, leaving 1,
// 3, 4, 7 and 10.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionTest,
    ::testing::Values(
        SelectionCase{"SelectAll", {}, {{S::Range, 1, 10, true, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        SelectionCase{"SelectAllThenInvert", {}, {{S::Range, 1, 10, true, 0}, {S::Invert, 1, 10, false, 0}}, {}},
        SelectionCase{"DeselectAll", {2, 5, 9}, {{S::Range, 1, 10, false, 0}}, {}},
        SelectionCase{"RangeThreeToFive", {}, {{S::Range, 3, 5, true, 0}}, {3, 4, 5}},
        SelectionCase{"RangeKeepsEarlierSelection", {9}, {{S::Range, 3, 5, true, 0}}, {3, 4, 5, 9}},
        SelectionCase{"FromAboveToSelectsNothing", {}, {{S::Range, 5, 3, true, 0}}, {}},
        // A from below 1 starts at row 1 and still handles to - from + 1 rows.
        SelectionCase{"FromZeroStartsAtRowOne", {}, {{S::Range, 0, 2, true, 0}}, {1, 2, 3}},
        SelectionCase{"RangePastTheEndStopsAtLastRow", {}, {{S::Range, 8, 20, true, 0}}, {8, 9, 10}},
        SelectionCase{"RangeWhollyPastTheEnd", {}, {{S::Range, 11, 12, true, 0}}, {}},
        SelectionCase{"DeselectRange", {}, {{S::Range, 1, 10, true, 0}, {S::Range, 2, 9, false, 0}}, {1, 10}},
        SelectionCase{"InvertPart", {5}, {{S::Invert, 4, 6, false, 0}}, {4, 6}},
        SelectionCase{"InvertTwiceRestores", {1, 4}, {{S::Invert, 1, 10, false, 0}, {S::Invert, 1, 10, false, 0}}, {1, 4}},
        SelectionCase{"SelectCodec", {}, {{S::Codec, 1, 10, true, 7}}, {1, 3, 4, 7, 10}},
        SelectionCase{"SelectCodecWithinRange", {}, {{S::Codec, 2, 6, true, 3}}, {2, 5, 6}},
        SelectionCase{"CodecNoFrameUses", {}, {{S::Codec, 1, 10, true, 9}}, {}},
        SelectionCase{"DeselectCodec", {}, {{S::Range, 1, 10, true, 0}, {S::Codec, 1, 10, false, 3}}, {1, 3, 4, 7, 10}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// Unparameterised fixture for the tests that need their own setup rather than a table of steps.
class SelectionOrderTest : public FramesFixture {};

// The rows are counted as they are shown: a list turned upside down by its header selects the
// last frames for rows 1 and 2.
TEST_F(SelectionOrderTest, RangesCountTheRowsAsShown)
{
    auto project = load(kTenFrames);
    // Sorting column 1 in descending order reverses the shown rows, so shown row 1 holds record 10
    // and row 2 holds record 9.
    rows().sortItems(1, Qt::DescendingOrder);
    FrameCommands(*project, &rows()).rangeSelection(1, 2, true);
    std::vector<uint32_t> selected;
    // loaderData carries the record number; selectedItems gives no promised order, hence the sort
    // before comparing.
    for (QTreeWidgetItem* item : rows().selectedItems())
        selected.push_back(dynamic_cast<FrameViewItem*>(item)->frame()->frameData()->loaderData);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<uint32_t>{9, 10}));
}

// On a long list the commands report what changed in pieces; afterwards every row's own mark
// (what the row says of itself, which removal, timing and saving read) must agree with the
// list's selection and with the rows the commands were given, across the pieces' ends.
TEST_F(SelectionOrderTest, LongListRowsKnowTheirOwnSelection)
{
    // Large enough that the commands report the changed rows in several pieces, so errors at the
    // pieces' ends can show.
    constexpr int kRows = 5000;
    auto project = load("kind=1\nframes=5000\n");
    ASSERT_EQ(rows().topLevelItemCount(), kRows);
    FrameCommands commands(*project, &rows());
    // Model of the selection, one flag per row at index row - 1, updated by each step's expect
    // alongside its command.
    std::vector<char> expected(kRows, 0);
    const auto set = [&](int from, int to, char value) {
        for (int n = from; n <= to; ++n)
            expected[size_t(n - 1)] = value;
    };
    const auto flip = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            expected[size_t(n - 1)] = !expected[size_t(n - 1)];
    };
    // Steps build on each other: after the range and the invert, rows 1000 to 1999 and 4501 to
    // 5000 are selected, so deselecting 2047 to 2050 touches rows that are already unselected.
    const struct {
        const char* step;
        std::function<void()> command;
        std::function<void()> expect;
    } steps[] = {
        {"range 1000-4500", [&] { commands.rangeSelection(1000, 4500, true); }, [&] { set(1000, 4500, 1); }},
        {"invert 2000-5000", [&] { commands.invertSelection(2000, 5000); }, [&] { flip(2000, 5000); }},
        {"deselect 2047-2050", [&] { commands.rangeSelection(2047, 2050, false); }, [&] { set(2047, 2050, 0); }},
        {"every third row of the first 3000 by hand",
         [&] {
             // Selected directly on the items, outside the commands, so the following invert must
             // start from the rows' own marks rather than from any state the commands keep.
             for (int n = 1; n <= 3000; n += 3)
                 rows().topLevelItem(n - 1)->setSelected(true);
         },
         [&] {
             for (int n = 1; n <= 3000; n += 3)
                 expected[size_t(n - 1)] = 1;
         }},
        {"invert all", [&] { commands.invertSelection(1, kRows); }, [&] { flip(1, kRows); }},
        {"select all", [&] { commands.rangeSelection(1, kRows, true); }, [&] { set(1, kRows, 1); }},
        {"invert all again", [&] { commands.invertSelection(1, kRows); }, [&] { flip(1, kRows); }},
    };
    QItemSelectionModel* selection = rows().selectionModel();
    for (const auto& s : steps) {
        s.command();
        s.expect();
        std::vector<char> selected(kRows, 0);
        // Only ranges covering every column count as selected rows; each one fills flags from its
        // top row to its bottom row inclusive.
        for (const QItemSelectionRange& range : selection->selection())
            if (range.left() == 0 && range.right() == rows().columnCount() - 1)
                std::fill(selected.begin() + range.top(), selected.begin() + range.bottom() + 1, char(1));
        // Mismatches are counted rather than asserted row by row, so a bad step gives one message
        // instead of thousands.
        int wrongMarks = 0, wrongSelection = 0;
        for (int r = 0; r < kRows; ++r) {
            wrongMarks += rows().topLevelItem(r)->isSelected() != bool(expected[size_t(r)]) ? 1 : 0;
            wrongSelection += selected[size_t(r)] != expected[size_t(r)] ? 1 : 0;
        }
        EXPECT_EQ(wrongMarks, 0) << s.step;
        EXPECT_EQ(wrongSelection, 0) << s.step;
    }
}

// One probe of codecAt: the list position asked for, whether a codec should be found, and the id
// it should report.
struct CodecChoice {
    int position;
    bool found;
    int32_t id;
};

TEST_F(SelectionOrderTest, CodecListFollowsTheLoadersTable)
{
    auto project = load(kTenFrames);
    EXPECT_EQ(FrameCommands::codecNames(project->projectData), (QStringList{"Seven", "Three", "Nine"}));
    // The table is Seven:7, Three:3, Nine:9: position -1 gives the first id, 7, as position 0
    // does; position 3 lies past the three entries and finds nothing.
    const CodecChoice choices[] = {{-1, true, 7}, {0, true, 7}, {1, true, 3}, {2, true, 9}, {3, false, 0}};
    for (const CodecChoice& c : choices) {
        int32_t id = 0;
        EXPECT_EQ(FrameCommands::codecAt(project->projectData, c.position, id), c.found) << c.position;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.position;
        }
    }
}

TEST_F(SelectionOrderTest, ProjectWithoutCodecTableOffersNothing)
{
    auto project = load("kind=1\nframes=3\n");
    // Without a codec table, even position -1, which otherwise falls back to the first entry, must
    // find nothing.
    ASSERT_EQ(project->projectData.codecs, nullptr);
    EXPECT_TRUE(FrameCommands::codecNames(project->projectData).isEmpty());
    int32_t id = 0;
    EXPECT_FALSE(FrameCommands::codecAt(project->projectData, -1, id));
}

// The delivered DL loader names its codecs; its frames are all uncompressed.
TEST_F(SelectionOrderTest, DLAnimationSelectsByItsCodec)
{
    const std::string path = writeThreeFrameAnimation();
    ASSERT_FALSE(path.empty());
    auto project = openFile(path);
    EXPECT_EQ(FrameCommands::codecNames(project->projectData), (QStringList{"Uncompressed", "Dummy"}));

    FrameCommands commands(*project, &rows());
    // Positions follow the order of codecNames: 0 is Uncompressed and 1 is Dummy.
    int32_t dummy = 0, uncompressed = 0;
    ASSERT_TRUE(FrameCommands::codecAt(project->projectData, 1, dummy));
    ASSERT_TRUE(FrameCommands::codecAt(project->projectData, 0, uncompressed));
    // No frame of this animation uses Dummy, so nothing is selected; the Uncompressed id then
    // selects all three rows.
    commands.compMethodSelection(1, 3, true, dummy);
    EXPECT_EQ(selectedRows(), std::vector<int>{});
    commands.compMethodSelection(1, 3, true, uncompressed);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace zt::test
