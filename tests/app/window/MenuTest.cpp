// The menu bar as built at start: structure, texts, accelerators and start states.
#include <QAction>
#include <QLabel>
#include <QTreeWidget>
#include <set>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ModalAnswer.h"
#include "language.h"
#include "window/ZoetraWindow.h"

namespace {

// Stands for a separator in id lists. It differs from every menu id the tests use, all of which
// are 0 or more.
constexpr int SEP = -1;

// The ids of a menu's entries in order, separators as SEP.
std::vector<int> idsOf(const QList<QAction*>& actions)
{
    // The id is the action's data. An action with no data reads as 0, the same id as the File
    // menu.
    std::vector<int> ids;
    for (QAction* a : actions)
        ids.push_back(a->isSeparator() ? SEP : a->data().toInt());
    return ids;
}

// The expected look of one item at start. The shortcut is written as QKeySequence::toString prints
// it.
struct ItemCase {
    int id;
    const char* text;
    const char* shortcut; // "" none
    bool enabled;
};

// The submenu titles (0, 8, 22, 28, 33 …) are items with their own enabled state as well. 109 and
// 110 sit among the Settings entries, where they appear in the menu.
const ItemCase kItems[] = {
    {0, "&File", "", true}, {1, "&Open...", "Ctrl+O", true}, {2, "&Close", "Ctrl+W", false},
    {3, "&Save as...", "Ctrl+S", false}, {4, "Close all", "", false}, {5, "E&xit", "Ctrl+Q", true},
    {6, "&Edit", "", true}, {8, "Select", "", false}, {9, "&All", "Ctrl+A", true},
    {10, "Range...", "", true}, {11, "Compression...", "", true}, {12, "Deselect", "", false},
    {13, "All", "Ctrl+D", true}, {14, "Range...", "", true}, {15, "Compression...", "", true},
    {16, "In&vert", "Ctrl+V", false}, {22, "&Project", "", false}, {23, "Project &Info...", "Ctrl+I", true},
    {24, "&Global Timecode...", "Ctrl+G", true}, {25, "Cache Data", "", true},
    {26, "&Play Project...", "Ctrl+P", true}, {27, "Remove Project", "", true}, {28, "F&rames", "", false},
    {29, "Save &Frames...", "Ctrl+F", true}, {30, "&Local Timecodes...", "Ctrl+L", true},
    {31, "S&how Frames...", "Ctrl+H", true}, {32, "Show Palette...", "", true}, {33, "Sort Frames", "", false},
    {34, "by Name (Normal)", "", true}, {35, "by Name (Inverse)", "", true}, {36, "by Size", "", true},
    {37, "&Remove Frames", "Ctrl+R", true}, {38, "&Settings", "", true}, {39, "Show Timecodes as", "", true},
    {40, "/1000 Sec", "", true}, {41, "HH:MM:SS:MS", "", true}, {42, "HH:MM:SS.FF", "", true},
    {43, "Playback", "", true}, {44, "Autostart", "", true}, {45, "Titlebar", "", true},
    {46, "Project Title", "", true}, {47, "Frame Counter", "", true}, {48, "Frames per Second", "", true},
    {49, "Repeats", "", true}, {50, "Repeats:1", "", true}, {51, "Change", "", true}, {52, "Volume", "", true},
    {53, "Volume:100", "", true}, {54, "Change", "", true}, {55, "Full Screen", "", true},
    {56, "Scale To Screen", "", false}, {57, "Use Best Mode", "", false}, {109, "Audio Playback", "", true},
    {110, "Timed Audio", "", true}, {58, "Toolbar", "", true}, {59, "Active", "", true}, {60, "Help", "", true},
    {61, "Language", "", true}, {62, "English", "", true}, {63, "German", "", true}, {64, "Mini Icons", "", true},
    {65, "Font...", "", true}, {66, "&Help", "", true}, {69, "Zoetra Documentation", "", true},
    {73, "Loader Modules...", "", true}, {74, "Saver Modules...", "", true}, {76, "Product Info...", "", true},
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        // Each test gets a new window under a temporary home, so no settings file outside the test
        // sways the start states.
        window = std::make_unique<ZoetraWindow>(false);
    }
    void TearDown() override { window.reset(); }

    // Null when no item has the id or the item has no submenu.
    QMenu* popup(int id) { return window->menuItem(id) ? window->menuItem(id)->menu() : nullptr; }

    apptest::TempHome home;
    std::unique_ptr<ZoetraWindow> window;
};

} // namespace

TEST_F(MenuTest, Structure)
{
    // The separator falls between Settings and Help on the bar itself.
    EXPECT_EQ(idsOf(window->menuBar()->actions()), (std::vector<int>{0, 6, 22, 28, 38, SEP, 66}));
    // Maps each submenu's id to its entries' ids in order. Nested submenus get their own key, for
    // example Select (8) inside Edit (6).
    const std::map<int, std::vector<int>> popups = {
        {0, {1, 2, SEP, 3, 4, SEP, 5}},
        {6, {8, 12, 16}},
        {8, {9, 10, 11}},
        {12, {13, 14, 15}},
        {22, {23, 24, SEP, 25, 26, SEP, 27}},
        {28, {29, 30, SEP, 31, 32, 33, SEP, 37}},
        {33, {34, 35, 36}},
        {38, {39, 43, 109, 110, 58, 61, SEP, 64, 65}},
        {39, {40, 41, SEP, 42}},
        {43, {44, SEP, 45, 49, 52, SEP, 55, 56, 57}},
        {45, {46, 47, 48}},
        {49, {50, SEP, 51}},
        {52, {53, SEP, 54}},
        {58, {59, 60}},
        {61, {62, 63}},
        {66, {69, SEP, 73, 74, SEP, 76}},
    };
    for (const auto& [id, entries] : popups) {
        SCOPED_TRACE(id);
        QMenu* menu = popup(id);
        // Stops this test at the first missing popup, because `menu` is used right after.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(idsOf(menu->actions()), entries);
    }
}

TEST_F(MenuTest, TextsAcceleratorsAndEnabledStates)
{
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.id);
        QAction* a = window->menuItem(c.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(c.text));
        // An item without a shortcut gives an empty string, which matches the "" in the table.
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(c.shortcut));
        EXPECT_EQ(a->isEnabled(), c.enabled);
    }
    // Menu texts the menu bar does not use.
    for (int unused : {7, 17, 18, 19, 20, 21, 67, 68, 70, 71, 72, 75, 77, 108, 111})
        EXPECT_EQ(window->menuItem(unused), nullptr) << unused;
}

TEST_F(MenuTest, CheckedStatesWithoutAConfigurationFile)
{
    // With no settings file, only these items start checked. For example, /1000 Sec (40) is
    // checked while its siblings 41 and 42 are not.
    const std::set<int> checked = {40, 44, 46, 57, 59, 60, 62};
    for (int id : {40, 41, 42, 44, 46, 47, 48, 55, 56, 57, 109, 110, 59, 60, 62, 63, 64}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(window->menuItem(id)->isCheckable());
        EXPECT_EQ(window->menuItemChecked(id), checked.count(id) == 1);
    }
    // Commands, and the Repeats:1 and Volume:100 lines that show current values, are not
    // checkable.
    for (int id : {1, 2, 3, 5, 23, 26, 50, 51, 53, 65, 69, 76})
        EXPECT_FALSE(window->menuItem(id)->isCheckable()) << id;
}

TEST_F(MenuTest, ItemsCallTheirCommands)
{
    // The window is shown first, so the about box has a visible parent.
    window->show();
    // Help > Product Info opens the about box; closing it returns to the window.
    bool opened = false;
    // Answers the next modal. It records whether it is the product info dialog and closes it, so
    // `trigger` returns.
    const zt::test::ModalAnswer<QWidget> answer([&](QWidget* box) {
        opened = box->objectName() == "product info dialog";
        box->close();
    });
    window->menuItem(76)->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(MenuTest, LanguageSwitchRelabelsEverythingAndBack)
{
    // Item 63 is German, which sets `language` to 1.
    window->menuItem(63)->trigger();
    EXPECT_EQ(language, 1);
    EXPECT_TRUE(window->menuItemChecked(63));
    EXPECT_FALSE(window->menuItemChecked(62));
    // Every existing item up to id 113 must show menuText(id) in the new language. Items 50 and 53
    // are skipped because their texts add the current value, checked on their own below.
    for (int id = 0; id <= 113; ++id) {
        if (!window->menuItem(id) || id == 50 || id == 53)
            continue;
        EXPECT_EQ(window->menuItem(id)->text(), menuText(id)) << id;
    }
    EXPECT_EQ(window->menuItem(0)->text(), "&Datei");
    // The submenu's title must change as well, not only the action's text.
    EXPECT_EQ(window->menuItem(0)->menu()->title(), "&Datei");
    EXPECT_EQ(window->menuItem(53)->text(), QString::fromLatin1("Lautst\344rke:100"));
    // The localized prefix with the current repeat count 1 after it.
    EXPECT_EQ(window->menuItem(50)->text(), localText(160) + "1");
    // List headers and the status bar are relabelled too, not only the menus.
    EXPECT_EQ(window->frameView()->headerItem()->text(0), "Bild");
    EXPECT_EQ(window->projectView()->headerItem()->text(0), "Projekt");
    EXPECT_EQ(window->statusPercentText()->text(), "0 Projekte geladen.");

    // Switching back to English (62) must restore every text checked above.
    window->menuItem(62)->trigger();
    EXPECT_EQ(language, 0);
    EXPECT_TRUE(window->menuItemChecked(62));
    EXPECT_FALSE(window->menuItemChecked(63));
    EXPECT_EQ(window->menuItem(0)->text(), "&File");
    EXPECT_EQ(window->menuItem(53)->text(), "Volume:100");
    EXPECT_EQ(window->menuItem(50)->text(), "Repeats:1");
    EXPECT_EQ(window->frameView()->headerItem()->text(0), "Frame");
    EXPECT_EQ(window->statusPercentText()->text(), "0 Projects loaded.");
}
