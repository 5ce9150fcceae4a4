// The project information table: its values for records made here, and the dialog over a DL
// animation opened through the delivered loader.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include <memory>

#include "AppTestSupport.h"
#include "Project.h"
#include "TestInstallRoot.h"
#include "TextFit.h"
#include "dlgen.h"
#include "dialogs/ProjectInfoDialog.h"
#include "window/ZoetraWindow.h"

namespace {

// Copies the first four characters into an integer in memory order, so the colour-space row reads
// them back as the same text, as "LUT8" shows.
uint32_t fourcc(const char* s)
{
    uint32_t v = 0;
    std::memcpy(&v, s, 4);
    return v;
}

// The base record every table test starts from: 320 by 200, three frames, two loop frames. The
// file size of 1048576 comes back grouped as "1.048.576 Bytes".
ProjectData animation()
{
    ProjectData pd{};
    std::strcpy(pd.name, "DL");
    pd.kind = KIND_ANIMATION;
    pd.width = 320;
    pd.height = 200;
    pd.frameCount = 3;
    pd.loopFrames = 2;
    pd.fileSize = 1048576;
    pd.colorSpace = fourcc("LUT8");
    return pd;
}

// Keys each row's text by its label id, so a test checks rows by label rather than by position in
// the array.
std::map<int, std::string> valuesOf(const std::array<projectinfo::Row, projectinfo::kRowCount>& rows)
{
    std::map<int, std::string> out;
    for (const auto& r : rows)
        out[r.label] = r.value.toStdString();
    return out;
}

} // namespace

TEST(ProjectInfoTest, GroupsDigitsInThrees)
{
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1.000"}, {22050, "22.050"}, {123456, "123.456"},
                 {1234567, "1.234.567"}, {4294967295u, "4.294.967.295"}};
    for (const auto& c : cases)
        EXPECT_EQ(projectinfo::groupThousands(c.value).toStdString(), c.text) << c.value;
}

TEST(ProjectInfoTest, RowsInOrderForAnAnimationWithSound)
{
    ProjectData pd = animation();
    pd.hasAudio = 1;
    pd.channels = 2;
    pd.bitsPerSample = 16;
    pd.samplesPerSecond = 22050;
    // The pair holds image bytes and sound bytes, each averaged over the three frames: 3000 / 3
    // gives the "1.000 Bytes" sound row.
    const auto rows = projectinfo::rows(pd, {6001, 3000}, QStringLiteral("/some/dir/walk.dl"));
    std::vector<int> labels;
    for (const auto& r : rows)
        labels.push_back(r.label);
    // Rows follow table order, not label order: 124, the sample mode, sits between 117 and 118.
    EXPECT_EQ(labels, (std::vector<int>{110, 111, 112, 113, 114, 115, 116, 117, 124, 118, 119, 120, 121}));
    const auto v = valuesOf(rows);
    EXPECT_EQ(v.at(110), "walk.dl");
    EXPECT_EQ(v.at(111), "DL");
    EXPECT_EQ(v.at(112), "320");
    EXPECT_EQ(v.at(113), "200");
    EXPECT_EQ(v.at(114), "3");
    EXPECT_EQ(v.at(115), "2");
    EXPECT_EQ(v.at(116), "2.000 Bytes"); // 1000 + 2000 + 3001 over 3
    EXPECT_EQ(v.at(117), "1.000 Bytes");
    EXPECT_EQ(v.at(124), "Stereo");
    EXPECT_EQ(v.at(118), "16 Bits");
    EXPECT_EQ(v.at(119), "22.050 Khz");
    EXPECT_EQ(v.at(120), "1.048.576 Bytes");
    EXPECT_EQ(v.at(121), "LUT8");
}

TEST(ProjectInfoTest, KindsAndEdgeCases)
{
    const struct {
        const char* name;
        int32_t kind;
        uint32_t frames;
        uint32_t hasAudio;
        uint32_t channels;
        int32_t loopFrames;
        std::map<int, std::string> expected;
    } cases[] = {
        {"animation without sound", KIND_ANIMATION, 3, 0, 2, 0,
         {{117, "-"}, {124, "-"}, {118, "-"}, {119, "-"}}},
        {"picture: name is the format", KIND_PICTURE, 1, 0, 0, 5, {{110, "DL"}, {115, "-"}, {116, "6.001 Bytes"}}},
        {"video stream", KIND_VIDEO_STREAM, 3, 0, 0, 5, {{114, "?"}, {116, "-"}, {115, "-"}}},
        {"sound", KIND_SOUND, 3, 1, 1, 0, {{116, "-"}, {121, "-"}, {124, "Mono"}}},
        {"odd channel count", KIND_SOUND, 3, 1, 5, 0, {{124, "??"}}},
        {"no frames: no average", KIND_ANIMATION, 0, 1, 2, 0, {{114, "0"}, {116, "-"}, {117, "-"}}},
        {"loop frames read unsigned", KIND_ANIMATION, 3, 0, 0, -1, {{115, "4294967295"}}},
    };
    // Each case starts from the base animation and sets only these five fields. Only the listed
    // labels are compared, so other rows may hold anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectData pd = animation();
        pd.kind = c.kind;
        pd.frameCount = c.frames;
        pd.hasAudio = c.hasAudio;
        pd.channels = c.channels;
        pd.loopFrames = c.loopFrames;
        const auto v = valuesOf(projectinfo::rows(pd, {6001, 3000}, QStringLiteral("/x/walk.dl")));
        for (const auto& [label, text] : c.expected)
            EXPECT_EQ(v.at(label), text) << "row " << label;
    }
}

// Opens a two-screen DL file through the installed libldranim.so loader in a temporary home, then
// reads the dialog's labels and buttons.
TEST(ProjectInfoTest, DialogOverAnOpenedAnimation)
{
    apptest::app();
    apptest::TempHome home;
    zt::test::TestInstallRoot root;
    root.addModule(zt::test::builtModule("libldranim.so"));
    QTemporaryDir files;
    dlgen::Animation anim;
    anim.screens = 2;
    anim.showAll(2);
    const std::string path = (files.path() + QStringLiteral("/two.dl")).toStdString();
    ASSERT_TRUE(dlgen::writeFile(anim, path));

    ZoetraWindow window(false);
    QString error;
    auto project = std::make_unique<Project>(path.c_str(), QPixmap(), error, &window);
    // The Project constructor reports failure only through the error string, so an empty string is
    // the sign that loading worked.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    {
        ProjectInfoDialog d(&window, project.get());
        EXPECT_EQ(d.objectName(), QStringLiteral("project info dialog"));
        EXPECT_EQ(d.windowTitle(), QString());
        QStringList texts;
        // The check relies on findChildren returning each label before its value, in table order.
        for (auto* l : d.findChildren<QLabel*>())
            texts << l->text();
        // Label and value pairs in the order of the table.
        const QStringList expected = {
            "Name:", "two.dl", "Format:", "DL", "Width:", "320", "Height:", "200", "Frames:", "2",
            "Loop Frames:", "0", "Average Image Size:", "64.000 Bytes", "Average Sound Size:", "-",
            "Sample Mode:", "-", "Bits Per Sample:", "-", "Samples Per Second:", "-",
            "Total Project Size:", QString(), "Color Space Spec:", "LUT8",
        };
        // There are 13 label and value pairs. A size mismatch stops the test before the index loop
        // can read past either list.
        ASSERT_EQ(texts.size(), expected.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (expected[i].isNull())
                continue; // the file size depends on the writer's layout
            EXPECT_EQ(texts[i], expected[i]) << i;
        }
        QStringList buttons;
        for (auto* b : d.findChildren<QPushButton*>())
            buttons << b->text();
        EXPECT_EQ(buttons, (QStringList{"Ok", "Help"}));
    }
    {
        // Built for a large font chosen for the whole program, the table still holds its texts.
        apptest::ProgramFontSize programFont(20);
        ProjectInfoDialog d(&window, project.get());
        // The dialog is shown so that its layout is done before cutTexts looks for clipped texts.
        // An empty result means no text was cut.
        d.show();
        EXPECT_EQ(apptest::cutTexts(&d), "");
        d.hide();
    }
    project.reset();
}
