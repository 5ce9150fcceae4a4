#include "frames/FrameCommands.h"

#include <QByteArray>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "FileDescriptor.h"
#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "ZTDecoder.h"
#include "frames/FrameRows.h"

namespace zt {
namespace {

// A loader's codec table is outside data: a table without its end entry must not be walked
// into the rest of memory, and a name need not end where it should.
constexpr int kMaxCodecEntries = 1024;
constexpr size_t kMaxCodecName = 256;

const char* pathOf(Frame* f)
{
    const char* path = f->frameData()->sourcePath;
    return path ? path : "";
}

Frame* frameOfRow(QTreeWidgetItem* item)
{
    auto* row = dynamic_cast<FrameViewItem*>(item);
    return row ? row->frame() : nullptr;
}

// Reads exactly `size` bytes at `offset` of `fd` into `block`.
bool readBlock(int fd, uint32_t offset, void* block, uint32_t size)
{
    if (fd < 0 || ::lseek(fd, off_t(offset), SEEK_SET) != off_t(offset))
        return false;
    auto* at = static_cast<uint8_t*>(block);
    uint32_t left = size;
    while (left > 0) {
        const ssize_t got = ::read(fd, at, left);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        left -= uint32_t(got);
    }
    return true;
}

// Holds one block of a record in memory. False when it could not be had or read.
bool cacheBlock(int fd, uint32_t offset, uint32_t size, void*& slot)
{
    void* block = std::malloc(size);
    if (!block)
        return false;
    // The block counts as held even when its read fails, so the uncaching that follows frees it.
    slot = block;
    return readBlock(fd, offset, block, size);
}

// The descriptor a record's bytes come from. A picture project closed its file after loading;
// each picture is read from its own file (a picture without its own path is part of the file
// the project was opened from). One swapped for a named pipe is no file to read, and must not
// hold up the window.
class BlockSource {
public:
    explicit BlockSource(Project& project) : project(project) {}

    int descriptorFor(const FrameData& record)
    {
        if (project.projectData.kind != KIND_PICTURE)
            return project.fd;
        const char* path = record.sourcePath && record.sourcePath[0] ? record.sourcePath : project.path.constData();
        if (!own.isOpen() || ownPath != path) {
            ownPath = path;
            own.reset(openRegularFile(path));
        }
        return own;
    }

private:
    Project& project;
    QByteArray ownPath;
    FileDescriptor own;
};

// Every record whose blocks the cache holds: the frames, then the loop-frame records, which the
// player reads as frames too and which then find no read buffer either.
std::vector<FrameData*> cachedRecords(Project& project)
{
    std::vector<FrameData*> records;
    for (Frame* f = project.frameHead; f; f = f->nextFrame())
        records.push_back(f->frameData());
    for (const auto& loop : project.loopRecords)
        records.push_back(loop.get());
    return records;
}

int cache(Project& project)
{
    ProjectData& pd = project.projectData;
    pd.cached = 1;
    if (pd.readBuffer && pd.readBufferSize != 0) {
        std::free(pd.readBuffer);
        pd.readBuffer = nullptr;
    }
    BlockSource source(project);
    for (FrameData* record : cachedRecords(project)) {
        if (record->extraSize != 0 && record->extraFileOffset != 0 && !record->extraData) {
            if (!cacheBlock(source.descriptorFor(*record), record->extraFileOffset, record->extraSize,
                            record->extraData))
                return 1;
        }
        // A main block may well start at offset 0; with the read buffer gone it must be held.
        if (record->dataSize != 0 && !record->data) {
            if (!cacheBlock(source.descriptorFor(*record), record->fileOffset, record->dataSize, record->data))
                return 1;
        }
    }
    return 0;
}

int uncache(Project& project)
{
    ProjectData& pd = project.projectData;
    pd.cached = 0;
    for (FrameData* record : cachedRecords(project)) {
        std::free(record->extraData);
        record->extraData = nullptr;
        std::free(record->data);
        record->data = nullptr;
    }
    if (pd.readBufferSize != 0 && !pd.readBuffer)
        pd.readBuffer = static_cast<uint8_t*>(std::malloc(pd.readBufferSize));
    return 0;
}

} // namespace

void sortFrames(std::vector<Frame*>& frames, FrameOrder order)
{
    // Each item carries its key, or where its key lies in one packed block: the frames and
    // their path blocks lie all over the heap, and on long projects fetching them for every
    // comparison costs more than the sort itself.
    struct Item {
        uint64_t key;
        Frame* frame;
    };
    std::vector<Item> items;
    items.reserve(frames.size());
    std::string names;
    if (order == FrameOrder::BySize) {
        for (Frame* f : frames)
            items.push_back({f->frameData()->dataSize, f});
        combSort(items, [](const Item& a, const Item& b) { return a.key > b.key; });
    } else {
        // Case is ignored for ASCII letters only: paths are UTF-8, whose other bytes are no
        // letters of their own.
        for (Frame* f : frames) {
            items.push_back({names.size(), f});
            for (const char* c = pathOf(f); *c; ++c)
                names.push_back(*c >= 'A' && *c <= 'Z' ? char(*c | 0x20) : *c);
            names.push_back('\0');
        }
        const char* base = names.data();
        const auto compare = [base](const Item& a, const Item& b) {
            return std::strcmp(base + a.key, base + b.key);
        };
        if (order == FrameOrder::ByName)
            combSort(items, [&](const Item& a, const Item& b) { return compare(a, b) > 0; });
        else
            combSort(items, [&](const Item& a, const Item& b) { return compare(a, b) < 0; });
    }
    for (size_t i = 0; i < items.size(); ++i)
        frames[i] = items[i].frame;
}

FrameCommands::FrameCommands(Project& project, QTreeWidget* list, ZTDecoder* liveDecoder)
    : project(project), list(list), decoder(liveDecoder)
{
}

namespace {

// The rows a selection command handles, 0-based and inclusive; empty when none.
std::pair<int, int> handledRows(QTreeWidget* list, int from, int to)
{
    if (!list || to < from)
        return {0, -1};
    const int64_t first = std::max(from, 1);
    const int64_t count = int64_t(to) - int64_t(from) + 1;
    const int64_t last = std::min<int64_t>(first + count - 1, list->topLevelItemCount());
    return {int(first - 1), int(last - 1)};
}

} // namespace

void FrameCommands::rangeSelection(int from, int to, bool select)
{
    const auto [first, last] = handledRows(list, from, to);
    if (first > last)
        return;
    std::vector<char> wanted = selectedRows(list);
    std::fill(wanted.begin() + first, wanted.begin() + last + 1, char(select));
    selectRows(list, wanted);
}

void FrameCommands::invertSelection(int from, int to)
{
    const auto [first, last] = handledRows(list, from, to);
    if (first > last)
        return;
    std::vector<char> wanted = selectedRows(list);
    for (int i = first; i <= last; ++i)
        wanted[size_t(i)] = !wanted[size_t(i)];
    selectRows(list, wanted);
}

void FrameCommands::compMethodSelection(int from, int to, bool select, int32_t codec)
{
    const auto [first, last] = handledRows(list, from, to);
    if (first > last)
        return;
    std::vector<char> wanted = selectedRows(list);
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        Frame* f = frameOfRow(list->topLevelItem(i));
        if (f && f->frameData()->codec == codec && wanted[size_t(i)] != char(select)) {
            wanted[size_t(i)] = char(select);
            changed = true;
        }
    }
    if (changed)
        selectRows(list, wanted);
}

QStringList FrameCommands::codecNames(const ProjectData& pd)
{
    QStringList names;
    if (!pd.codecs)
        return names;
    for (int i = 0; i < kMaxCodecEntries && pd.codecs[i].id != 0; ++i) {
        const char* name = pd.codecs[i].name;
        names.append(name ? QString::fromLatin1(name, qsizetype(strnlen(name, kMaxCodecName))) : QString());
    }
    return names;
}

bool FrameCommands::codecAt(const ProjectData& pd, int position, int32_t& id)
{
    if (!pd.codecs)
        return false;
    const int wanted = std::max(position, 0);
    for (int i = 0; i < kMaxCodecEntries && pd.codecs[i].id != 0; ++i) {
        if (i == wanted) {
            id = pd.codecs[i].id;
            return true;
        }
    }
    return false;
}

bool FrameCommands::canReorder(const ProjectData& pd)
{
    return !(pd.flags & DELTA_FRAMES);
}

// The project's list of frames is in chain order; read from there, the frames need not be
// visited one after another to find the next.
std::vector<Frame*> FrameCommands::chain() const
{
    return std::vector<Frame*>(project.frameList.cbegin(), project.frameList.cend());
}

// Makes `frames` the project's chain and frame list, in that order.
void FrameCommands::adoptChain(const std::vector<Frame*>& frames)
{
    Frame* previous = nullptr;
    for (Frame* f : frames) {
        f->setPrevFrame(previous);
        if (previous)
            previous->setNextFrame(f);
        previous = f;
    }
    if (previous)
        previous->setNextFrame(nullptr);
    project.frameHead = frames.empty() ? nullptr : frames.front();
    project.frameList = QList<Frame*>(frames.begin(), frames.end());
    project.projectData.frameCount = uint32_t(frames.size());
}

void FrameCommands::linkRecords()
{
    // A project left without frames starts at no record, not at its loop-frame records.
    project.projectData.frames = nullptr;
    chainRecords(project, project.frameList);
    forgetDecoderPosition();
}

// Numbers the frames along the chain, so the numbers the list orders its rows by tell the new
// order. Pictures show their file names instead and keep no numbers.
void FrameCommands::renumber()
{
    if (project.projectData.kind == KIND_PICTURE)
        return;
    int number = 0;
    for (Frame* f : std::as_const(project.frameList))
        f->setNumber(++number);
}

void FrameCommands::forgetDecoderPosition()
{
    if (decoder)
        decoder->forgetPosition();
}

void FrameCommands::markChanged()
{
    project.dirty = true;
}

bool FrameCommands::sort(FrameOrder order)
{
    if (!canReorder(project.projectData))
        return false;
    std::vector<Frame*> frames = chain();
    sortFrames(frames, order);
    {
        // The frames let go of their rows while their numbers change, so no change is reported.
        ReorderedRows rows(project, list);
        adoptChain(frames);
        linkRecords();
        renumber();
        rows.refill();
    }
    markChanged();
    return true;
}

int FrameCommands::removeSelected()
{
    if (!canReorder(project.projectData))
        return -1;
    std::vector<Frame*> doomed;
    if (list) {
        for (int i = 0, count = list->topLevelItemCount(); i < count; ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->isSelected())
                if (Frame* f = frameOfRow(item))
                    doomed.push_back(f);
        }
    }
    if (doomed.empty()) {
        // Even with nothing taken the project counts as changed, so the window lists its rows
        // again as after any removal: the row the preview marks as it shows frame 1 must not
        // stay selected for the next removal.
        markChanged();
        return int(project.projectData.frameCount);
    }

    std::vector<Frame*> kept;
    {
        std::vector<Frame*> all = chain();
        std::sort(doomed.begin(), doomed.end());
        kept.reserve(all.size());
        for (Frame* f : all)
            if (!std::binary_search(doomed.begin(), doomed.end(), f))
                kept.push_back(f);
    }

    {
        // Out of the list, the rows of the frames that go are deleted without the list looking
        // for them, and no row is current while the chain is taken apart.
        TakenRows rows(project, list);
        adoptChain(kept);
        linkRecords();
        for (Frame* f : doomed) {
            // Already out of the chain; the frame must not relink its old neighbours as it goes.
            f->setPrevFrame(nullptr);
            f->setNextFrame(nullptr);
            // Blocks a cached project holds for the frame go with it; uncaching walks only the
            // frames that stay.
            FrameData* record = f->frameData();
            std::free(record->data);
            std::free(record->extraData);
            record->data = record->extraData = nullptr;
            delete f;
        }
        rows.putBack();
    }
    if (!kept.empty())
        markChanged();
    return int(kept.size());
}

void FrameCommands::setGlobalTimecode(uint32_t milliseconds)
{
    ProjectData& pd = project.projectData;
    if (project.loaderSetTimecode)
        project.loaderSetTimecode(project.path.constData(), &pd, nullptr, milliseconds);
    project.dirty = true;
    project.frameRate = -1;
    uint32_t n = 0;
    for (Frame* f = project.frameHead; f && n < pd.frameCount; f = f->nextFrame(), ++n)
        f->frameData()->timecode = milliseconds;
}

void FrameCommands::setLocalTimecodes(uint32_t milliseconds)
{
    if (!list)
        return;
    for (int i = 0, rows = list->topLevelItemCount(); i < rows; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        Frame* f = item->isSelected() ? frameOfRow(item) : nullptr;
        if (!f)
            continue;
        f->frameData()->timecode = milliseconds;
        project.dirty = true;
        project.frameRate = -1;
        if (project.loaderSetTimecode)
            project.loaderSetTimecode(project.path.constData(), &project.projectData, f->frameData(), 1);
    }
}

int FrameCommands::toggleCache(Project& project)
{
    if (project.projectData.cached)
        return uncache(project);
    // The project list's popup offers the command for every project, but only a loader that
    // says so reads its frames from memory: any other would lose its read buffer and decode
    // nothing, and previews and saves would show stale pictures.
    if (!(project.projectData.flags & CACHEABLE))
        return 1;
    return cache(project);
}

int FrameCommands::cacheNewBlocks(Project& project)
{
    // Blocks held already are left as they are; only the missing ones are read.
    return project.projectData.cached ? cache(project) : 0;
}

} // namespace zt
