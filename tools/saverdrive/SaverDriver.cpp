/*
 * Runs a saver plug-in outside the program's save loop. The constructor opens the library through
 * ZTModuleHandler and binds its entries. A save then goes begin, one encode per frame, end, all on
 * the single ProjectData the driver owns and hands to the plug-in. begin clears and fills that
 * data as the host does; end lets the saver finish, then frees the host's memory slots.
 */
#include "SaverDriver.h"

#include <algorithm>
#include <cstring>

#include "HostServices.h"
#include "PluginEntries.h"
#include "QLibrary.h"
#include "ZTModuleHandler.h"
#include "language.h"

namespace zt::saverdrive {

Picture Picture::fromPacked(const uint8_t* packed, uint32_t width, uint32_t height, uint32_t bytesPerPixel)
{
    Picture p;
    p.width = width;
    p.height = height;
    // Rows are padded to a multiple of 4 bytes. Width 5 at 3 bytes per pixel is 15 bytes, so rows
    // start 16 apart; the padding stays zero.
    p.bytesPerLine = (width * bytesPerPixel + 3) & ~3u;
    p.pixels.assign(size_t(p.bytesPerLine) * height, 0);
    const size_t row = size_t(width) * bytesPerPixel;
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(p.pixels.data() + size_t(y) * p.bytesPerLine, packed + y * row, row);
    return p;
}

DisplayData Picture::display()
{
    // The host's allocator rounds the buffer width up to a multiple of 4.
    return DisplayData{pixels.data(), (width + 3) & ~3u, height, bytesPerLine};
}

SaverDriver::SaverDriver(const std::string& libraryPath) : pd(std::make_unique<ProjectData>())
{
    ZTModuleHandler handler;
    library.reset(handler.openLibFromName(libraryPath.c_str()));
    entries = resolveSaverEntries(library.get());
}

SaverDriver::~SaverDriver() = default;

bool SaverDriver::usable() const
{
    return library && entries.complete();
}

ModuleInfo* SaverDriver::moduleInfo() const
{
    return entries.moduleInfo ? entries.moduleInfo() : nullptr;
}

GTMGUI* SaverDriver::moduleGUI20(int32_t lang, TextCallbackFn text) const
{
    return entries.moduleGUI20 ? entries.moduleGUI20(lang, text) : nullptr;
}

bool SaverDriver::acceptOptions(const std::vector<std::pair<int32_t, int32_t>>& valuesById)
{
    GTMGUI* gui = moduleGUI20(language, LVLocaleHandler);
    if (!gui)
        return false;
    for (const auto& [id, value] : valuesById) {
        GTMGUIObject* found = nullptr;
        // Linear search through every group's objects; the first object with the id wins. An id
        // repeated in valuesById ends with its last value.
        for (GTMGUIGroup* g = gui->groups; g && !found; g = g->next)
            for (GTMGUIObject* o = g->objects; o && !found; o = o->next)
                if (o->id == id)
                    found = o;
        // An unknown id stops here. Values set for earlier ids stay, and the saver is never told
        // the page was accepted.
        if (!found)
            return false;
        found->value = value;
    }
    if (entries.setModuleGUIResult20)
        entries.setModuleGUIResult20();
    return true;
}

int32_t SaverDriver::begin(const std::string& path, uint16_t width, uint16_t height, const PaletteEntry* palette,
                           int32_t codecIndex)
{
    if (!usable())
        return -1;
    // Clears whatever the previous save left in the target before the new size and path go in.
    std::memset(pd.get(), 0, sizeof *pd);
    pd->width = width;
    pd->height = height;
    setPath(path);
    zt::installSaverServices(*pd);
    const int32_t checked = entries.checkProjectData(pd.get(), codecIndex);
    if (checked != 0)
        return checked;
    // Copied only after checkProjectData accepts the target; 256 entries are read from palette.
    if (palette)
        std::copy(palette, palette + 256, pd->palette);
    pd->repeatRatio = 1;
    pd->hostTag = kZoetraHostTag;
    pd->frameCount = 1;
    return entries.initEncodeFrame(pd.get());
}

void SaverDriver::setPath(const std::string& path)
{
    std::memset(pd->name, 0, sizeof pd->name);
    // The field is zeroed first and at most one byte less than its size is copied, so the name
    // stays terminated; longer paths are cut.
    std::strncpy(pd->name, path.c_str(), sizeof pd->name - 1);
}

int32_t SaverDriver::encode(int32_t frameNumber, FrameData* frame, DisplayData* picture)
{
    return entries.encodeFrame ? entries.encodeFrame(frameNumber, frame, picture) : -1;
}

void SaverDriver::end()
{
    if (entries.endEncodeFrame)
        entries.endEncodeFrame();
    // Freed after endEncodeFrame, so the saver can still use host memory while it finishes.
    zt::freeAllMemSlots(*pd);
}

int32_t saveOnePicture(SaverDriver& driver, const std::string& path, Picture& picture, const PaletteEntry* palette)
{
    const int32_t started = driver.begin(path, static_cast<uint16_t>(picture.width), static_cast<uint16_t>(picture.height), palette);
    // When begin fails, end() is not called.
    if (started != 0)
        return started;
    FrameData frame{};
    DisplayData display = picture.display();
    const int32_t result = driver.encode(1, &frame, &display);
    driver.end();
    return result;
}

std::vector<PaletteEntry> greyPalette()
{
    std::vector<PaletteEntry> p(256);
    for (int i = 0; i < 256; ++i)
        p[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return p;
}

} // namespace zt::saverdrive
