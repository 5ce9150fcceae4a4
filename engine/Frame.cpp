#include "Frame.h"

#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FrameViewItem.h"

namespace {

enum Column { IconColumn = 0, NumberColumn, TimecodeColumn, CodecColumn, DataSizeColumn, SoundSizeColumn };

} // namespace

Frame::Frame(ProjectWindow* window, const char* name, QPixmap icon, Frame* previous)
    : previous(previous), name(QString::fromLocal8Bit(name ? name : "")), picture(std::move(icon)),
      window(window)
{
    recreateViewItem();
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

void Frame::setIcon(QPixmap icon)
{
    picture = std::move(icon);
    if (row)
        row->setIcon(IconColumn, picture);
    else
        recreateViewItem();
}

void Frame::setSoundSize(int size)
{
    soundSizeString = QString::number(size);
    if (row)
        row->setText(SoundSizeColumn, soundSizeString);
    else
        recreateViewItem();
}

void Frame::setNumber(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%6d", number);
    numberString = text;
    if (row) {
        // Before the text: a sorted list places the row by its key as the text changes.
        row->setNumberKey(text);
        row->setText(NumberColumn, columnOneText());
    } else {
        recreateViewItem();
    }
}

void Frame::setNumberText(const char* text)
{
    numberOverride = QString::fromLocal8Bit(text ? text : "");
    if (row)
        row->setText(NumberColumn, columnOneText());
    else
        recreateViewItem();
}

void Frame::setDataSize(int size)
{
    dataSizeString = QString::number(size);
    if (row)
        row->setText(DataSizeColumn, dataSizeString);
    else
        recreateViewItem();
}

void Frame::setCodecName(const char* codec)
{
    codecName = QString::fromLatin1(codec ? codec : "");
    if (row)
        row->setText(CodecColumn, codecName);
    else
        recreateViewItem();
}

void Frame::setTimeCode(const char* text)
{
    timecodeString = QString::fromLatin1(text ? text : "");
    if (row)
        row->setText(TimecodeColumn, timecodeString);
    else
        recreateViewItem();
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
    // The previous frame's row comes first, and so on backwards; made front to back here rather
    // than by recursion, which a long chain without rows would turn into a stack overflow.
    std::vector<Frame*> missing;
    for (Frame* f = previous; f && !f->row; f = f->previous)
        missing.push_back(f);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        (*it)->makeRow(list);
    makeRow(list);
}

void Frame::makeRow(QTreeWidget* list)
{
    // Filled before it joins the list: each column set on a listed row is a change the list
    // reports and handles, six per row on every rebuild of a long list.
    row = new FrameViewItem(this, nullptr, nullptr);
    fillRow();
    row->placeIn(list, previous ? previous->row : nullptr);
}

void Frame::fillRow()
{
    row->setIcon(IconColumn, picture);
    row->setText(NumberColumn, columnOneText());
    row->setText(TimecodeColumn, timecodeString);
    row->setText(CodecColumn, codecName);
    row->setText(DataSizeColumn, dataSizeString);
    row->setText(SoundSizeColumn, soundSizeString);
}

void Frame::viewItemDied()
{
    row = nullptr;
}
