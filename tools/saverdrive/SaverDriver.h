// Drives a saver plug-in through its entry points the way the save loop does: the library is
// opened and its entries bound by the program's own plug-in host. Used by the saverdrive
// command, the saver tests and the encoder benchmark.
#pragma once

#include <zoetra/plugin_api.h>

#include "PluginEntries.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zt::saverdrive {

// A converted picture as the save loop hands it over: rows `bytesPerLine` apart.
struct Picture {
    std::vector<uint8_t> pixels;
    uint32_t width = 0; // of the picture; the buffer's is rounded up to a multiple of 4
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;

    // A picture of `bytesPerPixel` bytes per pixel whose rows are padded to a multiple of 4
    // bytes, as the host's picture allocator makes them; `packed` holds the rows without padding.
    static Picture fromPacked(const uint8_t* packed, uint32_t width, uint32_t height, uint32_t bytesPerPixel);

    DisplayData display();
};

class SaverDriver {
public:
    explicit SaverDriver(const std::string& libraryPath);
    ~SaverDriver();

    SaverDriver(const SaverDriver&) = delete;
    SaverDriver& operator=(const SaverDriver&) = delete;

    // True when the library opened and has the four save entries (8 to 11).
    bool usable() const;

    ModuleInfo* moduleInfo() const;
    // The option-page description, or null when the saver has none.
    GTMGUI* moduleGUI20(int32_t language, TextCallbackFn text) const;
    // Runs the option page without a user: the description is fetched, the objects named by
    // id get the given values (the others keep what the description holds), and the saver is
    // told the page was accepted. False when the saver has no page or an id is unknown.
    bool acceptOptions(const std::vector<std::pair<int32_t, int32_t>>& valuesById);

    // Starts a save to `path`: prepares the target as the host does, then checkProjectData
    // and initEncodeFrame. Returns the first non-zero result, or 0.
    int32_t begin(const std::string& path, uint16_t width, uint16_t height, const PaletteEntry* palette,
                  int32_t codecIndex = 0);
    // The file name of the next frames (the save loop numbers its files).
    void setPath(const std::string& path);
    int32_t encode(int32_t frameNumber, FrameData* frame, DisplayData* picture);
    void end();

    ProjectData& target() { return *pd; }

private:
    std::unique_ptr<zt::QLibrary> library;
    std::unique_ptr<ProjectData> pd;
    SaverEntries entries;
};

// One picture (8-bit indices) to one GIF-like file through `driver`; 0 or the first failing
// result.
int32_t saveOnePicture(SaverDriver& driver, const std::string& path, Picture& picture, const PaletteEntry* palette);

// A palette whose entry i is the grey (i, i, i).
std::vector<PaletteEntry> greyPalette();

} // namespace zt::saverdrive
