// The X server's font names for the font dialog, apart from the toolkit's code: Xlib defines
// macros (KeyPress, None, Bool ...) that clash with the toolkit's names.
#include "dialogs/QFontDialog.h"

#include <algorithm>

#include <X11/Xlib.h>

namespace zt {

std::vector<std::string> serverFontNames()
{
    std::vector<std::string> names;
    // A connection of its own: the toolkit's may not be an Xlib one.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return names;
    int count = 0;
    char** list = XListFonts(display, "*", 32767, &count);
    if (list) {
        names.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            if (list[i])
                names.emplace_back(list[i]);
        XFreeFontNames(list);
    }
    XCloseDisplay(display);
    return names;
}

} // namespace zt
