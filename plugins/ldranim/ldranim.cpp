// Loader plug-in for DL animations: 256-colour pictures kept as whole 320 x 200 screens (one,
// four or sixteen pictures per screen) and played in the order of a play list at the end of
// the file.
//
// A DL file is outside input. Every size, count and offset it holds is checked before use: a
// damaged file is refused by initProject (severity 2) or ends the load through exNextFrame's
// error code, and a frame that cannot be decoded leaves the picture as it was.
#include "ldranim.h"

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>

#include <unistd.h>

#include "filter_functions.h"
#include "plugin_text.h"

static_assert(std::endian::native == std::endian::little, "the DL loader reads little-endian words in place");

using namespace ldranim;

namespace {

// Everything the loader keeps between calls, in one place.
struct LoaderState {
    // What initProject learnt of the file it accepted last; forgetFile resets all of it.
    struct File {
        ErrorInfo errorInfo{};
        uint8_t DLColourTable[kPaletteBytes]{};
        uint32_t Screens = 0;
        uint32_t ImagesPerScreen = 0; // 0 while no file has been accepted by initProject
        uint32_t playList = 0;
        uint32_t framesCount = 0;
        uint32_t screenStart = 0;
        // The picture geometry and where the play list lies. exNextFrame reads the list through
        // its own cursor so a decode in between, which moves the file position, cannot make it
        // read pixels as play-list words.
        PictureFormat format{};
        uint32_t playListStart = 0;
        uint32_t playListEnd = 0;
        uint32_t playCursor = 0;
    } file;

    // What initDecodeFrame named. It outlives forgetFile: a project of this loader goes on
    // decoding after another one has been opened.
    struct Decoding {
        int32_t fileHandle = -1;
        ProjectData* projectData = nullptr;
        DisplayData* displayData = nullptr;
        const uint8_t* Data = nullptr;
    } decoding;

    ModuleInfo mInfoDL{};
};

LoaderState state;

CodecEntry codecTable[] = {
    {"Uncompressed", kCodecUncompressed},
    {"Dummy", kCodecDummy},
    {"Unknown", 0},
};

constexpr uint32_t fourcc(const char (&text)[5])
{
    // The atom type as it reads after LongToIntel: the first character in the high byte.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kMoov = fourcc("moov");
constexpr uint32_t kMdat = fourcc("mdat");

// Reads up to `count` bytes at `pos`. Returns how many arrived, or -1 when the file cannot be
// positioned or read. Positions past 2 GiB cannot be reached through the file functions.
int64_t readUpTo(int fd, uint64_t pos, void* buffer, uint32_t count)
{
    if (pos > uint64_t(INT32_MAX))
        return -1;
    uint32_t newPos = 0;
    if (DosSetFilePtr(fd, int32_t(pos), 0, &newPos) != int32_t(pos))
        return -1;
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t got = 0;
    while (got < count) {
        uint32_t done = 0;
        // *done is 0xFFFFFFFF on failure, so the result code decides first.
        if (DosRead(fd, bytes + got, count - got, &done) != 0)
            return -1;
        if (done == 0 || done > count - got)
            break;
        got += done;
    }
    return got;
}

bool readExactly(int fd, uint64_t pos, void* buffer, uint32_t count)
{
    return readUpTo(fd, pos, buffer, count) == int64_t(count);
}

uint32_t bigEndianWord(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    LongToIntel(&value);
    return value;
}

uint32_t littleEndianWord(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

ErrorInfo* refuse(const char* message)
{
    std::memset(&state.file.errorInfo, 0, sizeof state.file.errorInfo);
    setText(state.file.errorInfo.message, message);
    state.file.errorInfo.severity = ZT_SEVERITY_ERROR;
    return &state.file.errorInfo;
}

void forgetFile()
{
    state.file = {};
}

// The next play-list word, or false at the end of the list.
bool nextPlayListWord(int fd, uint16_t& word)
{
    LoaderState::File& f = state.file;
    if (f.playCursor > f.playListEnd || f.playListEnd - f.playCursor < 2)
        return false;
    uint8_t bytes[2];
    if (!readExactly(fd, f.playCursor, bytes, 2))
        return false;
    word = uint16_t(bytes[0] | bytes[1] << 8);
    f.playCursor += 2;
    return true;
}

// Offset of picture `picture` inside its screen.
uint32_t offsetInScreen(uint32_t picture)
{
    const PictureFormat& f = state.file.format;
    const uint32_t k = picture % f.perScreen;
    return (k / f.columns) * f.height * kScreenWidth + (k % f.columns) * f.width;
}

uint64_t screenOffset(uint32_t picture)
{
    return uint64_t(state.file.screenStart) + uint64_t(picture / state.file.format.perScreen) * kScreenBytes;
}

// Bytes from the start of a screen up to the last pixel of a picture placed at `offset`.
uint64_t pictureSpan(uint32_t offset, uint32_t width, uint32_t height)
{
    return uint64_t(offset) + uint64_t(height - 1) * kScreenWidth + width;
}

// True when every pixel of the picture lies in the screens, before the play list.
bool pictureInFile(uint32_t picture)
{
    const PictureFormat& f = state.file.format;
    return screenOffset(picture) + pictureSpan(offsetInScreen(picture), f.width, f.height) <= state.file.playListStart;
}

// Reads `count` bytes at `pos` without moving the file position: one system call where the
// file functions take a seek and a read, and the position that others sharing the descriptor
// see stays where it was. False when fewer bytes arrive.
bool readAt(int fd, uint64_t pos, uint8_t* buffer, uint32_t count)
{
    if (pos + count > uint64_t(std::numeric_limits<off_t>::max()))
        return false;
    uint32_t got = 0;
    while (got < count) {
        const ssize_t done = pread(fd, buffer + got, count - got, off_t(pos + got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        got += uint32_t(done);
    }
    return true;
}

// Kept out of line: inlined where the compiler knows a row is at most 320 bytes, the copy
// becomes a string instruction that is much slower than the library's copy for such rows.
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noipa]]
#endif
void copyRow(uint8_t* to, const uint8_t* from, size_t bytes)
{
    std::memcpy(to, from, bytes);
}

} // namespace

void LongToIntel(uint32_t* value)
{
    const uint32_t v = *value;
    *value = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

int32_t isQuicktime(int32_t fd)
{
    uint32_t fileSize = 0;
    if (DosSetFilePtr(fd, 0, 2, &fileSize) == -1)
        return 0;

    uint8_t atom[12];
    if (readUpTo(fd, 0, atom, 8) != 8)
        return 0;
    const uint32_t firstSize = bigEndianWord(atom);
    const uint32_t firstType = bigEndianWord(atom + 4);
    if (firstType == kMdat)
        return firstSize != 0 ? 1 : 0;
    if (firstType == kMoov)
        return 1;

    // 64-bit position: a size near 4 GiB must move on, not wrap back to the start.
    uint64_t pos = firstSize;
    for (uint32_t atoms = 0; pos < fileSize; ++atoms) {
        if (atoms >= kMaxQuicktimeAtoms)
            return 0;
        const int64_t got = readUpTo(fd, pos, atom, sizeof atom);
        if (got < 8)
            return 0;
        const uint32_t size = bigEndianWord(atom);
        if (bigEndianWord(atom + 4) == kMoov || (got == 12 && bigEndianWord(atom + 8) == kMoov))
            return 1;
        if (size == 0)
            return 0;
        pos += size;
    }
    return 0;
}

void InitDLFrame(ProjectData* pd, FrameData* frame, uint32_t picture)
{
    (void)pd; // the picture size is the format's, which initProject also gave pd
    frame->fileOffset = uint32_t(screenOffset(picture));
    frame->width = state.file.format.width;
    frame->height = state.file.format.height;
    frame->flags = KEY_FRAME;
    frame->dataSize = uint32_t(state.file.format.width) * state.file.format.height;
    frame->codec = kCodecUncompressed;
    frame->timecode = kFrameTime;
    frame->loaderData = offsetInScreen(picture);
}

void decodeUNCOMP(FrameData* frame)
{
    ProjectData* pd = state.decoding.projectData;
    DisplayData* picture = state.decoding.displayData;
    if (!pd || !picture || !pd->readBuffer || !picture->pixels)
        return;
    const uint32_t width = frame->width;
    const uint32_t height = frame->height;
    if (width == 0 || height == 0 || width > kScreenWidth || height > kScreenHeight)
        return;

    // Decoding depends only on the record, not on the file initProject saw last: another
    // project of this loader may have been opened since.
    if (pictureSpan(frame->loaderData, width, height) > kScreenBytes)
        return;
    // Only the picture's own rows are read, from its first pixel to its last: a quarter or a
    // sixteenth picture needs half or a quarter of the screen.
    const uint32_t rowsBytes = uint32_t(pictureSpan(0, width, height));
    if (rowsBytes > pd->readBufferSize)
        return;
    uint8_t* const stored = pd->readBuffer;
    if (!readAt(state.decoding.fileHandle, uint64_t(frame->fileOffset) + frame->loaderData, stored, rowsBytes))
        return;

    // The rows move together at the start of the read buffer, so that the buffer holds the
    // frame's own stored bytes, width x height of them, as the raw saver writes them.
    if (width < kScreenWidth)
        for (uint32_t row = 1; row < height; ++row)
            std::memmove(stored + size_t(row) * width, stored + size_t(row) * kScreenWidth, width);

    uint32_t columns = width < picture->width ? width : picture->width;
    if (columns > picture->bytesPerLine)
        columns = picture->bytesPerLine;
    const uint32_t rows = height < picture->height ? height : picture->height;
    state.decoding.Data = stored;
    if (columns == width && picture->bytesPerLine == width) {
        copyRow(picture->pixels, stored, size_t(width) * rows);
        return;
    }
    for (uint32_t row = 0; row < rows; ++row)
        copyRow(picture->pixels + size_t(row) * picture->bytesPerLine, stored + size_t(row) * width, columns);
}

extern "C" ZT_PLUGIN_EXPORT int32_t isProject(int32_t fd)
{
    uint8_t head[2];
    if (!readExactly(fd, 0, head, sizeof head))
        return 0;
    if (head[0] != kVersion || head[1] > 2)
        return 0;
    return isQuicktime(fd) ? 0 : 1;
}

extern "C" ZT_PLUGIN_EXPORT ErrorInfo* initProject(int32_t fd, ProjectData* pd)
{
    forgetFile();
    std::memset(&state.file.errorInfo, 0, sizeof state.file.errorInfo);
    if (!pd)
        return refuse("No project record");

    pd->readBufferSize = 0;
    pd->loopFrames = 0;
    pd->bitsPerPixel = 8;
    pd->kind = KIND_ANIMATION;
    pd->flags = PROJECT_FLAG_0001 | DELTA_FRAMES;
    pd->colorSpace = FOURCC_LUT8;
    pd->globalTimecode = kFrameTime;
    pd->codecs = codecTable;
    setText(pd->name, "DL");

    uint32_t fileSize = 0;
    if (DosSetFilePtr(fd, 0, 2, &fileSize) == -1)
        return refuse("DL file cannot be read");
    pd->fileSize = fileSize;
    if (fileSize < kScreenStart)
        return refuse("DL file too short");

    uint8_t header[kScreenStart];
    if (!readExactly(fd, 0, header, sizeof header))
        return refuse("DL file too short");
    // isProject looked at these bytes, but the file may have changed since, or this call may
    // come without it; a format past 2 would leave no picture geometry.
    if (header[0] != kVersion)
        return refuse("Not a version 2 DL file");
    if (header[kFormatOffset] > 2)
        return refuse("Unknown DL picture format");

    const PictureFormat& fmt = kFormats[header[kFormatOffset]];
    pd->width = fmt.width;
    pd->height = fmt.height;
    state.file.Screens = header[kScreenCountOffset];
    state.file.playList = littleEndianWord(header + kPlayListLengthOffset);
    std::memcpy(state.file.DLColourTable, header + kPaletteOffset, sizeof state.file.DLColourTable);

    for (int i = 0; i < 256; ++i) {
        pd->palette[i].red = uint8_t((state.file.DLColourTable[3 * i] & 63) * 255 / 63);
        pd->palette[i].green = uint8_t((state.file.DLColourTable[3 * i + 1] & 63) * 255 / 63);
        pd->palette[i].blue = uint8_t((state.file.DLColourTable[3 * i + 2] & 63) * 255 / 63);
        pd->palette[i].zero = 0;
    }

    // The play list fills the end of the file behind the palette; a length that does not fit
    // would move the list into the header or wrap around, and the host would make that many
    // frames.
    if (state.file.playList == 0)
        return refuse("DL play list is empty");
    if (uint64_t(state.file.playList) * 2 > uint64_t(fileSize) - kScreenStart)
        return refuse("DL play list is longer than the file");

    pd->frameCount = state.file.playList;
    state.file.framesCount = 0;
    pd->readBufferSize = kScreenBytes;
    state.file.screenStart = kScreenStart;
    pd->filePos = state.file.screenStart;

    state.file.playListStart = fileSize - 2 * state.file.playList;
    state.file.playListEnd = fileSize;
    state.file.playCursor = state.file.playListStart;
    uint32_t newPos = 0;
    DosSetFilePtr(fd, int32_t(state.file.playListStart), 0, &newPos);
    pd->filePos = state.file.playListStart;

    state.file.format = fmt;
    state.file.ImagesPerScreen = fmt.perScreen;
    return &state.file.errorInfo;
}

extern "C" ZT_PLUGIN_EXPORT int32_t exNextFrame(int32_t fd, ProjectData* pd, FrameData* frame)
{
    if (!pd || !frame || state.file.ImagesPerScreen == 0)
        return kErrorInFile;

    state.file.framesCount += 1;
    if (state.file.framesCount == 1)
        frame->paletteChanged = 1;

    uint16_t word = 0;
    if (!nextPlayListWord(fd, word))
        return kErrorInFile;
    if (word == kPauseWord) {
        frame->width = state.file.format.width;
        frame->height = state.file.format.height;
        frame->dataSize = 0;
        frame->codec = kCodecDummy;
        uint16_t ticks = 0;
        // A lone 0xFFFF at the end has no length: the list is damaged.
        if (!nextPlayListWord(fd, ticks))
            return kErrorInFile;
        frame->timecode = uint32_t(ticks) * kFrameTime;
        // The pause took two words for one frame.
        if (pd->frameCount == 0)
            return kErrorInFile;
        pd->frameCount -= 1;
    } else {
        if (!pictureInFile(word))
            return kErrorInFile;
        InitDLFrame(pd, frame, word);
    }
    pd->filePos += 2;
    return state.file.framesCount >= pd->frameCount ? 1 : 0;
}

extern "C" ZT_PLUGIN_EXPORT void initDecodeFrame(int32_t fd, ProjectData* pd, DisplayData* picture)
{
    state.decoding.fileHandle = fd;
    state.decoding.projectData = pd;
    state.decoding.displayData = picture;
}

extern "C" ZT_PLUGIN_EXPORT void decodeFrame(FrameData* frame)
{
    // A pause frame (codec 100) has no picture of its own: the buffer keeps what it shows.
    if (!frame || frame->codec != kCodecUncompressed)
        return;
    decodeUNCOMP(frame);
}

extern "C" ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    describeModule(state.mInfoDL, "DL", "1.0", "None", "*.DL", KIND_ANIMATION,
                   {"256 Colors: Type 1", "256 Colors: Type 2"});
    return &state.mInfoDL;
}
