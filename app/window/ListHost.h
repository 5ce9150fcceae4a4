// What the project and frame lists need of the main window: the current project, whose kind
// decides the frame popup's items, and the command of a popup item, run as the menu bar's item
// of the same id runs it. The main window implements it; a test can give the lists a stand-in.
#pragma once

class Project;

class ListHost {
public:
    virtual ~ListHost() = default;

    virtual Project* currentProject() = 0;
    // `id` is the item's menu text number (MenuIds.h).
    virtual void runMenuCommand(int id) = 0;
};
