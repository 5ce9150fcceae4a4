// The real display: libX11 and the XFree86 direct graphics extension. The extension's client
// library ends the process itself when it cannot map video memory, and the extension's
// requests raise fatal X errors on a server without it, so everything that can be asked
// first is asked first, and the requests run under an error handler of our own.
#include "FullScreenPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xxf86dga.h>

namespace zt::platform {
namespace {

bool g_xError = false;

int recordError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

// Catches the X errors of the requests made while it lives.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* d)
        : display(d)
    {
        XSync(display, False);
        g_xError = false;
        previous = XSetErrorHandler(recordError);
    }
    ~ErrorTrap()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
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
        ErrorTrap trap(d);
        XF86DGADirectVideo(d, DefaultScreen(d), flags);
    }
};

} // namespace

std::shared_ptr<FullScreenPlatform> makeXlibDgaPlatform()
{
    return std::make_shared<XlibDgaPlatform>();
}

} // namespace zt::platform
