// A row of the project list, bound to the project it shows.
#pragma once

#include <QTreeWidgetItem>

class Project;
class QTreeWidget;

class ProjectViewItem : public QTreeWidgetItem {
public:
    // A new row at the end of the list.
    ProjectViewItem(QTreeWidget* list, Project* project);
    ~ProjectViewItem() override;

    Project* project() const { return boundProject; }
    void setProject(Project* project) { boundProject = project; }

private:
    Project* boundProject;
};
