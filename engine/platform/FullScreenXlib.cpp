// The real display: libX11 and the XFree86 direct graphics extension. The extension's client
// library ends the process itself when it cannot map video memory, and the extension's
// requests raise fatal X errors on a server without it, so everything that can be asked
// first is asked first, and the requests run under an error handler of our own.
#include "FullScreenPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xxf86dga.h>
#include <X11/extensions/xf86vmode.h>

namespace zt::platform {
namespace {

// Set by recordError. It is global because an Xlib error handler receives no context of its own,
// so every ErrorTrap clears and reads this one flag.
bool g_xError = false;

// Returning here, instead of using the default handler, keeps a failed request from ending the
// process.
int recordError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

// Catches the X errors of the requests made while it lives.
class ErrorTrap {
public:
    // The first XSync makes errors from earlier requests arrive under the old handler, so they are
    // not charged to this trap. Only then is the flag cleared.
    explicit ErrorTrap(Display* d)
        : display(d)
    {
        XSync(display, False);
        g_xError = false;
        previous = XSetErrorHandler(recordError);
    }
    // Syncing before restoring sends errors from this scope's last requests to recordError rather
    // than to the previous handler.
    ~ErrorTrap()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    // Errors come back asynchronously, so syncing waits for replies to every request so far. The
    // flag is never cleared here, so one error keeps failed() true.
    bool failed()
    {
        XSync(display, False);
        return g_xError;
    }

private:
    Display* display;
    XErrorHandler previous;
};

class XlibDgaPlatform : public FullScreenPlatform {
public:
    uid_t effectiveUid() override { return geteuid(); }

    void* openDisplay() override { return XOpenDisplay(nullptr); }

    void closeDisplay(void* display) override
    {
        if (display)
            XCloseDisplay(static_cast<Display*>(display));
    }

    // Every query the server can answer runs before XF86DGAGetVideo, each followed by an error
    // check. /dev/mem is tried for the reason given below, and any failure answers false.
    bool getVideo(void* handle, char** base, int* lineWidth, int* bankSize, int* ramKB) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return false;
        const int screen = DefaultScreen(d);
        ErrorTrap trap(d);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0, flags = 0;
        if (!XF86DGAQueryExtension(d, &eventBase, &errorBase) || trap.failed())
            return false;
        if (!XF86DGAQueryVersion(d, &major, &minor) || trap.failed())
            return false;
        if (!XF86DGAQueryDirectVideo(d, screen, &flags) || trap.failed() || !(flags & XF86DGADirectPresent))
            return false;
        // The library maps video memory through /dev/mem and exits when it cannot.
        const int mem = ::open("/dev/mem", O_RDWR | O_CLOEXEC);
        if (mem < 0)
            return false;
        ::close(mem);
        char* mapped = nullptr;
        int line = 0, bank = 0, ram = 0;
        if (!XF86DGAGetVideo(d, screen, &mapped, &line, &bank, &ram) || trap.failed() || !mapped)
            return false;
        // Zero or negative sizes count as failure.
        if (line <= 0 || bank <= 0 || ram <= 0)
            return false;
        *base = mapped;
        *lineWidth = line;
        *bankSize = bank;
        *ramKB = ram;
        return true;
    }

    void directVideo(void* handle, int flags) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return;
        // The trap records an error from this request instead of letting it end the process; the
        // result is not read.
        ErrorTrap trap(d);
        XF86DGADirectVideo(d, DefaultScreen(d), flags);
    }

    std::string displayName() override { return XDisplayName(nullptr); }

    bool modeLine(void* handle, int* width, int* height) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return false;
        ErrorTrap trap(d);
        int dotClock = 0;
        XF86VidModeModeLine mode {};
        if (!XF86VidModeGetModeLine(d, DefaultScreen(d), &dotClock, &mode) || trap.failed())
            return false;
        // The call may allocate private mode data, which is freed here; only the visible size is
        // kept.
        if (mode.privsize > 0 && mode.c_private)
            XFree(mode.c_private);
        *width = mode.hdisplay;
        *height = mode.vdisplay;
        return true;
    }

    // The window and colormap are kept for grabInput, installColormap, freeColormap and
    // takeKeyPress, which do nothing until this has succeeded. The window takes its parent's depth
    // and visual, and the depth is read back from the server.
    bool createWindow(void* handle, int width, int height, int* depth) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return false;
        const int screen = DefaultScreen(d);
        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask;
        attributes.override_redirect = True;
        window = XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(width), unsigned(height), 0,
            CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
        if (!window)
            return false;
        XMapRaised(d, window);
        colormap = DefaultColormap(d, screen);
        XInstallColormap(d, colormap);
        XSetWindowColormap(d, window, colormap);
        XWindowAttributes info {};
        XGetWindowAttributes(d, window, &info);
        *depth = info.depth;
        return true;
    }

    void grabInput(void* handle) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d || !window)
            return;
        XGrabKeyboard(d, window, True, GrabModeSync, GrabModeAsync, CurrentTime);
        XGrabPointer(d, window, True, ButtonPressMask, GrabModeSync, GrabModeAsync, None, None, CurrentTime);
    }

    void releaseInput(void* handle) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return;
        // The pointer is released before the keyboard, the reverse of grabInput's order.
        XUngrabPointer(d, CurrentTime);
        XUngrabKeyboard(d, CurrentTime);
    }

    void installColormap(void* handle) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d || !colormap)
            return;
        ErrorTrap trap(d);
        XF86DGAInstallColormap(d, DefaultScreen(d), colormap);
    }

    void freeColormap(void* handle) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d || !colormap)
            return;
        // Freeing the default colormap does nothing at the server; it keeps its default.
        XFreeColormap(d, colormap);
        // Cleared so that a second free, or a later installColormap, does nothing.
        colormap = 0;
    }

    void setViewPort(void* handle, int x, int y) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return;
        ErrorTrap trap(d);
        XF86DGASetViewPort(d, DefaultScreen(d), x, y);
    }

    void setVidPage(void* handle, int bank) override
    {
        auto* d = static_cast<Display*>(handle);
        if (!d)
            return;
        XF86DGASetVidPage(d, DefaultScreen(d), bank);
    }

    bool takeKeyPress(void* handle) override
    {
        auto* d = static_cast<Display*>(handle);
        XEvent event;
        // Does not block: it removes only the first queued KeyPress for this window and leaves
        // every other event in the queue.
        return d && window && XCheckTypedWindowEvent(d, window, KeyPress, &event);
    }

    void syncDiscard(void* handle) override
    {
        // True drops every queued event, key presses included, once the server has caught up.
        if (auto* d = static_cast<Display*>(handle))
            XSync(d, True);
    }

private:
    Window window = 0;
    Colormap colormap = 0;
};

} // namespace

// Each call builds a separate backend that has no window or colormap yet.
std::unique_ptr<FullScreenPlatform> makeXlibDgaPlatform()
{
    return std::make_unique<XlibDgaPlatform>();
}

} // namespace zt::platform
