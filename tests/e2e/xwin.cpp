// A small X client for the end-to-end tests: lists the mapped top-level windows and asks a
// window to close as a window manager would.
//   xwin list              -> one line per window: id x y width height name
//   xwin close <name>      -> WM_DELETE_WINDOW to every window of that name; 0 when one got it
//   xwin hold              -> stays connected (prints "holding") until it is killed or the
//                             server ends
#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

template <class F>
void forEachMapped(Display* d, F f)
{
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n))
        return;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        char* name = nullptr;
        XFetchName(d, children[i], &name);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
        f(children[i], x, y, a.width, a.height, std::string(name ? name : ""));
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 3;
    int rc = 0;
    if (std::strcmp(argv[1], "list") == 0) {
        forEachMapped(d, [](Window w, int x, int y, int width, int height, const std::string& name) {
            std::printf("0x%lx %d %d %d %d %s\n", w, x, y, width, height, name.c_str());
        });
    } else if (std::strcmp(argv[1], "close") == 0 && argc > 2) {
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
        bool sent = false;
        forEachMapped(d, [&](Window w, int, int, int, int, const std::string& name) {
            if (name != argv[2])
                return;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = long(del);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, w, False, NoEventMask, &e);
            sent = true;
        });
        XSync(d, False);
        rc = sent ? 0 : 1;
    } else if (std::strcmp(argv[1], "hold") == 0) {
        // An X server resets when its last client leaves and refuses connections meanwhile: a
        // program started just after another ended could not reach it.
        // Waiting on the connection, the holder also ends with the server.
        std::puts("holding");
        std::fflush(stdout);
        for (XEvent event;;)
            XNextEvent(d, &event);
    } else {
        rc = 2;
    }
    XCloseDisplay(d);
    return rc;
}
