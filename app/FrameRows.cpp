/*
 * Fills the rows of a project's frame list from the loader's records and keeps the record chain in
 * row order. `initFrameRows` walks the `Frame` chain from `frameHead`, setting each frame's icon,
 * sound size, data size, codec name and number, then derives `frameRate` through `frameRateFor`.
 * `timeFrames` reads the frames by index from `frameList` and writes their time texts with a
 * `ZTTime`, in one of three systems. `removeFrameRows` and `linkFrames` work on the tree widget's
 * rows. `linkFrames` relinks `projectData.frames` in the order the rows show.
 */
#include "FrameRows.h"

#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "ProjectIcons.h"
#include "ZTTime.h"
#include "language.h"

namespace zt {

namespace {

// Text id passed to `localtext` for the unit after each duration in mode 1.
constexpr int kThousandthSec = 40;
// A loader's codec table and names are outside data; nothing longer is a real table or name.
constexpr int kMaxCodecEntries = 1024;
// Upper bound on a codec name's length, used with `strnlen`.
constexpr size_t kMaxCodecName = 256;

} // namespace

// For example, 10 frames summing 400 ms average 40, giving 25. An average of 1500 gives 0. An
// average of 0 counts as 1, which gives 1000, capped at 99.
int32_t frameRateFor(uint64_t durationSum, uint32_t frameCount)
{
    uint64_t average = frameCount ? durationSum / frameCount : 1;
    if (average == 0)
        average = 1;
    return int32_t(std::min<uint64_t>(1000 / average, 99));
}

QByteArray codecNameFor(const CodecEntry* table, int32_t id)
{
    const char* name = nullptr;
    // The walk stops at id 0 or after 1024 entries. A later match overwrites an earlier one, so
    // the last match wins.
    for (int i = 0; table && i < kMaxCodecEntries && table[i].id != 0; ++i)
        if (table[i].id == id)
            name = table[i].name;
    if (!name)
        return {};
    // `strnlen` stops at 256 bytes, so a name without a terminator is still read within bounds.
    return QByteArray(name, qsizetype(strnlen(name, kMaxCodecName)));
}

QPixmap frameIcon(bool keyFrame, bool withSound)
{
    // Made once: a long project sets one per row.
    static const QPixmap icons[4] = {pic1Icon(), pickeyIcon(), animnoteIcon(), akeynoteIcon()};
    // For example, a key frame in a project with sound gives 3, the `akeynoteIcon`.
    return icons[(withSound ? 2 : 0) + (keyFrame ? 1 : 0)];
}

void initFrameRows(Project& p)
{
    const ProjectData& pd = p.projectData;
    const uint32_t n = pd.frameCount;
    const bool sound = pd.hasAudio != 0;
    // For example, 44100 Hz, 16 bits and 2 channels give 44.1 × 2 × 2 = 176.4 bytes per
    // millisecond.
    const double bytesPerMs =
        sound ? pd.samplesPerSecond / 1000.0 * double(pd.bitsPerSample / 8) * pd.channels : 0.0;

    uint64_t sum = 0;
    p.maxFrameDuration = 0;
    uint32_t i = 0;
    // The walk is bounded by `frameCount`, so a longer or looping chain stops. `i` becomes the
    // 1-based row number.
    for (Frame* f = p.frameHead; f && i < n; f = f->nextFrame()) {
        ++i;
        const FrameData& d = *f->frameData();
        f->setIcon(frameIcon((d.flags & KEY_FRAME) != 0, sound));
        if (sound) {
            // The size is truncated, and a value too large for int is clamped to INT32_MAX.
            const double size = std::trunc(d.timecode * bytesPerMs);
            f->setSoundSize(size < double(INT32_MAX) ? int(size) : INT32_MAX);
        }
        sum += d.timecode;
        p.maxFrameDuration = std::max(p.maxFrameDuration, d.timecode);
        f->setDataSize(int(std::min<uint32_t>(d.dataSize, INT32_MAX)));
        f->setCodecName(codecNameFor(pd.codecs, d.codec).constData());
        f->viewItem();
        if (pd.kind != KIND_PICTURE)
            f->setNumber(int(i));
    }
    p.framesInitialised = true;
    p.frameRate = frameRateFor(sum, n);
}

void recreateFrameRows(Project& p)
{
    uint32_t i = 0;
    for (Frame* f = p.frameHead; f && i < p.projectData.frameCount; f = f->nextFrame(), ++i)
        f->viewItem();
}

void timeFrames(Project& p, int32_t mode, ZTTime& time)
{
    const uint32_t count = p.projectData.frameCount;
    // Bounds-checked lookup: an index past the end of `frameList` gives null, and that frame is
    // skipped.
    auto frameAt = [&p](uint32_t i) -> Frame* { return i < uint32_t(p.frameList.size()) ? p.frameList[i] : nullptr; };

    switch (mode) {
    // Each start is the sum of the earlier durations. For example, durations 40, 40 and 80 give
    // starts 0, 40 and 80, and a total of 160.
    case 0: {
        uint32_t start = 0;
        for (uint32_t i = 0; i < count; ++i) {
            Frame* f = frameAt(i);
            if (!f)
                continue;
            f->setTimeCode(time.timeCodeToHHMMSS(start));
            start += f->frameData()->timecode;
        }
        p.totalTimeText = QString::fromLatin1(time.timeCodeToHHMMSS(start));
        break;
    }
    case 1: {
        const QByteArray unit = localtext(kThousandthSec);
        for (uint32_t i = 0; i < count; ++i)
            if (Frame* f = frameAt(i))
                f->setTimeCode((QByteArray::number(f->frameData()->timecode) + unit).constData());
        break;
    }
    case 2: {
        int32_t rate = p.frameRate;
        // The stored rate is reused only for animations whose rate is not -1. Otherwise it is
        // recomputed from the durations in `frameList` and stored back.
        if (p.projectData.kind != KIND_ANIMATION || rate == -1) {
            uint64_t sum = 0;
            for (uint32_t i = 0; i < count; ++i)
                if (Frame* f = frameAt(i))
                    sum += f->frameData()->timecode;
            rate = frameRateFor(sum, count);
            p.frameRate = rate;
        }
        // A negative rate is passed on as 0.
        time.initFrameNumberToHHMMSSFF(uint32_t(std::max(rate, 0)));
        for (uint32_t i = 0; i < count; ++i)
            if (Frame* f = frameAt(i))
                f->setTimeCode(time.frameNumberToHHMMSSFF(i + 1));
        // Frames are numbered from 1, so the total is the number after the last frame, `count +
        // 1`.
        p.totalTimeText = QString::fromLatin1(time.frameNumberToHHMMSSFF(count + 1));
        break;
    }
    default:
        break;
    }
}

void removeFrameRows(Project& p, QTreeWidget* list)
{
    if (!list)
        return;
    // Only this project's frames are matched, so rows of other projects in the same list stay. The
    // loop runs backwards so deleting a row does not shift the rows still to be visited.
    const QSet<const Frame*> own(p.frameList.cbegin(), p.frameList.cend());
    for (int r = list->topLevelItemCount() - 1; r >= 0; --r) {
        QTreeWidgetItem* item = list->topLevelItem(r);
        // Rows of type UserType are taken to be `FrameViewItem`s. Deleting a `QTreeWidgetItem`
        // also takes it out of the tree.
        if (item && item->type() == QTreeWidgetItem::UserType && own.contains(static_cast<FrameViewItem*>(item)->frame()))
            delete item;
    }
}

void linkFrames(Project& p, QTreeWidget* list)
{
    if (!list)
        return;
    // The last record linked so far, or null before the first frame row.
    FrameData* previous = nullptr;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = list->topLevelItem(r);
        if (!item || item->type() != QTreeWidgetItem::UserType)
            continue;
        Frame* f = static_cast<FrameViewItem*>(item)->frame();
        if (!f)
            continue;
        FrameData* record = f->frameData();
        if (previous)
            previous->next = record;
        else
            p.projectData.frames = record;
        previous = record;
    }
    // Without rows no record of the old chain may stay reachable: it may be freed already.
    if (!previous)
        p.projectData.frames = p.loopRecordsHead();
    p.terminateChain(previous);
}

} // namespace zt
