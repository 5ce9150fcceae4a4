#include "Frame.h"

#include <QIcon>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FrameViewItem.h"
#include "SortingPause.h"

namespace {

enum Column { IconColumn = 0, NumberColumn, TimecodeColumn, CodecColumn, DataSizeColumn, SoundSizeColumn };

// The icon a row shows for `picture`. The rows of a list show a few pictures between them; an
// icon made for each row would be three more blocks per row to make and to free.
QIcon rowIcon(const QPixmap& picture)
{
    struct Made {
        qint64 key;
        QIcon icon;
    };
    // Never freed: an icon must not be destroyed after the application object, and a handful is
    // all this holds.
    static auto* made = new std::vector<Made>;
    const qint64 key = picture.cacheKey();
    for (const Made& m : *made)
        if (m.key == key)
            return m.icon;
    if (made->size() >= 16)
        made->erase(made->begin());
    made->push_back({key, QIcon(picture)});
    return made->back().icon;
}

} // namespace

Frame::Frame(ProjectWindow* window, const char* name, QPixmap icon, Frame* previous)
    : previous(previous), name(QString::fromLocal8Bit(name ? name : "")), picture(std::move(icon)),
      window(window)
{
    recreateViewItem();
}

Frame::Frame(ProjectWindow* window, Frame* previous) : previous(previous), rowHeld(true), window(window)
{
}

Frame::~Frame()
{
    if (row) {
        row->setFrame(nullptr);
        delete row;
        row = nullptr;
    }
    std::free(record.sourcePath);
    record.sourcePath = nullptr;
    if (previous)
        previous->next = next;
    if (next)
        next->previous = previous;
}

char* Frame::makeSourcePath(const char* path)
{
    const size_t length = path ? std::strlen(path) : 0;
    const size_t size = std::max<size_t>(256, length + 1);
    auto* block = static_cast<char*>(std::calloc(size, 1));
    if (block && length)
        std::memcpy(block, path, length);
    return block;
}

QString Frame::columnOneText() const
{
    return numberOverride.isEmpty() ? QString::fromLatin1(numberString) : numberOverride;
}

void Frame::showText(int column, const QString& text)
{
    if (row)
        row->setText(column, text);
    else if (!rowHeld)
        recreateViewItem();
}

void Frame::setIcon(QPixmap icon)
{
    picture = std::move(icon);
    if (row)
        row->setIcon(IconColumn, rowIcon(picture));
    else if (!rowHeld)
        recreateViewItem();
}

void Frame::setSoundSize(int size)
{
    soundSizeString = QString::number(size);
    showText(SoundSizeColumn, soundSizeString);
}

void Frame::setNumber(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%6d", number);
    numberString = text;
    // Before the text: a sorted list places the row by its key as the text changes.
    if (row)
        row->setNumberKey(text);
    showText(NumberColumn, columnOneText());
}

void Frame::setNumberText(const char* text)
{
    numberOverride = QString::fromLocal8Bit(text ? text : "");
    showText(NumberColumn, columnOneText());
}

void Frame::setDataSize(int size)
{
    dataSizeString = QString::number(size);
    showText(DataSizeColumn, dataSizeString);
}

void Frame::setCodecName(const char* codec)
{
    codecName = QString::fromLatin1(codec ? codec : "");
    showText(CodecColumn, codecName);
}

void Frame::setTimeCode(const char* text)
{
    const QLatin1String value(text ? text : "");
    // Timing a list again mostly gives its frames the texts they show already (durations stay
    // with their frames); an equal text changes nothing a row shows.
    if ((row || rowHeld) && timecodeString == value)
        return;
    timecodeString = value;
    showText(TimecodeColumn, timecodeString);
}

int Frame::dataSize() const
{
    bool ok = false;
    const int value = dataSizeString.toInt(&ok);
    return ok ? value : 0;
}

FrameViewItem* Frame::viewItem()
{
    if (!row)
        recreateViewItem();
    return row;
}

void Frame::recreateViewItem()
{
    QTreeWidget* list = window ? window->frameView() : nullptr;
    if (!list)
        return;
    if (row) {
        // A second row for the same frame would outlive the frame's knowledge of it.
        row->setFrame(nullptr);
        delete row;
        row = nullptr;
    }
    // The previous frame's row comes first, and so on backwards; collected front to back here
    // rather than by recursion, which a long chain without rows would turn into a stack overflow.
    std::vector<Frame*> run;
    for (Frame* f = previous; f && !f->row; f = f->previous)
        run.push_back(f);
    std::reverse(run.begin(), run.end());
    run.push_back(this);
    listRun(list, run);
}

void Frame::makeMissingRows(const QList<Frame*>& frames, qsizetype count)
{
    // The frames are walked in their list, not along their links: the next address is known
    // without waiting for the frame before, which on a long project is most of the walk.
    count = std::min(count, frames.size());
    QTreeWidget* list = count > 0 && frames[0]->window ? frames[0]->window->frameView() : nullptr;
    if (!list)
        return;
    // A list that sorts itself sorts the new rows once, at the end.
    const zt::SortingPause pause(list);
    std::vector<Frame*> run;
    for (qsizetype i = 0; i < count; ++i) {
        Frame* f = frames[i];
        if (!f->row) {
            run.push_back(f);
        } else if (!run.empty()) {
            listRun(list, run);
            run.clear();
        }
    }
    if (!run.empty())
        listRun(list, run);
}

void Frame::releaseRow()
{
    row = nullptr;
    rowHeld = true;
}

void Frame::showIn(FrameViewItem* listed)
{
    row = listed;
    rowHeld = false;
    row->setFrame(this);
    row->renewOrder();
    fillRow();
}

void Frame::listRun(QTreeWidget* list, const std::vector<Frame*>& run)
{
    // A few hundred rows at a time, each such piece in one insertion, while the rows just made
    // are still in the cache. The rows of a piece are made first and filled afterwards: the
    // rows then lie close together, apart from their texts, for every walk over them later
    // (selecting, sorting, giving them out again).
    constexpr size_t kPiece = 512;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(std::min(run.size(), kPiece)));
    Frame* before = run.front()->previous;
    QTreeWidgetItem* after = before ? before->row : nullptr;
    for (size_t i = 0; i < run.size(); i += kPiece) {
        const size_t end = std::min(run.size(), i + kPiece);
        rows.clear();
        for (size_t k = i; k < end; ++k)
            run[k]->makeBareRow();
        for (size_t k = i; k < end; ++k) {
            run[k]->fillRow();
            rows.append(run[k]->row);
        }
        FrameViewItem::placeAll(list, rows, after);
        after = rows.back();
    }
}

void Frame::makeBareRow()
{
    row = new FrameViewItem(this, nullptr, nullptr);
    rowHeld = false;
}

FrameViewItem* Frame::rowForListing()
{
    if (!row) {
        // Filled before it joins the list: each column set on a listed row is a change the list
        // reports and handles, six per row on every rebuild of a long list.
        makeBareRow();
        fillRow();
    }
    return row;
}

void Frame::fillRow()
{
    // The last column first: the row then takes room for every column at once, not column by
    // column.
    row->setText(SoundSizeColumn, soundSizeString);
    row->setText(DataSizeColumn, dataSizeString);
    row->setText(CodecColumn, codecName);
    row->setText(TimecodeColumn, timecodeString);
    row->setText(NumberColumn, columnOneText());
    row->setIcon(IconColumn, rowIcon(picture));
}

void Frame::viewItemDied()
{
    row = nullptr;
}
