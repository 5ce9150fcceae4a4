// One frame of a project: its copy of the loader's record, its neighbours in the project's
// chain, and the texts and icon of its row in the frame list.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <zoetra/plugin_api.h>

#include "ProjectWindow.h"

class FrameViewItem;
class QTreeWidget;

class Frame {
public:
    // Makes the frame's row behind `previous`'s row (or a new row without a previous frame).
    // `previous`'s next link is left to the caller.
    Frame(ProjectWindow* window, const char* name, QPixmap icon, Frame* previous);
    // Deletes the row, frees the source path and takes the frame out of its neighbours' links.
    virtual ~Frame();

    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Each setter stores its value and shows it in its column; a frame without a row gets a new
    // one showing every column.
    void setIcon(QPixmap icon);
    void setSoundSize(int size);
    void setNumber(int number);
    void setNumberText(const char* text);
    void setDataSize(int size);
    void setCodecName(const char* name);
    void setTimeCode(const char* text);

    FrameViewItem* viewItem();
    void recreateViewItem();
    void viewItemDied();

    QString timeCode() const { return timecodeString; }
    const char* number() const { return numberString.constData(); }
    int dataSize() const;
    QPixmap icon() const { return picture; }

    void setFrameData(FrameData data) { record = data; }
    FrameData* frameData() { return &record; }

    Frame* prevFrame() const { return previous; }
    Frame* nextFrame() const { return next; }
    void setPrevFrame(Frame* frame) { previous = frame; }
    void setNextFrame(Frame* frame) { next = frame; }

    // A block for FrameData.sourcePath holding all of `path`: at least the customary 256 bytes,
    // more for a longer path, since a cut path would name another file. Freed with free().
    static char* makeSourcePath(const char* path);

private:
    QString columnOneText() const;
    void makeRow(QTreeWidget* list);
    void fillRow();

    Frame* previous;
    Frame* next = nullptr;
    QString name;
    QByteArray numberString;
    QString numberOverride;
    QString dataSizeString;
    QString codecName;
    QString timecodeString;
    QString soundSizeString;
    FrameData record{};
    QPixmap picture;
    FrameViewItem* row = nullptr;
    ProjectWindow* window;
};
