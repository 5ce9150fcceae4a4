// What the project model needs of the main window. The engine never sees the application's
// classes: ZoetraWindow implements this, and tests implement it with plain offscreen widgets.
#pragma once

#include <cstdint>

class QLabel;
class QTreeWidget;
class Project;

// The main window's settings record the project model reads (first and only field).
struct MainSettings {
    int32_t timeSystem = 0; // 0 HH:MM:SS:MS, 1 /1000 Sec, 2 HH:MM:SS.FF
};

// The commands a project's arrival or the last project's going switches.
enum class ProjectCommands { Loaded, LastProjectClosed };

class ProjectWindow {
public:
    virtual ~ProjectWindow() = default;

    virtual QLabel* statusInfoText() = 0;
    virtual MainSettings* mainSettings() = 0;
    virtual QTreeWidget* frameView() = 0;
    virtual QTreeWidget* projectView() = 0;

    virtual void clearCurrentProject() = 0;
    virtual int lastNoColumnWidth() = 0;
    virtual int lastDataSizeColumnWidth() = 0;
    virtual int imagesLoaded() = 0;
    virtual void setImagesLoaded(int count) = 0;

    // Enables or disables the commands that need an open project: all that a loaded project
    // enables, or the wider set that goes off with the last project.
    virtual void setProjectCommandsEnabled(ProjectCommands which, bool enabled) = 0;

    // Menu items are addressed by their id, the number of their menu text.
    virtual void setMenuItemEnabled(int id, bool enabled) = 0;
    virtual void repaintMenuBar() = 0;

    // Load progress in the status line's percentage label.
    virtual void setStatusPercentage(int percent) = 0;
    // Toggles holding the project's frame data in memory.
    virtual void cacheProject(Project* project) = 0;
    // Hands the preview panel the project to show (null empties it).
    virtual void setPreviewProject(Project* project) = 0;
};
