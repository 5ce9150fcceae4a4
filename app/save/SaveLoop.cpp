/*
 * Runs one save: a fresh target record is built from the request, the saver checks it, the colour
 * converter is set up (with a palette pass for 8-bit output), then the frame rows are walked in
 * chain order, and each frame is decoded, converted and handed to the saver with its buffered
 * sound; up to two loop frames are appended at the end. The member row is the shared cursor that
 * getNextFrame, getFrame, set8BitPalette and bufferAudioForFrame advance, or save and restore.
 * stopRequested, set through requestStop while the view processes events, ends each of these loops
 * between frames. preparePalette uses the same pieces to compute only a palette, which clearTarget
 * keeps for later runs of the same mode.
 */
#include "save/SaveLoop.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include "HostServices.h"
#include "ZTAudio.h"
#include "ZTCSpaceConverter.h"
#include "language.h"
#include "dialogs/MessageBoxes.h"

namespace zt {

namespace {

// Indices handed to localText for the status and error texts of a run.
enum Text {
    SavingFrame = 49,
    ErrorWhileSaving = 51,
    ModuleRefusesSettings = 52,
    NotEnoughFrames = 54,
    AppendingLoopFrames = 55,
    InitialisationError = 56,
    Initialising = 88,
    ComputingPalette = 89,
    ComputingSystemSyntax = 175,
    Idle = 83,
    NameTooLong = 239,
};

// Frames a video stream may give when all are saved; its loader marks the real end.
constexpr int kStreamFrames = 50000;

// Reads up to the first NUL, or all `width` bytes when there is none, so an unterminated field is
// never read past its end.
QByteArray fieldText(const char* field, size_t width)
{
    return QByteArray(field, int(strnlen(field, width)));
}

// Compares the whole name without regard to case; only these two savers get the extra final status
// step in save.
bool isMpegModule(const ModuleInfo& m)
{
    const QByteArray name = fieldText(m.name, sizeof m.name);
    return qstricmp(name.constData(), "MPEG-I") == 0 || qstricmp(name.constData(), "MPEG-I/II") == 0;
}

} // namespace

// Example: euclid(40, 100) goes (100, 40), (40, 20), (20, 0) and gives 20.
uint32_t euclid(uint32_t a, uint32_t b)
{
    while (b != 0) {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Index bits 7-5 give red, 4-2 green and 1-0 blue, each scaled to 0..255; e.g. i = 234 (binary
// 11101010) gives red 7*255/7 = 255, green 2*255/7 = 72, blue 2*85 = 170.
void fill332Palette(PaletteEntry* palette)
{
    for (int i = 0; i < 256; ++i)
        palette[i] = PaletteEntry{uint8_t(((i >> 5) & 7) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7),
                                  uint8_t((i & 3) * 85), 0};
}

QByteArray defaultExtension(const ModuleInfo& module)
{
    const QByteArray mask = fieldText(module.fileMask, sizeof module.fileMask);
    if (mask.size() < 2)
        return {};
    // Only the first mask character is dropped, and only ASCII A-Z are lowered; every other byte
    // is kept as it is.
    QByteArray ext = mask.mid(1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

QByteArray withDefaultExtension(const QByteArray& name, const QByteArray& extension)
{
    // Only the part after the last '/' is checked, so a dot in a directory name ("out.d/frame")
    // still gets the extension.
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray last = slash < 0 ? name : name.mid(slash + 1);
    return last.contains('.') ? name : name + extension;
}

QByteArray numberedName(const QByteArray& outputFile, int number, const QByteArray& extension)
{
    // rightJustified pads but never cuts: "shot", 7 and ".png" give "shot0007.png", while 12345
    // stays five digits; "shot.x" gives "shot.x0007", which has a dot and gets no extension.
    return withDefaultExtension(outputFile + QByteArray::number(number).rightJustified(4, '0'), extension);
}

// The source description is copied; rows and view are kept by reference, so they must outlive this
// loop.
SaveLoop::SaveLoop(const SaveSource& src, const FrameRows& frameRows, SaveView& saveView)
    : source(src), rows(frameRows), view(saveView)
{
}

SaveLoop::~SaveLoop()
{
    // The target record lives as long as this object, so slots still held in it are freed here.
    freeAllMemSlots(targetData);
}

void SaveLoop::chooseMode(int m)
{
    mode = m;
    // A palette built from the frames of the other choice holds the wrong colours, so it has to be
    // computed again.
    if (paletteReady && paletteMode != mode)
        paletteReady = false;
}

bool SaveLoop::isVideoStream() const
{
    return source.data->kind == KIND_VIDEO_STREAM;
}

// Mode 0 caps the frame count at INT32_MAX so the int stays non-negative; mode 1 counts the
// selected rows; any other mode gives 0, and the run then writes no frames.
int SaveLoop::getFrameNumber(int m) const
{
    if (m == 0)
        return isVideoStream() ? kStreamFrames : int(std::min<uint32_t>(source.data->frameCount, INT32_MAX));
    if (m == 1) {
        int n = 0;
        for (int i = 0; i < rows.count(); ++i)
            n += rows.selected(i) ? 1 : 0;
        return n;
    }
    return 0;
}

// Folds each taken frame time into g, their greatest common divisor, and m, the longest. Example:
// times 40, 40, 100 give g = euclid(40, 100) = 20, m = 100 and repeatRatio 5. A time of 0 leaves g
// as it is, since euclid(g, 0) = g.
uint32_t SaveLoop::calcDestTimecode()
{
    const FrameData* first = source.data->frames;
    uint32_t g = first ? first->timecode : 0;
    uint32_t m = 0;
    auto take = [&](uint32_t t) {
        m = std::max(m, t);
        if (t != g)
            g = euclid(g, t);
    };
    if (mode == 0) {
        uint32_t n = 0;
        for (const FrameData* f = first; f && n < source.data->frameCount; f = f->next, ++n)
            take(f->timecode);
    } else if (mode == 1) {
        for (int i = 0; i < rows.count(); ++i)
            if (rows.selected(i))
                take(rows.frame(i)->timecode);
    }
    // Timecodes are milliseconds (their sum is shown as the elapsed time); a result of 32 or less,
    // or 0 from an empty project, becomes 33, keeping the fixed rate near 30 per second. Times 40
    // and 60 give g = 20, hence 33 and ratio 60/33 = 1.
    if (g <= 32)
        g = 33;
    // The max keeps the ratio at least 1 when m < g, for instance when every time is 0.
    targetData.repeatRatio = std::max<uint32_t>(m / g, 1);
    return g;
}

void SaveLoop::error(const QString& text, const QString& detail)
{
    showError(view.boxParent(), text, detail);
}

// Strictly smaller leaves room for the terminating NUL that the strncpy and strcpy calls rely on.
bool SaveLoop::nameFits(const QByteArray& name)
{
    return name.size() < qsizetype(sizeof targetData.name);
}

// The record starts empty for each run, so nothing an earlier saver wrote (a frame rate, sound)
// reaches the next; only a palette made with the Palette button is kept for reuse.
void SaveLoop::clearTarget()
{
    PaletteEntry palette[256];
    std::memcpy(palette, targetData.palette, sizeof palette);
    // The slots are freed before the memset, which would otherwise wipe the only pointers to them.
    freeAllMemSlots(targetData);
    std::memset(&targetData, 0, sizeof targetData);
    std::memcpy(targetData.palette, palette, sizeof palette);
}

void SaveLoop::prepareTarget(const SaveModule& m, const SaveRequest& req)
{
    clearTarget();
    // A width other than the source's is rounded up to a multiple of 4 (642 becomes 644); the
    // source's own width is kept even when odd.
    uint32_t width = uint32_t(std::max(req.width, 1));
    if (width != source.data->width && width % 4 != 0)
        width = (width + 3) & ~3u;
    targetData.width = uint16_t(std::min<uint32_t>(width, 0xFFFF));
    // The height is only clamped to 1..65535, never rounded.
    targetData.height = uint16_t(std::clamp(req.height, 1, 0xFFFF));
    installSaverServices(targetData);
    // Copying at most size-1 bytes keeps the last byte zero from clearTarget; a longer name is cut
    // here and then refused by the longest-name check in save.
    std::strncpy(targetData.name, req.outputFile.constData(), sizeof targetData.name - 1);
    // Only pointers are kept: the caller's module and request must outlive the run, as genSaveText
    // reads request on every frame.
    module = &m;
    request = &req;
}

bool SaveLoop::decode(int r, bool convert)
{
    // False only for a row out of range; a sound saver on a non-stream source skips decoding but
    // still reports true, so the loop keeps handing over frame records.
    if (r < 0 || r >= rows.count())
        return false;
    // A sound saver takes no pictures.
    if (module && module->info->kind == KIND_SOUND && !isVideoStream())
        return true;
    source.decodeFrame(rows.frame(r));
    // The palette pass passes false and reads the decoded sourcePicture itself.
    if (convert)
        converter->convertFrame();
    return true;
}

// Moves to the next frame of the run and decodes it; false when the rows have ended.
bool SaveLoop::getNextFrame(bool convert)
{
    if (mode == 1) {
        while (row < rows.count() && !rows.selected(row)) {
            // A delta decoder must see every frame to stay in step. The frame is converted as
            // well: its colours take their places in the colour look-up first, which decides
            // the colours of the frames saved after it.
            if (source.data->flags & DELTA_FRAMES)
                decode(row, convert);
            ++row;
        }
    }
    if (row >= rows.count()) {
        rowsExhausted = true;
        return false;
    }
    decode(row, convert);
    // In mode 0 a stream never advances row; a non-zero loaderData marks its end, and
    // stopRequested then ends the loops in save and set8BitPalette.
    if (mode == 0 && isVideoStream() && rows.frame(row)->loaderData != 0)
        stopRequested = true;
    return true;
}

void SaveLoop::noteLoopFrame(int r)
{
    // The first row written becomes loopFrame1 when loopFrames is non-zero, the second becomes
    // loopFrame2 when it is above 1; later rows change neither.
    if (targetData.loopFrames != 0 && loopFrame1 < 0)
        loopFrame1 = r;
    else if (targetData.loopFrames > 1 && loopFrame2 < 0)
        loopFrame2 = r;
}

// Decodes a loop frame again; a delta source decodes every frame up to it on the way.
void SaveLoop::getFrame(int frameRow)
{
    if (isVideoStream()) {
        // Save restarts the stream's decoding before the loop frames, so each call yields the next
        // picture from its start.
        source.decodeFrame(source.data->frames);
        converter->convertFrame();
        return;
    }
    // row is 0 when save calls this and ends just past frameRow, so the second loop frame
    // continues from there and a delta source decodes the frames in between.
    for (; row < rows.count(); ++row) {
        if (row == frameRow || (source.data->flags & DELTA_FRAMES))
            decode(row, true);
        if (row == frameRow) {
            ++row;
            return;
        }
    }
}

// Decodes each frame of the run without conversion, adds its colours to the look-up and then
// builds the destination colour table from it. A stop leaves no table built, so preparePalette
// then reports no palette.
void SaveLoop::set8BitPalette()
{
    view.showStatus(localText(ComputingPalette));
    view.startProgress(std::max(frameTotal, 1));
    for (int i = 0; i < frameTotal; ++i) {
        if (!getNextFrame(false))
            break;
        converter->addDisplayToLUT(source.data->colorSpace, &converter->sourcePicture);
        if (stopRequested)
            break;
        view.showProgress(i);
        view.processEvents();
        // getNextFrame leaves row on the frame just decoded; this step moves past it, while a
        // stream stays on its single record.
        if (!isVideoStream())
            ++row;
    }
    if (!stopRequested)
        converter->createDestColourTable();
    view.showProgress(0);
    view.processEvents();
}

// The sound of the next `count` frames from the resume point, ahead of their pictures. The
// buffer grows to whatever the frames hold, so no sound is dropped.
void SaveLoop::bufferAudioForFrame(int count, int total, FrameData& copy)
{
    // Example in mode 0: at k = 1 the sound of frames 1 to 10 is gathered and audioResumeRow is
    // left on frame 11; at k = 6 the count of 5 resumes there and takes frames 11 to 15, so sound
    // stays five frames ahead.
    copy.audioSize = 0;
    copy.audioData = nullptr;
    if (audioFramesDone >= total)
        return;
    // row is saved and restored, so reading sound ahead leaves the picture cursor where it was.
    const int keptRow = row;
    // Only a block of 5 resumes from the saved point; the first block starts at the current row.
    if (count == 5)
        row = audioResumeRow;
    audioBuffer.clear();
    bool more = row < rows.count();
    for (int i = 0; i < count && more; ++i) {
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        audio->getFrameAudio(row + 1, bytes, size);
        if (bytes && size)
            audioBuffer.insert(audioBuffer.end(), bytes, bytes + size);
        // audioFramesDone counts frames whose sound was read; once it reaches total, later calls
        // return empty.
        if (++audioFramesDone >= total)
            break;
        // A stream gives one frame's sound per call, and the last row ends the block early.
        if (isVideoStream() || row + 1 >= rows.count()) {
            more = false;
            break;
        }
        ++row;
        if (mode == 1)
            while (row < rows.count() && !rows.selected(row))
                ++row;
        more = row < rows.count();
    }
    audioResumeRow = row;
    row = keptRow;
    copy.audioSize = uint32_t(audioBuffer.size());
    // The copy points into audioBuffer, which stays valid until the next block clears it or the
    // run ends.
    copy.audioData = audioBuffer.empty() ? nullptr : audioBuffer.data();
}

FrameData SaveLoop::frameCopyOf(int r) const
{
    FrameData copy = *rows.frame(r);
    // Without caching, the decoded bytes are in the loader's shared readBuffer, so the copy points
    // there instead of at the record's own data.
    if (source.data->cached == 0) {
        copy.data = source.data->readBuffer;
        // The saver may write dataSize bytes from the buffer; never more than it holds.
        copy.dataSize = std::min(copy.dataSize, source.data->readBuffer ? source.data->readBufferSize : 0u);
    }
    return copy;
}

void SaveLoop::genSaveText(int k)
{
    view.showStatus(localText(SavingFrame) + QString::number(k) + QStringLiteral(" ..."));
    if (targetData.kind != KIND_PICTURE)
        return;
    // Each picture is its own file: firstIndex 1, k = 3, "img" and ".bmp" give "img0003.bmp"; save
    // has already checked that the longest such name fits.
    const QByteArray name = numberedName(request->outputFile, request->firstIndex + k - 1, extension);
    std::memset(targetData.name, 0, sizeof targetData.name);
    std::strncpy(targetData.name, name.constData(), sizeof targetData.name - 1);
}

void SaveLoop::prepareDecoding()
{
    // The converter must exist first, since its sourcePicture is where later decodeFrame calls
    // write.
    source.initDecodeFrame(source.fd, source.data, &converter->sourcePicture);
    decodingPrepared = true;
}

void SaveLoop::releaseDecoding()
{
    // The loader is reset with null arguments only when its record asks for it through
    // RESET_DECODER, and only once after each prepare.
    if (decodingPrepared && (source.data->flags & RESET_DECODER))
        source.initDecodeFrame(0, nullptr, nullptr);
    decodingPrepared = false;
}

// Whatever the saver left in the memory slots goes with the output.
void SaveLoop::endOutput()
{
    freeAllMemSlots(targetData);
    releaseDecoding();
}

SaveLoop::Result SaveLoop::save(const SaveModule& m, const SaveRequest& req)
{
    // The request's mode replaces the current one, so a palette made for the other mode is
    // forgotten.
    chooseMode(req.mode);
    stopRequested = false;
    rowsExhausted = false;
    view.showStatus(localText(Initialising));
    if (!m.info || !m.entries.complete())
        return Result::Refused;

    // A fresh converter for every run; Cleanup drops it again on every return from here on.
    converter = std::make_unique<ZTCSpaceConverter>();
    prepareTarget(m, req);
    const ModuleInfo& info = *m.info;
    const SaverEntries& saver = m.entries;

    // Runs on every return below: it ends the output's slots and decoding, drops the sound reader,
    // buffer and converter, and puts the view back to idle.
    struct Cleanup {
        SaveLoop& loop;
        ~Cleanup()
        {
            loop.endOutput();
            loop.audio.reset();
            loop.audioBuffer = {};
            loop.converter.reset();
            loop.view.showStatus(localText(Idle));
            loop.view.showProgress(0);
            loop.view.clearTime();
            loop.view.processEvents();
        }
    } cleanup{*this};

    audio.reset();
    audioBuffer.clear();
    // Sound is carried only when both the saver and the source have it; the target's sound format
    // is copied from the source.
    const bool soundRun = info.hasAudio && source.data->hasAudio;
    if (soundRun) {
        targetData.samplesPerSecond = source.data->samplesPerSecond;
        targetData.bitsPerSample = source.data->bitsPerSample;
        targetData.channels = source.data->channels;
        targetData.audioReserved = source.data->audioReserved;
        targetData.maxAudioChunk = source.data->maxAudioChunk;
        targetData.hasAudio = 1;
        audio = std::make_unique<ZTAudio>(source.data, source.path.constData(), source.decodeAudio);
        // Without a sound decoder, or when its set-up fails, the reader is dropped; otherwise ten
        // chunks are reserved, the size of the first ten-frame block.
        if (!source.decodeAudio || !audio->initAudio(1, source.data->maxAudioChunk + 8))
            audio.reset();
        else
            audioBuffer.reserve(size_t(source.data->maxAudioChunk) * 10);
        audioFramesDone = 0;
    }

    // Everything below reads the record's kind, colour space, flags and loop count as they stand
    // after this check.
    if (saver.checkProjectData(&targetData, req.codecIndex) != 0) {
        error(localText(ErrorWhileSaving), localText(ModuleRefusesSettings));
        return Result::Refused;
    }

    const int scaleType = req.interpolate ? ZTCSpaceConverter::ScaleBilinear : ZTCSpaceConverter::ScaleNearest;
    extension = defaultExtension(info);
    // A single-file output gets the extension once here; when that would overflow the field the
    // name keeps its old form, and the longest-name check below refuses it.
    if (targetData.kind != KIND_PICTURE) {
        const QByteArray name = withDefaultExtension(fieldText(targetData.name, sizeof targetData.name), extension);
        if (nameFits(name))
            std::strcpy(targetData.name, name.constData());
    }

    frameTotal = getFrameNumber(mode);
    // The longest name the run will give must fit the record: a cut name would be another file.
    const QByteArray longest = targetData.kind == KIND_PICTURE
        ? numberedName(req.outputFile, req.firstIndex + std::max(frameTotal, 1) - 1, extension)
        : withDefaultExtension(req.outputFile, extension);
    // Example: a picture saver, name "a", firstIndex 1, 120 frames and ".png" give the longest
    // name "a0120.png".
    if (!nameFits(longest)) {
        const int limit = int(sizeof targetData.name) - 1;
        const QString why = localText(NameTooLong).arg(limit);
        error(localText(ErrorWhileSaving), why + QLatin1Char('\n') + QFile::decodeName(longest));
        return Result::Refused;
    }

    // Error diffusion and the scaling come from the request; a non-zero result counts as failure.
    if (converter->setupConverter(source.data, &targetData, req.errorDiffusion ? 1 : 0, scaleType, nullptr) != 0) {
        error(localText(ErrorWhileSaving), localText(InitialisationError));
        return Result::Refused;
    }

    elapsedTime = 0;
    // An animation saver is refused when there are fewer than two frames to write.
    if (frameTotal <= 1 && targetData.kind == KIND_ANIMATION) {
        error(localText(NotEnoughFrames), localText(ErrorWhileSaving));
        return Result::Refused;
    }

    targetData.repeatRatio = 1;
    bool fixedRate = false;
    // A saver with one frame time gets the source's own global time, or, for a source with
    // per-frame times and no non-zero extension value, the divisor from calcDestTimecode; only
    // that second case repeats frames.
    if (targetData.flags & GLOBAL_TIMECODE) {
        if (source.data->flags & LOCAL_TIMECODES) {
            if (!source.extension || source.extension->extensionValue == 0.0) {
                targetData.globalTimecode = calcDestTimecode();
                fixedRate = true;
            }
        } else {
            targetData.globalTimecode = source.data->globalTimecode;
        }
    }

    prepareDecoding();
    stopRequested = false;

    // For 8-bit output the look-up is filled from a palette kept from the Palette button, from the
    // fixed 3-3-2 palette for a stream, or from a pass over all frames of the run.
    if (targetData.colorSpace == FOURCC_LUT8) {
        if (paletteReady) {
            converter->addColourTableToLUT(reinterpret_cast<uint8_t*>(targetData.palette));
        } else if (isVideoStream()) {
            fill332Palette(targetData.palette);
            converter->addColourTableToLUT(reinterpret_cast<uint8_t*>(targetData.palette));
        } else {
            // The palette pass moves row, so it starts from 0 here and the main loop resets it
            // again.
            row = 0;
            set8BitPalette();
        }
    }

    targetData.extensionBlock = source.extension;
    targetData.hostTag = kZoetraHostTag;
    targetData.frameCount = uint32_t(std::max(frameTotal, 0));

    // From the start of the output on, every way out ends it, so a saver that opened part of
    // it before failing can let go.
    auto fail = [&] {
        error(localText(ErrorWhileSaving), QFile::decodeName(fieldText(targetData.name, sizeof targetData.name)));
        saver.endEncodeFrame();
        return Result::Failed;
    };
    if (saver.initEncodeFrame(&targetData) != 0)
        return fail();

    // row restarts after the palette pass, and loop frames from an earlier run are forgotten.
    row = 0;
    rowsExhausted = false;
    loopFrame1 = loopFrame2 = -1;
    view.startProgress(std::max(frameTotal, 1));
    int64_t sourceClock = 0;
    int64_t outputClock = 0;
    int cycles = 0;

    // k is the 1-based number of the frame written; a Cancel or a stream's end leaves the loop
    // between frames.
    for (int k = 1; k <= frameTotal && !stopRequested; ++k) {
        genSaveText(k);
        view.showTime(elapsedTime);
        view.processEvents();
        if (stopRequested)
            break;
        if (!getNextFrame(true))
            break;
        noteLoopFrame(row);
        if (!stopRequested) {
            FrameData copy = frameCopyOf(row);
            // A run with sound hands over only what was gathered: when the sound could not be
            // read, no frame carries the loader's own sound fields either.
            if (soundRun) {
                // Sound goes out with frames 1, 6, 11 and so on: ten frames' worth first, then
                // five at a time, so the saver holds sound ahead of the pictures.
                if (audio && (k - 1) % 5 == 0) {
                    bufferAudioForFrame(k == 1 ? 10 : 5, frameTotal, copy);
                } else {
                    copy.audioSize = 0;
                    copy.audioData = nullptr;
                }
            }
            if (saver.encodeFrame(k, &copy, &converter->destPicture) != 0)
                return fail();
            // Loop frames are numbered one above the last frame written.
            cycles = k;
            elapsedTime += copy.timecode;
            // Repeats keep output time in step with source time. Example: global time 20 and frame
            // times 40 and 100: after the first frame the source clock is 40 and the output clock
            // goes to 20 (one repeat), then 40; after the second the source clock is 140 and the
            // output clock goes 60, 80, 100, 120 (four repeats), then 140.
            if (fixedRate) {
                sourceClock += rows.frame(row)->timecode;
                for (;;) {
                    outputClock += targetData.globalTimecode;
                    if (!(outputClock < sourceClock))
                        break;
                    // A repeat the saver could not write is a lost frame, like any other.
                    if (saver.encodeFrame(k, nullptr, &converter->destPicture) != 0)
                        return fail();
                }
            }
        }
        // A stream keeps row 0; its loader supplies the next picture on each decode.
        if (!isVideoStream())
            ++row;
        view.showProgress(k);
        view.processEvents();
    }

    row = 0;
    if (targetData.loopFrames != 0) {
        view.showStatus(localText(AppendingLoopFrames));
        // The stream's decoding is restarted so that getFrame reads from its first picture again.
        if (isVideoStream()) {
            source.initDecodeFrame(0, nullptr, nullptr);
            prepareDecoding();
        }
    }
    // Each recorded loop frame is decoded again and written with no sound; resetting it to -1
    // keeps a later run from seeing it.
    for (int* loop : {&loopFrame1, &loopFrame2}) {
        if (*loop < 0)
            continue;
        const int frameRow = *loop;
        *loop = -1;
        getFrame(frameRow);
        FrameData copy = frameCopyOf(isVideoStream() ? 0 : frameRow);
        copy.audioSize = 0;
        copy.audioData = nullptr;
        if (saver.encodeFrame(cycles + 1, &copy, &converter->destPicture) != 0)
            return fail();
    }
    // For these two savers the view shows a full bar and its own status text before endEncodeFrame
    // is called.
    if (isMpegModule(info)) {
        view.startProgress(std::max(frameTotal, 1));
        view.showProgress(std::max(frameTotal, 1));
        view.showStatus(localText(ComputingSystemSyntax));
        view.processEvents();
    }
    // A stopped run also ends its output here and reports Saved.
    saver.endEncodeFrame();
    return Result::Saved;
}

// Returns at once when a palette for this mode is ready; otherwise it rebuilds the target without
// width rounding, lets the saver set up the record and runs the palette pass.
bool SaveLoop::preparePalette(const SaveModule& m, const SaveRequest& req)
{
    chooseMode(req.mode);
    if (paletteReady)
        return true;
    if (!m.info || !m.entries.complete())
        return false;

    converter = std::make_unique<ZTCSpaceConverter>();
    stopRequested = false;
    rowsExhausted = false;
    view.showStatus(localText(ComputingPalette));
    clearTarget();
    // The palette is computed at the size asked for, not rounded as a save rounds it.
    targetData.width = uint16_t(std::clamp(req.width, 1, 0xFFFF));
    targetData.height = uint16_t(std::clamp(req.height, 1, 0xFFFF));
    installSaverServices(targetData);
    std::strncpy(targetData.name, req.outputFile.constData(), sizeof targetData.name - 1);
    module = &m;
    request = &req;
    m.entries.checkProjectData(&targetData, req.codecIndex);

    bool ready = false;
    if (converter->setupConverter(source.data, &targetData, 0, 0, nullptr) == 0) {
        if (isVideoStream()) {
            fill332Palette(targetData.palette);
            converter->addColourTableToLUT(reinterpret_cast<uint8_t*>(targetData.palette));
        } else {
            frameTotal = getFrameNumber(mode);
            prepareDecoding();
            row = 0;
            set8BitPalette();
            releaseDecoding();
        }
        // A Cancel during the pass leaves paletteReady false, so the next request starts over.
        if (!stopRequested) {
            paletteReady = true;
            paletteMode = mode;
            ready = true;
        }
    }
    // Only the converter and the memory slots are let go; the palette stays in targetData.palette,
    // which clearTarget keeps for the next save.
    converter.reset();
    freeAllMemSlots(targetData);
    view.showStatus(localText(Idle));
    return ready;
}

} // namespace zt
