// Xlib, opened when the first window is made rather than linked: a headless run, and a machine with
// no X11 libraries at all, never map libX11 and the five libraries it brings.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string>

namespace engine {
namespace gl {

// The Xlib entry points a window calls, each named after its Xlib function.
struct X11Library {
    Display* (*OpenDisplay)(const char* name);
    Window (*CreateWindow)(Display* display, Window parent, int x, int y, unsigned width, unsigned height,
                           unsigned borderWidth, int depth, unsigned windowClass, Visual* visual,
                           unsigned long valueMask, XSetWindowAttributes* attributes);
    int (*DestroyWindow)(Display* display, Window window);
    Colormap (*CreateColormap)(Display* display, Window window, Visual* visual, int alloc);
    int (*FreeColormap)(Display* display, Colormap colormap);
    int (*StoreName)(Display* display, Window window, const char* name);
    int (*SelectInput)(Display* display, Window window, long mask);
    Atom (*InternAtom)(Display* display, const char* name, Bool onlyIfExists);
    Status (*SetWMProtocols)(Display* display, Window window, Atom* protocols, int count);
    int (*MapWindow)(Display* display, Window window);
    int (*Flush)(Display* display);
    int (*Sync)(Display* display, Bool discard);
    int (*Pending)(Display* display);
    int (*NextEvent)(Display* display, XEvent* event);
    int (*Free)(void* data);
    XErrorHandler (*SetErrorHandler)(XErrorHandler handler);
};

// The system's Xlib ("libX11.so.6"), opened once, on first use; null when it cannot be loaded or
// lacks an entry point, with the reason in *why. It stays loaded for the life of the process.
const X11Library* x11Library(std::string* why);

} // namespace gl
} // namespace engine
