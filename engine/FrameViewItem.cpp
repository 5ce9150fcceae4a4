/*
 * A frame-list row that keeps its own copy of its frame's number text as a sort key, plus a serial
 * drawn from one counter. Rows sort by key, then by serial, so rows with equal numbers keep the
 * order in which they were made or renewed. The destructor tells the bound frame, which then
 * forgets the row. Placement appends at the end when it can.
 */
#include "FrameViewItem.h"

#include <QTreeWidget>

#include <cstring>

#include "Frame.h"

namespace {

// Starts at 1 and only grows, so a renewed row sorts after every row made before it.
quint64 nextSerial()
{
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

FrameViewItem::FrameViewItem(Frame* frame, QTreeWidget* list, QTreeWidgetItem* after)
    : QTreeWidgetItem(UserType), boundFrame(frame), serial(nextSerial())
{
    setNumberKey(frame ? frame->number() : "");
    placeIn(list, after);
}

void FrameViewItem::placeIn(QTreeWidget* list, QTreeWidgetItem* after)
{
    // Does nothing without a list, or when the row already belongs to a tree.
    if (!list || treeWidget())
        return;
    placeAll(list, {this}, after);
}

void FrameViewItem::placeAll(QTreeWidget* list, const QList<QTreeWidgetItem*>& rows, QTreeWidgetItem* after)
{
    if (!list || rows.isEmpty())
        return;
    // Rows mostly go behind the last one; the list's own "insert after" looks the row up from the
    // top each time, which makes long projects load in quadratic time.
    const int count = list->topLevelItemCount();
    if (!after || (count > 0 && list->topLevelItem(count - 1) == after)) {
        list->addTopLevelItems(rows);
        return;
    }
    // An `after` that is not a top-level row of this list sends the rows to the end.
    const int index = list->indexOfTopLevelItem(after);
    if (index < 0)
        list->addTopLevelItems(rows);
    else
        list->insertTopLevelItems(index + 1, rows);
}

FrameViewItem::FrameViewItem(Frame* frame, QTreeWidget* list)
    : FrameViewItem(frame, list, nullptr)
{
}

FrameViewItem::~FrameViewItem()
{
    if (boundFrame)
        boundFrame->viewItemDied();
}

void FrameViewItem::setFrame(Frame* frame)
{
    boundFrame = frame;
    setNumberKey(frame ? frame->number() : "");
}

void FrameViewItem::setNumberKey(const char* text)
{
    // Cut to fit `key` and always terminated, so a longer number text compares by its first sizeof
    // key - 1 characters.
    qstrncpy(key, text ? text : "", sizeof key);
}

const char* FrameViewItem::numberKey() const
{
    return key;
}

void FrameViewItem::renewOrder()
{
    serial = nextSerial();
}

bool FrameViewItem::operator<(const QTreeWidgetItem& other) const
{
    // A row of another type is compared the list's default way.
    if (other.type() != UserType)
        return QTreeWidgetItem::operator<(other);
    const auto& row = static_cast<const FrameViewItem&>(other);
    const int order = std::strcmp(numberKey(), row.numberKey());
    if (order != 0)
        return order < 0;
    // Equal keys fall back to the serial: the older row sorts first.
    return serial < row.serial;
}
