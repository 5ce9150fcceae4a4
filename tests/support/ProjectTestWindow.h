// A stand-in for the main window as the project model sees it: real offscreen lists, label and
// tool buttons, and a record of what the model asked of the rest.
#pragma once

#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <vector>

#include "ProjectWindow.h"

namespace zt::test {

// The process's application object, made on first use (widgets and pictures need one).
void ensureGuiApplication();

class ProjectTestWindow : public ProjectWindow {
public:
    ProjectTestWindow();
    ~ProjectTestWindow() override;

    QLabel* statusInfoText() override { return &info; }
    MainSettings* mainSettings() override { return &settings; }
    QTreeWidget* frameView() override { return &frames; }
    QTreeWidget* projectView() override { return &projects; }

    void clearCurrentProject() override { ++clearedCurrent; }
    int lastNoColumnWidth() override { return noColumnWidth; }
    int lastDataSizeColumnWidth() override { return dataSizeColumnWidth; }
    int imagesLoaded() override { return images; }
    void setImagesLoaded(int count) override { images = count; }

    void setProjectCommandsEnabled(ProjectCommands which, bool enabled) override;
    void setMenuItemEnabled(int id, bool enabled) override;
    void repaintMenuBar() override { ++menuRepaints; }
    void setStatusPercentage(int percent) override { percentages.push_back(percent); }
    void cacheProject(Project* project) override { cached.push_back(project); }
    void setPreviewProject(Project* project) override { previewed.push_back(project); }

    // Every tool button with its name, for checking enabled states as a table.
    std::vector<std::pair<const char*, QToolButton*>> buttons();
    // A menu item's state; items never touched count as disabled, as on a fresh window.
    bool menuItemEnabled(int id) const;

    QLabel info;
    MainSettings settings;
    QTreeWidget frames;
    QTreeWidget projects;
    QToolButton close, save, selectAll, deselectAll, projectInfo, play, showPicture, globalTimecode,
        localTimecode, palette;

    std::map<int, bool> menuItems;
    std::vector<int> menuCalls; // ids in the order they were set
    std::vector<int> percentages;
    std::vector<Project*> cached;
    std::vector<Project*> previewed;
    int clearedCurrent = 0;
    int menuRepaints = 0;
    int images = 0;
    int noColumnWidth = 0;
    int dataSizeColumnWidth = 0;

    // Runs when a project row becomes selected, as the main window's selection slot would.
    std::function<void(Project*)> onProjectSelected;
};

} // namespace zt::test
