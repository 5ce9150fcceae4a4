// The lists' popups without a main window: a stand-in host records the commands their items run.
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <vector>

#include "ProjectTestWindow.h"
#include "window/ListHost.h"
#include "window/ListViews.h"

namespace {

struct StandInHost : ListHost {
    Project* currentProject() override { return nullptr; }
    void runMenuCommand(int id) override { ran.push_back(id); }

    std::vector<int> ran;
};

// Triggers every item of the popup and of its submenus, in their order, each enabled first.
void triggerAll(QMenu* popup)
{
    for (QAction* a : popup->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu()) {
            triggerAll(a->menu());
            continue;
        }
        a->setEnabled(true);
        a->trigger();
    }
}

TEST(ListViewsTest, PopupItemsRunTheCommandsOfTheirIdsThroughTheHost)
{
    zt::test::ensureGuiApplication();
    StandInHost host;
    ProjectView projects(&host, nullptr, "project listview");
    FrameView frames(&host, nullptr, "frame listview");
    struct Case {
        QMenu* popup;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {projects.filePopup(), {1, 2, 3, 4, 5}},
        {projects.projectPopup(), {23, 24, 25, 26, 27}},
        {frames.framePopup(), {29, 30, 31, 32, 34, 35, 36, 37}},
    };
    for (const Case& c : cases) {
        host.ran.clear();
        triggerAll(c.popup);
        EXPECT_EQ(host.ran, c.ids);
    }
    EXPECT_FALSE(frames.preparePopup()) << "the host has no current project: no frame popup";
}

} // namespace
