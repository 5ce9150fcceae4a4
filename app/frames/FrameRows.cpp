#include "frames/FrameRows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "ProjectIcons.h"
#include "SortingPause.h"
#include "ZTTime.h"
#include "language.h"

namespace zt {

namespace {

constexpr int kThousandthSec = 40;
// A loader's codec table and names are outside data; nothing longer is a real table or name.
constexpr int kMaxCodecEntries = 1024;
constexpr size_t kMaxCodecName = 256;

// The list keeps each row's selected mark from the selection changes reported to it, walking
// every index a report names. Reports of one column, in pieces of this many rows: the index
// lists of longer ones are blocks the allocator takes fresh from the system every time.
constexpr int kRowsPerReport = 2048;

// Rows first..last (0-based, inclusive) as one selection range over all columns.
QItemSelectionRange rowRange(QAbstractItemModel* model, int first, int last)
{
    const int lastColumn = std::max(0, model->columnCount() - 1);
    return QItemSelectionRange(model->index(first, 0), model->index(last, lastColumn));
}

// Tells the list which rows' selected state went from `before` to `after`, for the marks it
// keeps on them; the selection itself has changed already.
void reportSelectionChange(QTreeWidget* list, const std::vector<char>& before, const std::vector<char>& after)
{
    QItemSelectionModel* selection = list->selectionModel();
    QAbstractItemModel* model = list->model();
    QItemSelection selected, deselected;
    int rows = 0;
    const auto report = [&] {
        if (!selected.isEmpty() || !deselected.isEmpty())
            emit selection->selectionChanged(selected, deselected);
        selected.clear();
        deselected.clear();
        rows = 0;
    };
    const int count = int(std::min(before.size(), after.size()));
    for (int i = 0; i < count;) {
        const size_t at = size_t(i);
        if (before[at] == after[at]) {
            ++i;
            continue;
        }
        // A run of rows that changed the same way, as long as the piece has room.
        int last = i;
        while (last + 1 < count && rows + (last + 1 - i) < kRowsPerReport) {
            const size_t next = size_t(last + 1);
            if (before[next] == after[next] || after[next] != after[at])
                break;
            ++last;
        }
        (after[at] ? selected : deselected).append(QItemSelectionRange(model->index(i, 0), model->index(last, 0)));
        rows += last - i + 1;
        if (rows >= kRowsPerReport)
            report();
        i = last + 1;
    }
    report();
}

// Empties the list; until the project's rows are listed again (listRows), its frames' setters
// only store.
void clearForRows(Project& p, QTreeWidget* list)
{
    list->clear();
    const qsizetype count = std::min(qsizetype(p.projectData.frameCount), p.frameList.size());
    for (qsizetype i = 0; i < count; ++i)
        p.frameList[i]->holdRow();
}

// Makes the project's missing rows and lists them, a run at a time, sorted once at the end.
void listRows(Project& p)
{
    Frame::makeMissingRows(p.frameList, p.projectData.frameCount);
}

// Frame numbers grow along the chain, so a list its header turned round shows the last frame
// first.
bool shownBackwards(const QTreeWidget* list)
{
    return list->isSortingEnabled() && list->header()->sortIndicatorOrder() == Qt::DescendingOrder;
}

// Whether the list shows the project's rows in the order rows made anew would take: chain order
// or, when the list sorts itself, the order of its header. The rows are counted as made in chain
// order first, as rows made anew would be; no two of them are then equal.
bool inListOrder(Project& p, QTreeWidget* list)
{
    for (Frame* f : std::as_const(p.frameList))
        if (FrameViewItem* row = f->listedRow())
            row->renewOrder();
    if (list->isSortingEnabled())
        return rowsInOrder(list, list->header()->sortIndicatorOrder());
    const int count = list->topLevelItemCount();
    if (count > p.frameList.size())
        return false;
    for (int r = 0; r < count; ++r)
        if (list->topLevelItem(r) != p.frameList[r]->listedRow())
            return false;
    return true;
}

} // namespace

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
    for (int i = 0; table && i < kMaxCodecEntries && table[i].id != 0; ++i)
        if (table[i].id == id)
            name = table[i].name;
    if (!name)
        return {};
    return QByteArray(name, qsizetype(strnlen(name, kMaxCodecName)));
}

QPixmap frameIcon(bool keyFrame, bool withSound)
{
    // Made once: a long project sets one per row.
    static const QPixmap icons[4] = {pic1Icon(), pickeyIcon(), animnoteIcon(), akeynoteIcon()};
    return icons[(withSound ? 2 : 0) + (keyFrame ? 1 : 0)];
}

void initFrameRows(Project& p)
{
    const ProjectData& pd = p.projectData;
    const uint32_t n = pd.frameCount;
    const bool sound = pd.hasAudio != 0;
    const double bytesPerMs =
        sound ? pd.samplesPerSecond / 1000.0 * double(pd.bitsPerSample / 8) * pd.channels : 0.0;

    uint64_t sum = 0;
    p.maxFrameDuration = 0;
    // The project's list of frames is in chain order; walked there, the next frame is known
    // without waiting for the one before.
    const qsizetype count = std::min(qsizetype(n), p.frameList.size());
    for (qsizetype i = 0; i < count; ++i) {
        Frame* f = p.frameList[i];
        const FrameData& d = *f->frameData();
        f->setIcon(frameIcon((d.flags & KEY_FRAME) != 0, sound));
        if (sound) {
            const double size = std::trunc(d.timecode * bytesPerMs);
            f->setSoundSize(size < double(INT32_MAX) ? int(size) : INT32_MAX);
        }
        sum += d.timecode;
        p.maxFrameDuration = std::max(p.maxFrameDuration, d.timecode);
        f->setDataSize(int(std::min<uint32_t>(d.dataSize, INT32_MAX)));
        f->setCodecName(codecNameFor(pd.codecs, d.codec).constData());
        if (pd.kind != KIND_PICTURE)
            f->setNumber(int(i + 1));
    }
    p.framesInitialised = true;
    p.frameRate = frameRateFor(sum, n);
}

void timeFrames(Project& p, int32_t mode, ZTTime& time)
{
    const uint32_t count = p.projectData.frameCount;
    auto frameAt = [&p](uint32_t i) -> Frame* { return i < uint32_t(p.frameList.size()) ? p.frameList[i] : nullptr; };

    switch (mode) {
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
        if (p.projectData.kind != KIND_ANIMATION || rate == -1) {
            uint64_t sum = 0;
            for (uint32_t i = 0; i < count; ++i)
                if (Frame* f = frameAt(i))
                    sum += f->frameData()->timecode;
            rate = frameRateFor(sum, count);
            p.frameRate = rate;
        }
        time.initFrameNumberToHHMMSSFF(uint32_t(std::max(rate, 0)));
        for (uint32_t i = 0; i < count; ++i)
            if (Frame* f = frameAt(i))
                f->setTimeCode(time.frameNumberToHHMMSSFF(i + 1));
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
    const QSet<const Frame*> own(p.frameList.cbegin(), p.frameList.cend());
    for (int r = list->topLevelItemCount() - 1; r >= 0; --r) {
        QTreeWidgetItem* item = list->topLevelItem(r);
        if (item && item->type() == QTreeWidgetItem::UserType && own.contains(static_cast<FrameViewItem*>(item)->frame()))
            delete item;
    }
}

void linkFrames(Project& p, QTreeWidget* list)
{
    if (!list)
        return;
    QList<Frame*> shown;
    shown.reserve(list->topLevelItemCount());
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = list->topLevelItem(r);
        if (!item || item->type() != QTreeWidgetItem::UserType)
            continue;
        if (Frame* f = static_cast<FrameViewItem*>(item)->frame())
            shown.append(f);
    }
    // Without rows no record of the old chain may stay reachable: it may be freed already.
    p.projectData.frames = p.loopRecordsHead();
    chainRecords(p, shown);
}

void chainRecords(Project& p, const QList<Frame*>& frames)
{
    FrameData* previous = nullptr;
    for (Frame* f : frames) {
        FrameData* record = f->frameData();
        if (previous)
            previous->next = record;
        else
            p.projectData.frames = record;
        previous = record;
    }
    p.terminateChain(previous);
}

int chainPosition(const Project& p, const Frame* frame)
{
    int position = 1;
    for (const Frame* f = p.frameHead; f && position > 0; f = f->nextFrame(), ++position)
        if (f == frame)
            return position;
    return 0;
}

bool listShowsOnly(const Project& p, const QTreeWidget* list)
{
    const qsizetype count = p.frameList.size();
    if (!list || count != qsizetype(p.projectData.frameCount) || list->topLevelItemCount() != count)
        return false;
    // The frames' rows are never in another list: as many rows as frames, each frame with a
    // row, are the frames' rows alone.
    for (const Frame* f : p.frameList)
        if (!f->listedRow())
            return false;
    return count == 0 || p.frameList.front()->listedRow()->treeWidget() == list;
}

std::vector<char> selectedRows(QTreeWidget* list)
{
    // Read from the selection's ranges rather than from each row: on long lists the rows lie all
    // over memory.
    std::vector<char> state(size_t(list->topLevelItemCount()), 0);
    const QItemSelection selection = list->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent().isValid())
            continue;
        const int top = std::max(range.top(), 0);
        const int bottom = std::min(range.bottom(), int(state.size()) - 1);
        if (top <= bottom)
            std::fill(state.begin() + top, state.begin() + bottom + 1, char(1));
    }
    return state;
}

void selectRows(QTreeWidget* list, const std::vector<char>& wanted)
{
    QAbstractItemModel* model = list->model();
    QItemSelection rows;
    const int count = int(std::min(wanted.size(), size_t(list->topLevelItemCount())));
    for (int i = 0; i < count;) {
        if (!wanted[size_t(i)]) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < count && wanted[size_t(last + 1)])
            ++last;
        rows.append(rowRange(model, i, last));
        i = last + 1;
    }
    const std::vector<char> before = selectedRows(list);
    const QSignalBlocker blocker(list);
    QItemSelectionModel* selection = list->selectionModel();
    {
        // The selection model compares the old selection with the new one range by range, which
        // costs the product of their sizes; against an empty selection it costs nothing, so the
        // old one goes first. Its own report would name every cell of every row that changed;
        // the one below names a cell per row.
        const QSignalBlocker quiet(selection);
        selection->clearSelection();
        // The ranges span whole rows already; asking the model to widen them to rows would merge
        // them into each other one by one, again at the cost of a product.
        if (!rows.isEmpty())
            selection->select(rows, QItemSelectionModel::Select);
    }
    reportSelectionChange(list, before, selectedRows(list));
}

void forgetSelection(QTreeWidget* list)
{
    selectRows(list, {});
    const QSignalBlocker blocker(list);
    const QSignalBlocker quiet(list->selectionModel());
    list->selectionModel()->clearCurrentIndex();
}

TakenRows::TakenRows(Project& p, QTreeWidget* list) : project(p), list(list)
{
    if (!list)
        return;
    const QSignalBlocker blocker(list);
    if (!listShowsOnly(p, list)) {
        clearForRows(p, list);
        return;
    }
    {
        // The rows that stay are not selected, so their own selected marks are right already;
        // the others go with their frames.
        const QSignalBlocker quiet(list->selectionModel());
        list->selectionModel()->clear();
    }
    list->invisibleRootItem()->takeChildren();
}

void TakenRows::putBack()
{
    if (!list)
        return;
    const QSignalBlocker blocker(list);
    QList<QTreeWidgetItem*> rows;
    const qsizetype count = std::min(qsizetype(project.projectData.frameCount), project.frameList.size());
    rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        FrameViewItem* row = project.frameList[i]->rowForListing();
        // Rows made anew would take their order from the chain.
        row->renewOrder();
        rows.append(row);
    }
    // Put in as the list shows them, they need no sort.
    if (shownBackwards(list))
        std::reverse(rows.begin(), rows.end());
    const SortingPause pause(list);
    list->addTopLevelItems(rows);
}

ReorderedRows::ReorderedRows(Project& p, QTreeWidget* list) : project(p), list(list), kept(listShowsOnly(p, list))
{
    if (!list)
        return;
    const QSignalBlocker blocker(list);
    if (!kept) {
        clearForRows(p, list);
        return;
    }
    forgetSelection(list);
    QTreeWidgetItem* root = list->invisibleRootItem();
    rows.reserve(size_t(root->childCount()));
    for (int r = 0, count = root->childCount(); r < count; ++r)
        rows.push_back(static_cast<FrameViewItem*>(root->child(r)));
    for (Frame* f : std::as_const(p.frameList))
        f->releaseRow();
}

void ReorderedRows::refill()
{
    if (!list)
        return;
    const QSignalBlocker blocker(list);
    if (!kept) {
        listRows(project);
        return;
    }
    // Rows given out as the list shows the frames stand where a sort would put them; moving
    // rows would cost the list a removal and an insertion, and a sort, each larger than filling
    // them.
    const bool backwards = shownBackwards(list);
    const size_t count = std::min(rows.size(), size_t(project.frameList.size()));
    {
        // The rows are repainted below; a report per cell would make the list look each row up.
        const QSignalBlocker quiet(list->model());
        for (size_t i = 0; i < count; ++i)
            project.frameList[qsizetype(i)]->showIn(rows[backwards ? count - 1 - i : i]);
    }
    list->viewport()->update();
    rows.clear();
}

RowRefresh::RowRefresh(Project& p, QTreeWidget* list, View view) : project(p), list(list), kept(listShowsOnly(p, list))
{
    if (!list)
        return;
    if (!kept)
        clearForRows(p, list);
    else if (view == View::Reset)
        forgetSelection(list);
}

void RowRefresh::quietly(const std::function<void()>& change)
{
    if (!list || !kept) {
        change();
        return;
    }
    // A text set on a listed row is one report, and the list looks the row up to make it: for
    // every row of a long list that costs more than the texts. The rows are repainted below.
    const QSignalBlocker quiet(list->model());
    change();
}

void RowRefresh::finish(bool renumbered)
{
    if (!list)
        return;
    if (!kept) {
        listRows(project);
        return;
    }
    list->viewport()->update();
    if (renumbered && !inListOrder(project, list)) {
        ReorderedRows rows(project, list);
        rows.refill();
    }
}

} // namespace zt
