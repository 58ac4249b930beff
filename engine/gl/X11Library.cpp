/*
 * Fills a table of Xlib function pointers from the shared library at run time. x11Library() runs
 * load() once per process and hands every caller the same table or the same failure.
 */
#include "engine/gl/X11Library.h"

#include "engine/base/SharedLibrary.h"

#include <mutex>

namespace engine {
namespace gl {

namespace {

bool load(X11Library* into, std::string* why) {
    SharedLibrary library;
    if (!library.open("libX11.so.6", why))
        return false;
    X11Library& x = *into;
    bool complete =
        library.bind("XOpenDisplay", x.OpenDisplay, why) && library.bind("XCloseDisplay", x.CloseDisplay, why) &&
        library.bind("XCreateSimpleWindow", x.CreateSimpleWindow, why) &&
        library.bind("XDestroyWindow", x.DestroyWindow, why) && library.bind("XStoreName", x.StoreName, why) &&
        library.bind("XSelectInput", x.SelectInput, why) && library.bind("XInternAtom", x.InternAtom, why) &&
        library.bind("XSetWMProtocols", x.SetWMProtocols, why) && library.bind("XMapWindow", x.MapWindow, why) &&
        library.bind("XFlush", x.Flush, why) && library.bind("XPending", x.Pending, why) &&
        library.bind("XNextEvent", x.NextEvent, why);
    // The && chain stops at the first entry point that does not bind, so the table may be half
    // filled; x11Library() then returns null instead of it.
    if (!complete)
        library.close();
    return complete;
}

} // namespace

const X11Library* x11Library(std::string* why) {
    static X11Library library;
    static bool loaded = false;
    static std::string failure;
    static std::once_flag once;
    // A failure is remembered too: later calls do not retry but copy the stored reason, so why
    // must point to a string.
    std::call_once(once, [] { loaded = load(&library, &failure); });
    if (!loaded)
        *why = failure;
    return loaded ? &library : nullptr;
}

} // namespace gl
} // namespace engine
