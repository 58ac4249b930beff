// An OpenGL ES 2.0 context, current on the calling (GL) thread: in an X11 window (through GLX, or
// an EGL window surface), on Mesa's surfaceless EGL platform (no window; drawing goes to
// framebuffers only), or the context a platform already made current (the phone's GL surface view).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace gl {

// What happened to a window since the last poll.
struct WindowEvent {
    enum class Kind { Resized, CloseRequested, PointerDown, PointerMoved, PointerUp } kind;
    int width = 0; // Resized: the new size in pixels
    int height = 0;
    float x = 0; // pointer: window pixels, origin top-left
    float y = 0;
};

class GLContext {
public:
    enum class Kind { Window, Headless, Current };
    // How a window's frames reach the X server. Any: GLX where it makes OpenGL ES contexts (a
    // software-drawn frame then goes through shared memory), else an EGL window surface.
    enum class WindowApi { Any, Glx, Egl };

    virtual ~GLContext() = default;

    // A resizable X11 window of width × height pixels on the display named by DISPLAY. nullptr
    // with `error` set when there is no display or neither GLX nor EGL can draw into it.
    static std::unique_ptr<GLContext> createWindow(int width, int height, const std::string& title, std::string& error,
                                                   WindowApi api = WindowApi::Any);
    // A context without a window on Mesa's surfaceless platform.
    static std::unique_ptr<GLContext> createHeadless(std::string& error);
    // The EGL context current on this thread, made by someone else; nullptr when there is none.
    static std::unique_ptr<GLContext> adoptCurrent(std::string& error);

    virtual Kind kind() const = 0;
    // The window's size in pixels (0 × 0 without a window).
    virtual int windowWidth() const { return 0; }
    virtual int windowHeight() const { return 0; }
    // "GLX" or "EGL" for a window; empty without one.
    virtual const char* windowApi() const { return ""; }
    // Whether the window's back buffer still holds the frame after a swap, so a frame drawn
    // straight into it can be read back once shown; false without a window.
    virtual bool keepsFrameAfterSwap() const { return false; }
    // Shows the window's back buffer; nothing without a window.
    virtual void swapBuffers() {}
    // The window's events since the last call; none without a window.
    virtual std::vector<WindowEvent> pollEvents() { return {}; }
    // Destroys the GL context and makes a new one current on the same surface: every GL object
    // of the old one is gone, as when a phone's activity loses its surface. False (logged) when
    // the new context cannot be made.
    virtual bool recreate() = 0;
};

} // namespace gl
} // namespace engine
