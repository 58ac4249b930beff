#include "engine/gl/X11Library.h"

#include "engine/base/SharedLibrary.h"

namespace engine {
namespace gl {

namespace {

bool load(X11Library* into, std::string* why) {
    SharedLibrary library;
    if (!library.open("libX11.so.6", why))
        return false;
    X11Library& x = *into;
    bool complete =
        library.bind("XOpenDisplay", x.OpenDisplay, why) && library.bind("XCreateWindow", x.CreateWindow, why) &&
        library.bind("XDestroyWindow", x.DestroyWindow, why) &&
        library.bind("XCreateColormap", x.CreateColormap, why) && library.bind("XFreeColormap", x.FreeColormap, why) &&
        library.bind("XStoreName", x.StoreName, why) && library.bind("XSelectInput", x.SelectInput, why) &&
        library.bind("XInternAtom", x.InternAtom, why) && library.bind("XSetWMProtocols", x.SetWMProtocols, why) &&
        library.bind("XMapWindow", x.MapWindow, why) && library.bind("XFlush", x.Flush, why) &&
        library.bind("XSync", x.Sync, why) && library.bind("XPending", x.Pending, why) &&
        library.bind("XNextEvent", x.NextEvent, why) && library.bind("XFree", x.Free, why) &&
        library.bind("XSetErrorHandler", x.SetErrorHandler, why);
    if (!complete)
        library.close();
    return complete;
}

} // namespace

const X11Library* x11Library(std::string* why) {
    return loadOnce<X11Library, load>(why);
}

} // namespace gl
} // namespace engine
