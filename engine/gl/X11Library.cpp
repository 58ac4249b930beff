#include "engine/gl/X11Library.h"

#include <dlfcn.h>
#include <mutex>

namespace engine {
namespace gl {

namespace {

template <class Function> bool bind(void* library, const char* name, Function*& into, std::string* why) {
    into = reinterpret_cast<Function*>(dlsym(library, name));
    if (!into)
        *why = std::string("no ") + name + " in libX11";
    return into != nullptr;
}

bool load(X11Library* into, std::string* why) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        *why = reason ? reason : "cannot open libX11.so.6";
        return false;
    }
    X11Library& x = *into;
    bool complete =
        bind(library, "XOpenDisplay", x.OpenDisplay, why) && bind(library, "XCloseDisplay", x.CloseDisplay, why) &&
        bind(library, "XCreateSimpleWindow", x.CreateSimpleWindow, why) &&
        bind(library, "XDestroyWindow", x.DestroyWindow, why) && bind(library, "XStoreName", x.StoreName, why) &&
        bind(library, "XSelectInput", x.SelectInput, why) && bind(library, "XInternAtom", x.InternAtom, why) &&
        bind(library, "XSetWMProtocols", x.SetWMProtocols, why) && bind(library, "XMapWindow", x.MapWindow, why) &&
        bind(library, "XFlush", x.Flush, why) && bind(library, "XPending", x.Pending, why) &&
        bind(library, "XNextEvent", x.NextEvent, why);
    if (!complete)
        dlclose(library);
    return complete;
}

} // namespace

const X11Library* x11Library(std::string* why) {
    static X11Library library;
    static bool loaded = false;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] { loaded = load(&library, &failure); });
    if (!loaded)
        *why = failure;
    return loaded ? &library : nullptr;
}

} // namespace gl
} // namespace engine
