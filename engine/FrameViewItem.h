// A row of the frame list, bound to the frame it shows.
#pragma once

#include <QTreeWidgetItem>

class Frame;
class QTreeWidget;

class FrameViewItem : public QTreeWidgetItem {
public:
    // A row directly behind `after`; a null `after` (or one not in the list) gives a new row.
    FrameViewItem(Frame* frame, QTreeWidget* list, QTreeWidgetItem* after);
    // A new row at the end of the list.
    FrameViewItem(Frame* frame, QTreeWidget* list);
    // Puts a row made without a list directly behind `after` (or at the end, as above).
    void placeIn(QTreeWidget* list, QTreeWidgetItem* after);
    // The same for rows that follow each other, in one insertion.
    static void placeAll(QTreeWidget* list, const QList<QTreeWidgetItem*>& rows, QTreeWidgetItem* after);
    // Tells the bound frame that its row is gone (the list may delete rows on its own).
    ~FrameViewItem() override;

    Frame* frame() const { return boundFrame; }
    void setFrame(Frame* frame);
    // The row keeps its own copy of the frame's number text: sorting a long list compares it
    // n log n times, and reaching it through the frame each time costs more than the comparing.
    void setNumberKey(const char* key);

    // Rows sort by their frame's number text ("%6d", so numerically), whatever the column, and
    // rows of equal text (all rows of a picture project) by the order they were made in, which
    // is chain order: rows are made front to back. The list's sorting must be a strict order,
    // or equal rows land wherever its insertion and re-sorting leave them.
    bool operator<(const QTreeWidgetItem& other) const override;
    // Counts the row as made now: rows kept through a new chain order take it, front to back,
    // as rows made anew would.
    void renewOrder();

private:
    const char* numberKey() const;

    Frame* boundFrame;
    quint64 serial;
    char key[16] = {};
};
