// Rows that go into a sorted list one after another would re-sort it on every row (and every
// icon); a pause turns sorting off for its lifetime and back on, once, when it ends.
#pragma once

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace zt {

// Whether a stable sort of the list's rows in direction `order` would leave every row where it is.
inline bool rowsInOrder(const QTreeWidget* list, Qt::SortOrder order)
{
    const QTreeWidgetItem* root = list->invisibleRootItem();
    const QTreeWidgetItem* above = root->child(0);
    for (int r = 1, count = root->childCount(); r < count; ++r) {
        const QTreeWidgetItem* below = root->child(r);
        if (order == Qt::AscendingOrder ? *below < *above : *above < *below)
            return false;
        above = below;
    }
    return true;
}

class SortingPause {
public:
    explicit SortingPause(QTreeWidget* list) : list(list), wasSorting(list && list->isSortingEnabled())
    {
        if (wasSorting)
            list->setSortingEnabled(false);
    }
    ~SortingPause()
    {
        if (!wasSorting)
            return;
        QHeaderView* header = list->header();
        const Qt::SortOrder order = header->sortIndicatorOrder();
        if (!rowsInOrder(list, order)) {
            list->setSortingEnabled(true);
            return;
        }
        // Rows put in already in the order a sort gives them need no sort, which on a long list
        // costs more than putting them in: sorting comes back on for "no column", which leaves
        // the rows as they are, and the header then gets its column back without a sort.
        const int column = header->sortIndicatorSection();
        header->setSortIndicator(-1, order);
        list->setSortingEnabled(true);
        const QSignalBlocker quiet(header);
        header->setSortIndicator(column, order);
    }
    SortingPause(const SortingPause&) = delete;
    SortingPause& operator=(const SortingPause&) = delete;

private:
    QTreeWidget* list;
    bool wasSorting;
};

} // namespace zt
