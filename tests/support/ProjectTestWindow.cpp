/*
 * Implements the test window that the project model drives in place of the main window. The
 * constructor gives the offscreen trees the main window's columns, disables every tool button and
 * turns a single selected project row into a call of onProjectSelected. Menu item calls are
 * recorded per id and in call order, while project commands go through the shared
 * switchProjectCommands with this window's buttons. ensureGuiApplication makes the one application
 * object that the widgets need.
 */
#include "ProjectTestWindow.h"

#include <QApplication>

#include "ProjectViewItem.h"
#include "window/ProjectCommands.h"

namespace zt::test {

// The first call with no application present makes one that lives until the process ends; later
// calls return early. argc and argv are static because QApplication keeps references to them for
// its whole lifetime.
void ensureGuiApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zoetra-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

ProjectTestWindow::ProjectTestWindow()
{
    // The column counts match the header lists: two project columns and six frame columns.
    projects.setColumnCount(2);
    projects.setHeaderLabels({QStringLiteral("Project"), QStringLiteral("Name")});
    frames.setColumnCount(6);
    frames.setHeaderLabels({QStringLiteral("Frame"), QStringLiteral("Nr."), QStringLiteral("Time"),
                            QStringLiteral("Compression"), QStringLiteral("Image Size"), QStringLiteral("Sound Size")});
    // Extended selection lets tests select several frame rows at once, as they can on the real
    // frame view.
    frames.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // As on a fresh main window: nothing to close, save or select before a project is open.
    for (auto& [name, button] : buttons())
        button->setEnabled(false);
    // The tree is the connection's context, so the connection goes when the tree goes. The slot
    // fires only for exactly one selected row with a callback set, and the dynamic_cast skips rows
    // that are not ProjectViewItem.
    QObject::connect(&projects, &QTreeWidget::itemSelectionChanged, &projects, [this] {
        const QList<QTreeWidgetItem*> selected = projects.selectedItems();
        if (selected.size() != 1 || !onProjectSelected)
            return;
        if (auto* row = dynamic_cast<ProjectViewItem*>(selected.front()))
            onProjectSelected(row->project());
    });
}

ProjectTestWindow::~ProjectTestWindow()
{
    // Members are destroyed in reverse order, so onProjectSelected goes before the trees. Cutting
    // the tree's connections first keeps a selection signal raised during teardown from reaching
    // the lambda.
    QObject::disconnect(&projects, nullptr, nullptr, nullptr);
}

void ProjectTestWindow::setMenuItemEnabled(int id, bool enabled)
{
    // menuItems keeps only the last state for each id, while menuCalls keeps every call in order,
    // repeats included.
    menuItems[id] = enabled;
    menuCalls.push_back(id);
}

// The main window's own table of commands, walked with this window's buttons.
void ProjectTestWindow::setProjectCommandsEnabled(ProjectCommands which, bool enabled)
{
    // The buttons are given in the same order that buttons() lists them.
    const ProjectButtons order = {&close, &save, &selectAll, &deselectAll, &projectInfo,
                                  &play, &showPicture, &globalTimecode, &localTimecode, &palette};
    switchProjectCommands(*this, order, which, enabled);
}

bool ProjectTestWindow::menuItemEnabled(int id) const
{
    // An id that was never set is reported as disabled, not as missing.
    const auto it = menuItems.find(id);
    return it != menuItems.end() && it->second;
}

std::vector<std::pair<const char*, QToolButton*>> ProjectTestWindow::buttons()
{
    return {{"close", &close},
            {"save", &save},
            {"selectAll", &selectAll},
            {"deselectAll", &deselectAll},
            {"projectInfo", &projectInfo},
            {"play", &play},
            {"showPicture", &showPicture},
            {"globalTimecode", &globalTimecode},
            {"localTimecode", &localTimecode},
            {"palette", &palette}};
}

} // namespace zt::test
