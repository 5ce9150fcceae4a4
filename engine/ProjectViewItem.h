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

    // Rows compare by the sort column's text, then by the order they were made in: the list's
    // sorting then keeps projects in opening order, as their first column holds no text.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    Project* boundProject;
    quint64 serial;
};
