#include "ProjectViewItem.h"

#include <QTreeWidget>

ProjectViewItem::ProjectViewItem(QTreeWidget* list, Project* project)
    : QTreeWidgetItem(UserType), boundProject(project)
{
    if (list)
        list->addTopLevelItem(this);
}

ProjectViewItem::~ProjectViewItem() = default;
