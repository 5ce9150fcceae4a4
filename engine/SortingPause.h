// Rows that go into a sorted list one after another would re-sort it on every row (and every
// icon); a pause turns sorting off for its lifetime and back on, once, when it ends.
#pragma once

#include <QTreeWidget>

namespace zt {

class SortingPause {
public:
    explicit SortingPause(QTreeWidget* list) : list(list), wasSorting(list && list->isSortingEnabled())
    {
        if (wasSorting)
            list->setSortingEnabled(false);
    }
    ~SortingPause()
    {
        if (wasSorting)
            list->setSortingEnabled(true);
    }
    SortingPause(const SortingPause&) = delete;
    SortingPause& operator=(const SortingPause&) = delete;

private:
    QTreeWidget* list;
    bool wasSorting;
};

} // namespace zt
