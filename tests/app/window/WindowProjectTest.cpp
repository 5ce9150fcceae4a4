// DL animations opened through the delivered loader into the real main window: what the
// project model asks of the window while it loads and when it goes.
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "Project.h"
#include "TestInstallRoot.h"
#include "dlgen.h"
#include "language.h"
#include "window/ZoetraWindow.h"

namespace {

// Menu items the model enables when a project has loaded and disables with the last one.
constexpr int kProjectItems[] = {2, 3, 4, 8, 12, 16, 22, 28};

// The install root with the DL loader module is set up before the window is made, and TearDown
// removes them in reverse order, the window first.
class WindowProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        root = std::make_unique<zt::test::TestInstallRoot>();
        // Adds the built loader module to the test install root, so the Project constructor has a
        // loader for the .dl files written here.
        root->addModule(zt::test::builtModule("libldranim.so"));
        window = std::make_unique<ZoetraWindow>(false);
    }
    void TearDown() override
    {
        // The window goes first, so the root and its module still exist while the window is being
        // destroyed.
        window.reset();
        root.reset();
    }

    std::string dlFile(const dlgen::Animation& anim, const char* name)
    {
        // The file is written into this test's temporary folder under the given name. The row's
        // second column later shows that name.
        const std::string path = (files.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
        // EXPECT rather than ASSERT, so the path is still returned. A failed write then shows up
        // again as a load error.
        EXPECT_TRUE(dlgen::writeFile(anim, path));
        return path;
    }

    // Opens as File > Open does: the progress starts, the project loads, the progress ends.
    // The information text is taken when the project's row appears: the loader's frames have
    // all been read then, and the new project is about to become current and list its rows.
    std::unique_ptr<Project> open(const std::string& path, QString& error)
    {
        // Emptied so that the lambda keeps only the text seen at the first row insertion of this
        // open.
        infoAfterLoad.clear();
        const QMetaObject::Connection seen = QObject::connect(
            window->projectView()->model(), &QAbstractItemModel::rowsInserted, [this] {
                if (infoAfterLoad.isEmpty())
                    infoAfterLoad = window->statusInfoText()->text();
            });
        window->startProgress(true);
        // The Project constructor loads the file before it returns. It fills error on failure and
        // reports to the window while it loads.
        auto project = std::make_unique<Project>(path.c_str(), QPixmap(), error, window.get());
        // Disconnected before returning, so rows added later, for example by the next open, cannot
        // overwrite the text taken during this load.
        QObject::disconnect(seen);
        // Read before stopProgress, which replaces the percentage with the project count.
        percentAfterLoad = window->statusPercentText()->text();
        window->stopProgress();
        return project;
    }

    // Each name is attached to failure messages, so it shows which button had the wrong state.
    std::vector<std::pair<const char*, QToolButton*>> loadButtons()
    {
        return {{"close", window->closeButton()},       {"save", window->saveButton()},
                {"select", window->selectAllButton()},  {"deselect", window->deselectAllButton()},
                {"info", window->projectInfoButton()},  {"play", window->playButton()},
                {"show", window->showPictureButton()}};
    }

    void expectProjectControls(bool enabled)
    {
        // kProjectItems lists the menu items that are enabled with the first loaded project and
        // disabled again with the last.
        for (int id : kProjectItems)
            EXPECT_EQ(window->menuItem(id)->isEnabled(), enabled) << "item " << id;
        for (const auto& [name, button] : loadButtons())
            EXPECT_EQ(button->isEnabled(), enabled) << name;
    }

    apptest::TempHome home;
    QTemporaryDir files;
    std::unique_ptr<zt::test::TestInstallRoot> root;
    std::unique_ptr<ZoetraWindow> window;
    QString percentAfterLoad;
    QString infoAfterLoad;
};

} // namespace

TEST_F(WindowProjectTest, AnimationsOpenIntoTheWindowAndCloseAgain)
{
    dlgen::Animation three;
    three.format = 1;
    // Three frames are shown, and the loaded project later reports a frameCount of 3.
    three.showAll(3);
    dlgen::Animation one;
    one.show(0);

    QString error;
    auto first = open(dlFile(three, "three.dl"), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(first->loaded);
    EXPECT_EQ(first->projectData.frameCount, 3u);
    // After a full load, the percentage reads 100 before stopProgress replaces it.
    EXPECT_EQ(percentAfterLoad, "100 Percent Complete.");
    EXPECT_EQ(infoAfterLoad, "Loading an DL Animation...");
    ASSERT_EQ(window->projectView()->topLevelItemCount(), 1);
    EXPECT_EQ(window->projectView()->topLevelItem(0)->text(1), "three.dl");
    EXPECT_EQ(window->statusPercentText()->text(), "1 Project loaded.");
    EXPECT_EQ(window->statusInfoText()->text(), "");
    expectProjectControls(true);

    auto second = open(dlFile(one, "one.dl"), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 2);
    EXPECT_EQ(window->statusPercentText()->text(), "2 Projects loaded.");

    // Not the last project: the window keeps its controls.
    first.reset();
    // Destroying the project removes its row, and stopProgress then writes the new count: two rows
    // become one.
    window->stopProgress();
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 1);
    EXPECT_EQ(window->statusPercentText()->text(), "1 Project loaded.");
    expectProjectControls(true);

    second.reset();
    window->stopProgress();
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->frameView()->topLevelItemCount(), 0);
    // With the last project gone, the frame list is empty and no project is current.
    EXPECT_EQ(window->currentProject(), nullptr);
    EXPECT_EQ(window->statusPercentText()->text(), "0 Projects loaded.");
    expectProjectControls(false);
    // The timecode and palette buttons are not in loadButtons, but they also end disabled once no
    // project is left.
    EXPECT_FALSE(window->globalTimecodeButton()->isEnabled());
    EXPECT_FALSE(window->localTimecodeButton()->isEnabled());
    EXPECT_FALSE(window->paletteButton()->isEnabled());
}

TEST_F(WindowProjectTest, DamagedAnimationLeavesTheWindowAsItWas)
{
    dlgen::Animation cut;
    cut.showAll(1);
    // The file is cut at byte 700, so the load fails with an error and no row is added.
    cut.truncateAt = 700;
    QString error;
    auto project = open(dlFile(cut, "cut.dl"), error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(project->loaded);
    // Destroying a project that never loaded leaves the window with no rows, the zero count and
    // the controls off.
    project.reset();
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->statusPercentText()->text(), "0 Projects loaded.");
    expectProjectControls(false);
}

TEST_F(WindowProjectTest, GermanWindowShowsTheGermanLoadingTexts)
{
    // The language is switched before the open, so the loader's progress texts are already German.
    window->languageGerman();
    dlgen::Animation one;
    one.show(0);
    QString error;
    auto project = open(dlFile(one, "eins.dl"), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(window->statusPercentText()->text(), "1 Projekt geladen.");
    // The German information text is built from localText(37), the format name "DL", localText(38)
    // and "...".
    EXPECT_EQ(infoAfterLoad, localText(37) + "DL" + localText(38) + "...");
    project.reset();
    // Switches back itself, because this fixture does not reset the language in TearDown.
    window->languageEnglish();
}
