// The save run: decodes the frames of a project through its loader, converts them to what the
// saver asked for and hands them, with their sound, to the saver. It also computes the output
// palette on its own for the Palette button. Nothing here is a widget: the save dialog shows
// what the run reports through SaveView, and tests drive the run without a dialog.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include <zoetra/plugin_api.h>

#include "PluginEntries.h"

class QWidget;
class ZTAudio;
class ZTCSpaceConverter;

namespace zt {

// The frames of the project in chain order, whatever order the frame list shows them in:
// a delta decoder and the sound stream only make sense in that order.
class FrameRows {
public:
    virtual ~FrameRows() = default;
    virtual int count() const = 0;
    virtual FrameData* frame(int i) const = 0; // 0-based
    virtual bool selected(int i) const = 0;
};

// A fixed list of records and selection flags.
class FrameRowList : public FrameRows {
public:
    void add(FrameData* record, bool isSelected)
    {
        records.push_back(record);
        flags.push_back(isSelected);
    }
    int count() const override { return int(records.size()); }
    FrameData* frame(int i) const override { return records[size_t(i)]; }
    bool selected(int i) const override { return flags[size_t(i)]; }

private:
    std::vector<FrameData*> records;
    std::vector<bool> flags;
};

// The project being saved: its record and what its loader offers for decoding.
struct SaveSource {
    ProjectData* data = nullptr;
    int32_t fd = -1;
    QByteArray path;
    InitDecodeFrameFn initDecodeFrame = nullptr;
    DecodeFrameFn decodeFrame = nullptr;
    DecodeAudioFn decodeAudio = nullptr;
    ProjectExtension* extension = nullptr;
};

// The saver of a run: its description and its entries.
struct SaveModule {
    const ModuleInfo* info = nullptr;
    SaverEntries entries;
};

// The user's choices for one run.
struct SaveRequest {
    QByteArray outputFile;
    int width = 0;
    int height = 0;
    int codecIndex = 0;
    int firstIndex = 1;
    int mode = 0; // 0 all frames, 1 the selected ones
    bool errorDiffusion = false;
    bool interpolate = true;
};

// What a run shows while it works; the dialog implements it with its labels and progress bar.
class SaveView {
public:
    virtual ~SaveView() = default;
    virtual void showStatus(const QString& text) = 0;
    virtual void showTime(uint32_t milliseconds) = 0;
    virtual void clearTime() = 0;
    virtual void startProgress(int total) = 0;
    virtual void showProgress(int value) = 0;
    // Lets the toolkit work; a Cancel pressed meanwhile calls SaveLoop::requestStop.
    virtual void processEvents() = 0;
    // Parent of the error boxes.
    virtual QWidget* boxParent() { return nullptr; }
};

// Greatest common divisor by Euclid's rule; euclid(a, 0) = a.
uint32_t euclid(uint32_t a, uint32_t b);

// The fixed palette for video streams: 3 bits red, 3 green, 2 blue.
void fill332Palette(PaletteEntry* palette);

// The extension a module adds to a name without one: its file mask from the second character
// on, lower-cased ("*.GIF" gives ".gif"); empty when the mask is too short to hold one.
QByteArray defaultExtension(const ModuleInfo& module);

// `name` with `extension` appended when its last path component has no '.'.
QByteArray withDefaultExtension(const QByteArray& name, const QByteArray& extension);

// The file of picture `number` (firstIndex + k - 1): the chosen name, the number with at
// least four digits, then the extension when the name has none.
QByteArray numberedName(const QByteArray& outputFile, int number, const QByteArray& extension);

class SaveLoop {
public:
    SaveLoop(const SaveSource& source, const FrameRows& rows, SaveView& view);
    ~SaveLoop();

    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    enum class Result {
        Saved,    // the output was ended normally (also after a stop)
        Refused,  // the saver or the converter refused; an error box was shown
        Failed,   // the saver failed on a frame; an error box was shown
    };

    // One save run. The target record the saver sees lives as long as this object.
    Result save(const SaveModule& module, const SaveRequest& request);

    // The palette run of the Palette button: true when a palette for request.mode is ready in
    // target().palette (computed now or before) and the editor may open on it.
    bool preparePalette(const SaveModule& module, const SaveRequest& request);

    // A run takes the frames of `mode`; a palette made for the other choice is forgotten.
    void chooseMode(int mode);

    void requestStop() { stopRequested = true; }
    bool stopping() const { return stopRequested; }
    bool isPaletteReady() const { return paletteReady; }

    ProjectData& target() { return targetData; }

    // The fixed frame time for savers that repeat frames; sets target().repeatRatio.
    uint32_t calcDestTimecode();
    // Frames a run of `mode` takes.
    int getFrameNumber(int mode) const;

private:
    struct Run;

    void clearTarget();
    void prepareTarget(const SaveModule& module, const SaveRequest& request);
    bool nameFits(const QByteArray& name);
    void error(const QString& text, const QString& detail);
    bool isVideoStream() const;

    bool decode(int row, bool convert);
    bool getNextFrame(bool convert);
    void noteLoopFrame(int row);
    void getFrame(int frameRow);
    void set8BitPalette();
    void bufferAudioForFrame(int count, int total, FrameData& copy);
    FrameData frameCopyOf(int row) const;
    void genSaveText(int k);
    void prepareDecoding();
    void releaseDecoding();
    void endOutput();

    SaveSource source;
    const FrameRows& rows;
    SaveView& view;

    ProjectData targetData{};
    const SaveModule* module = nullptr;
    const SaveRequest* request = nullptr;
    std::unique_ptr<ZTCSpaceConverter> converter;
    std::unique_ptr<ZTAudio> audio;
    std::vector<uint8_t> audioBuffer;
    QByteArray extension;

    int mode = 0;
    int paletteMode = 0;
    bool paletteReady = false;
    bool stopRequested = false;
    bool rowsExhausted = false;
    bool decodingPrepared = false;

    int frameTotal = 0;
    int row = 0; // current row, 0-based; rowNumber is row + 1
    int loopFrame1 = -1;
    int loopFrame2 = -1;
    int audioFramesDone = 0;
    int audioResumeRow = 0;
    uint32_t elapsedTime = 0;
};

} // namespace zt
