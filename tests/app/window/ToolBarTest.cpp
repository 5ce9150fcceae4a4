// The tool bar, the central widgets and the context-help texts.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "language.h"
#include "window/ZoetraWindow.h"

namespace {

// Each test gets its own window in a temporary home. Unlike WindowFixture, this fixture does not
// set the language back, so a test that switches it switches it back itself.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        window = std::make_unique<ZoetraWindow>(false);
    }
    // The window is destroyed here, and its destructor writes the settings file, before the
    // temporary home is removed.
    void TearDown() override { window.reset(); }

    apptest::TempHome home;
    std::unique_ptr<ZoetraWindow> window;
};

} // namespace

TEST_F(ToolBarTest, ButtonsInOrder)
{
    QToolBar* bar = window->toolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "zoetra toolbar");

    // One entry per tool bar action, in order. whatsThis is an index passed to whatsThisText, and
    // picture is the size the button's icon offers first.
    struct Expected {
        const char* name; // "|" separator, "?" the context-help button
        const char* toolTip;
        int whatsThis;
        bool enabled;
        QSize picture;
    } expected[] = {
        {"openbutton", "Open...", 0, true, {20, 17}},
        {"closebutton", "Close", 1, false, {20, 17}},
        {"saveasbutton", "Save...", 2, false, {20, 17}},
        {"|", nullptr, 0, false, {}},
        {"selectbutton", "Select all", 4, false, {20, 17}},
        {"deselectallbutton", "Deselect all", 5, false, {20, 17}},
        {"|", nullptr, 0, false, {}},
        {"projectinfobutton", "Project Info", 7, false, {20, 17}},
        {"globaltimecodebutton", "Edit Global Timecode...", 15, false, {20, 17}},
        {"playbutton", "Play", 8, false, {15, 15}},
        {"|", nullptr, 0, false, {}},
        {"localtimecodebutton", "Edit Local Timecodes...", 16, false, {20, 17}},
        {"showpicturebutton", "Show Frame", 9, false, {15, 15}},
        {"showpalettebutton", "Show Palette", 10, false, {20, 17}},
        {"|", nullptr, 0, false, {}},
        {"?", nullptr, 0, true, {}},
        {"docubutton", "Show Documentation...", 11, true, {20, 17}},
    };
    const QList<QAction*> actions = bar->actions();
    // The bar holds every expected action plus one more at the end, the filler label checked after
    // the loop.
    ASSERT_EQ(actions.size(), qsizetype(std::size(expected)) + 1); // and the filler label
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        QAction* a = actions[qsizetype(i)];
        // Separators have no button, so only their kind is checked.
        if (std::string(e.name) == "|") {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        // The context-help action must be the very action the window hands out, and it stays
        // enabled while the other buttons are not.
        if (std::string(e.name) == "?") {
            EXPECT_EQ(a, window->whatsThisAction());
            EXPECT_TRUE(a->isEnabled());
            continue;
        }
        // Each remaining action must be shown as a QToolButton. The name, tool tip and context
        // help are then read from that button.
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), e.name);
        EXPECT_EQ(b->toolTip(), e.toolTip);
        EXPECT_EQ(b->whatsThis(), whatsThisText(e.whatsThis));
        // Without this check, an index with no text would pass the line above by comparing two
        // empty strings.
        EXPECT_FALSE(b->whatsThis().isEmpty());
        EXPECT_EQ(b->isEnabled(), e.enabled);
        // value(0) gives an empty QSize when the icon has no sizes, so an icon without a picture
        // fails against {20, 17} or {15, 15}.
        EXPECT_EQ(b->icon().availableSizes().value(0), e.picture);
    }
    // The filler is the last action. Its horizontal policy is Expanding, so it takes the width the
    // buttons leave free.
    auto* filler = qobject_cast<QLabel*>(bar->widgetForAction(actions.last()));
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->objectName(), "dummy label");
    EXPECT_EQ(filler->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // The accessors hand out the buttons of those names.
    EXPECT_EQ(window->closeButton()->objectName(), "closebutton");
    EXPECT_EQ(window->saveButton()->objectName(), "saveasbutton");
    EXPECT_EQ(window->selectAllButton()->objectName(), "selectbutton");
    EXPECT_EQ(window->deselectAllButton()->objectName(), "deselectallbutton");
    EXPECT_EQ(window->projectInfoButton()->objectName(), "projectinfobutton");
    EXPECT_EQ(window->playButton()->objectName(), "playbutton");
    EXPECT_EQ(window->showPictureButton()->objectName(), "showpicturebutton");
    EXPECT_EQ(window->globalTimecodeButton()->objectName(), "globaltimecodebutton");
    EXPECT_EQ(window->localTimecodeButton()->objectName(), "localtimecodebutton");
    EXPECT_EQ(window->paletteButton()->objectName(), "showpalettebutton");
}

TEST_F(ToolBarTest, CentralWidgetsAndColumns)
{
    // The layout is a horizontal splitter with the project list on the left and, on the right, a
    // vertical splitter holding the frame list above the preview.
    auto* horizontal = qobject_cast<QSplitter*>(window->centralWidget());
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->objectName(), "horizontalsplitter");
    EXPECT_EQ(horizontal->orientation(), Qt::Horizontal);
    ASSERT_EQ(horizontal->count(), 2);
    EXPECT_EQ(horizontal->widget(0), window->projectView());
    auto* vertical = qobject_cast<QSplitter*>(horizontal->widget(1));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->objectName(), "verticalsplitter");
    EXPECT_EQ(vertical->orientation(), Qt::Vertical);
    ASSERT_EQ(vertical->count(), 2);
    EXPECT_EQ(vertical->widget(0), window->frameView());
    EXPECT_EQ(vertical->widget(1), window->preView());

    QTreeWidget* projects = window->projectView();
    EXPECT_EQ(projects->objectName(), "project listview");
    ASSERT_EQ(projects->columnCount(), 2);
    EXPECT_EQ(projects->headerItem()->text(0), "Project");
    EXPECT_EQ(projects->headerItem()->text(1), "Name");
    EXPECT_TRUE(projects->allColumnsShowFocus());

    QTreeWidget* frames = window->frameView();
    EXPECT_EQ(frames->objectName(), "frame listview");
    const QStringList headers = {"Frame", "Nr.", "Timecode", "Compression", "Image Size", "Sound Size"};
    ASSERT_EQ(frames->columnCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(frames->headerItem()->text(i), headers[i]);
    // The frame list allows several frames to be selected at once; the project list keeps its
    // default mode.
    EXPECT_EQ(frames->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_TRUE(frames->allColumnsShowFocus());
    EXPECT_EQ(window->preView()->objectName(), "preview");

    // The context help of the three central widgets uses indexes 18, 19 and 20.
    EXPECT_EQ(frames->whatsThis(), whatsThisText(18));
    EXPECT_EQ(projects->whatsThis(), whatsThisText(19));
    EXPECT_EQ(window->preView()->whatsThis(), whatsThisText(20));

    // Only the status bar's direct children are searched, so both labels must belong to the status
    // bar itself.
    auto labels = window->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(window->statusPercentText()->objectName(), "status percent label");
    EXPECT_EQ(window->statusInfoText()->objectName(), "status info label");
    EXPECT_TRUE(labels.contains(window->statusPercentText()));
    EXPECT_TRUE(labels.contains(window->statusInfoText()));
}

TEST_F(ToolBarTest, LanguageSwitchRenewsToolTipsAndContextHelp)
{
    // After the switch, tool tips come from localText, for example index 11 for Play and 14 for
    // the documentation button. The context help is compared with whatsThisText, which is read
    // under the current language.
    window->languageGerman();
    EXPECT_EQ(window->playButton()->toolTip(), localText(11));
    EXPECT_EQ(window->documentationButton()->toolTip(), localText(14));
    EXPECT_EQ(window->playButton()->whatsThis(), whatsThisText(8));
    // The Open tool tip must differ from its English text, which shows the switch took effect;
    // switching back restores that text.
    EXPECT_NE(window->openButton()->toolTip(), "Open...");
    window->languageEnglish();
    EXPECT_EQ(window->openButton()->toolTip(), "Open...");
}
