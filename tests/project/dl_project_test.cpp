// DL animations made by our own writer, opened through the delivered DL loader.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

#include "FrameViewItem.h"
#include "ProjectFixture.h"
#include "ProjectViewItem.h"
#include "ZTDecoder.h"
#include "dlgen.h"

namespace zt::test {
namespace {

// Adds the delivered DL loader beside the scripted one, so each test reaches the real DL reader
// through the host.
class DLProjectTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        // Runs first, because it creates the install root that the next line adds the module to.
        ProjectFixture::SetUp();
        root->addModule(builtModule("libldranim.so"));
    }

    // The writer's bytes go to disk unchanged, so each test opens what dlgen::build produced.
    std::string dlFile(const dlgen::Animation& layout, const QString& name = QStringLiteral("dance.dl"))
    {
        const std::vector<uint8_t> bytes = dlgen::build(layout);
        return writeFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // The picture frame n shows, rows packed.
    static std::vector<uint8_t> decoded(Project& project, uint32_t n)
    {
        // A fresh decoder for each call, so one picture never depends on a frame decoded earlier.
        ZTDecoder decoder(&project.projectData, project.fd, project.loaderInitDecodeFrame, project.loaderDecodeFrame,
                          project.loaderDecodeAudio, 0);
        decoder.displayFrame(n, true, nullptr);
        const DisplayData& d = decoder.displayData;
        std::vector<uint8_t> picture;
        // Takes width bytes from the start of each row, at y * bytesPerLine, and drops the rest of
        // the line. The result then lines up byte for byte with dlgen::expectedPicture.
        for (uint32_t y = 0; y < project.projectData.height; ++y)
            picture.insert(picture.end(), d.pixels + size_t(y) * d.bytesPerLine,
                           d.pixels + size_t(y) * d.bytesPerLine + project.projectData.width);
        return picture;
    }
};

// A plain 16x16 square in one colour, which samePicture can compare with the icon of the project's
// list row.
QPixmap animationIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0xa0, 0x20, 0x60));
    return pixmap;
}

// One shown picture gives a single frame of 40 ms. Frames count from 1, so frame 1 decodes to
// picture 0 of format 0.
TEST_F(DLProjectTest, OnePictureGivesOneFrame)
{
    dlgen::Animation layout;
    layout.show(0);
    QString error;
    auto project = open(dlFile(layout), error, animationIcon());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(project->loaded);
    ASSERT_EQ(project->frameList.size(), 1);
    EXPECT_EQ(project->frameHead->nextFrame(), nullptr);
    EXPECT_EQ(project->projectData.frameCount, 1u);
    EXPECT_EQ(project->projectData.frames->next, nullptr);
    EXPECT_EQ(project->frameHead->frameData()->timecode, 40u);
    EXPECT_NE(project->projectData.readBuffer, nullptr);

    ASSERT_EQ(window->projects.topLevelItemCount(), 1);
    EXPECT_EQ(project->listItem->text(1), QStringLiteral("dance.dl"));
    EXPECT_TRUE(samePicture(project->listItem->icon(0), animationIcon()));
    EXPECT_EQ(window->info.text(), QStringLiteral("Loading an DL Animation..."));
    EXPECT_EQ(decoded(*project, 1), dlgen::expectedPicture(0, 0));
}

// Two screens in format 1, and a play list of picture 0, a pause of 25 and picture 1.
TEST_F(DLProjectTest, PauseBecomesAFrameThatKeepsThePicture)
{
    dlgen::Animation layout;
    layout.format = 1;
    layout.screens = 2;
    layout.show(0).pause(25).show(1);
    QString error;
    auto project = open(dlFile(layout), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // Four words of play list, three frames: the loader's count and the host's agree.
    EXPECT_EQ(project->projectData.frameCount, 3u);
    EXPECT_EQ(project->projectData.loopFrames, 0);
    std::vector<uint32_t> times;
    for (Frame* f = project->frameHead; f; f = f->nextFrame())
        times.push_back(f->frameData()->timecode);
    // The pause's frame gets its own time (1000) between the two 40 ms pictures.
    EXPECT_EQ(times, (std::vector<uint32_t>{40, 1000, 40}));
    // GetFrame counts from 1, so 3 is the last frame, and its record ends the chain.
    EXPECT_EQ(project->GetFrame(3)->frameData()->next, nullptr);

    EXPECT_EQ(decoded(*project, 1), dlgen::expectedPicture(1, 0));
    // The pause frame decodes to the picture before it.
    EXPECT_EQ(decoded(*project, 2), dlgen::expectedPicture(1, 0));
    EXPECT_EQ(decoded(*project, 3), dlgen::expectedPicture(1, 1));
}

// Each file must give an error text and leave the project unloaded with no list row. The cases are
// a picture the screens do not hold, a file cut at byte 700, a pause word with nothing after it,
// and a two-byte file.
TEST_F(DLProjectTest, DamagedFilesAreRefused)
{
    dlgen::Animation missingPicture;
    missingPicture.show(0).show(7); // one screen holds picture 0 only
    dlgen::Animation cut;
    cut.showAll(1);
    cut.truncateAt = 700;
    dlgen::Animation pauseAtEnd;
    pauseAtEnd.show(0).show(0);
    pauseAtEnd.playList.push_back(dlgen::kPause);

    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"missing picture", dlgen::build(missingPicture)},
        {"cut short", dlgen::build(cut)},
        {"lone pause word", dlgen::build(pauseAtEnd)},
        {"two bytes", {0x02, 0x00}},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        QString error;
        auto project = open(writeFile(QStringLiteral("bad.dl"), std::string(bytes.begin(), bytes.end())), error);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(project->loaded);
        EXPECT_EQ(window->projects.topLevelItemCount(), 0);
        // The frame list is checked only after the project is gone, so no frame rows may outlive a
        // refused file.
        project.reset();
        EXPECT_EQ(window->frames.topLevelItemCount(), 0);
    }
}

} // namespace
} // namespace zt::test
