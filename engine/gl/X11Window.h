// The X11 window a window context draws in: the display connection (one for the process), the
// window in the visual the GL asks for, and its events (resize, close, the left mouse button)
// turned into WindowEvents.
#pragma once

#include "engine/gl/GLContext.h"
#include "engine/gl/X11Library.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace gl {

class X11Window {
public:
    X11Window() = default;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;
    // Destroys the window (after the GL let go of it) unless another client already did; the
    // connection stays open.
    ~X11Window();

    // Loads Xlib and connects to the display named by DISPLAY (once: later windows share the
    // connection); false with `error` set when either fails.
    bool openDisplay(std::string& error);
    // A mapped, resizable window of width × height pixels in `visual` of `depth` bits (nullptr and 0:
    // the screen's own), named `title`, reporting its size, closing and the mouse.
    bool create(int width, int height, const std::string& title, Visual* visual, int depth, std::string& error);
    std::vector<WindowEvent> pollEvents();
    // Runs `call` with the X errors it causes caught instead of ending the process (Xlib's default);
    // true when it caused none. For requests that some servers refuse, such as making a GL context.
    bool withoutErrors(const std::function<void()>& call) const;

    const X11Library& x() const { return *m_x; }
    Display* display() const { return m_display; }
    int screen() const { return DefaultScreen(m_display); }
    Window window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Another client destroyed the window (XDestroyWindow): it was reported as a close, and nothing
    // may be drawn into it or asked of it any more.
    bool gone() const { return m_gone; }
    // Seen by the destruction's event or by the error of a request made after it.
    void markGone();

private:
    const X11Library* m_x = nullptr;
    Display* m_display = nullptr;
    Window m_window = 0;
    Colormap m_colormap = 0;
    Atom m_deleteWindow = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_gone = false;
    bool m_closeReported = false;
};

} // namespace gl
} // namespace engine
