/*
 * Each row takes a serial from one counter that only rises, and rows compare by the sort column's
 * text, falling back on that serial, so rows of equal text stay in creation order.
 */
#include "ProjectViewItem.h"

#include <QTreeWidget>

namespace {

quint64 nextSerial()
{
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

ProjectViewItem::ProjectViewItem(QTreeWidget* list, Project* project)
    : QTreeWidgetItem(UserType), boundProject(project), serial(nextSerial())
{
    if (list)
        list->addTopLevelItem(this);
}

ProjectViewItem::~ProjectViewItem() = default;

bool ProjectViewItem::operator<(const QTreeWidgetItem& other) const
{
    // Only UserType rows get the serial comparison, which makes the downcast below hold.
    if (other.type() != UserType)
        return QTreeWidgetItem::operator<(other);
    const QTreeWidget* list = treeWidget();
    const int column = list ? list->sortColumn() : 0;
    const int order = text(column).compare(other.text(column));
    if (order != 0)
        return order < 0;
    return serial < static_cast<const ProjectViewItem&>(other).serial;
}
