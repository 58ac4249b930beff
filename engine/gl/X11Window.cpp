#include "engine/gl/X11Window.h"

#include <cstdlib>

namespace engine {
namespace gl {

namespace {

// Xlib's error handler is the process's; GL thread only, like every window call.
bool g_errorSeen = false;

int noteError(Display*, XErrorEvent*) {
    g_errorSeen = true;
    return 0;
}

// The window of the process (one at a time) and the handler Xlib had before ours.
X11Window* g_window = nullptr;
XErrorHandler g_previousHandler = nullptr;

// Another client may destroy the window between the last look at its events and the next request
// about it (a swap): the error that request gets means the window is gone, a close, not the end of
// the process that Xlib's own handler makes of every error. Any other error goes to that handler.
int onError(Display* display, XErrorEvent* error) {
    if (g_window && error->resourceid == g_window->window()) {
        g_window->markGone();
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

} // namespace

X11Window::~X11Window() {
    if (g_window == this)
        g_window = nullptr;
    if (!m_display)
        return;
    if (m_window && !m_gone)
        m_x->DestroyWindow(m_display, m_window); // again would be an X error, the process's end
    if (m_colormap)
        m_x->FreeColormap(m_display, m_colormap);
    m_x->Flush(m_display);
}

bool X11Window::openDisplay(std::string& error) {
    std::string why;
    m_x = x11Library(&why);
    if (!m_x) {
        error = "cannot load Xlib: " + why;
        return false;
    }
    // One connection for the process, never closed: closing it makes GLX unload Mesa's driver, which
    // leaves memory behind (as terminating an EGL display does); the process's end frees it.
    // Our handler goes in with the connection, once: installed again, Xlib would hand back ours as
    // the previous one, and an error for another resource would call onError from itself forever.
    static Display* connection = nullptr;
    if (!connection) {
        connection = m_x->OpenDisplay(nullptr);
        if (connection)
            g_previousHandler = m_x->SetErrorHandler(onError);
    }
    m_display = connection;
    if (!m_display) {
        error = std::string("cannot open the X display ") + (getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return false;
    }
    return true;
}

bool X11Window::create(int width, int height, const std::string& title, Visual* visual, int depth, std::string& error) {
    Window root = RootWindow(m_display, screen());
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel;
    attributes.background_pixel = 0; // black
    attributes.border_pixel = 0;
    if (visual) {
        // A visual other than the root's needs a colour map of its own.
        m_colormap = m_x->CreateColormap(m_display, root, visual, AllocNone);
        attributes.colormap = m_colormap;
        mask |= CWColormap;
    }
    m_window =
        m_x->CreateWindow(m_display, root, 0, 0, unsigned(width), unsigned(height), 0, visual ? depth : CopyFromParent,
                          InputOutput, visual ? visual : CopyFromParent, mask, &attributes);
    if (!m_window) {
        error = "the X server made no window";
        return false;
    }
    m_width = width;
    m_height = height;
    m_x->StoreName(m_display, m_window, title.c_str());
    m_x->SelectInput(m_display, m_window,
                     StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    m_deleteWindow = m_x->InternAtom(m_display, "WM_DELETE_WINDOW", False);
    m_x->SetWMProtocols(m_display, m_window, &m_deleteWindow, 1);
    m_x->MapWindow(m_display, m_window);
    m_x->Flush(m_display);
    g_window = this;
    return true;
}

bool X11Window::withoutErrors(const std::function<void()>& call) const {
    m_x->Sync(m_display, False);
    g_errorSeen = false;
    XErrorHandler previous = m_x->SetErrorHandler(noteError);
    call();
    m_x->Sync(m_display, False);
    m_x->SetErrorHandler(previous);
    return !g_errorSeen;
}

void X11Window::markGone() {
    m_gone = true;
}

std::vector<WindowEvent> X11Window::pollEvents() {
    std::vector<WindowEvent> events;
    while (m_x->Pending(m_display)) {
        XEvent event;
        m_x->NextEvent(m_display, &event);
        if (event.xany.window != m_window)
            continue; // a window made before this one on the same connection
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.width != m_width || event.xconfigure.height != m_height) {
                m_width = event.xconfigure.width;
                m_height = event.xconfigure.height;
                events.push_back({WindowEvent::Kind::Resized, m_width, m_height});
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
                events.push_back({WindowEvent::Kind::CloseRequested});
            break;
        case DestroyNotify: // another client destroyed the window: a close
            markGone();
            break;
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.button == Button1)
                events.push_back(
                    {event.type == ButtonPress ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp, 0, 0,
                     float(event.xbutton.x), float(event.xbutton.y)});
            break;
        case MotionNotify:
            if (event.xmotion.state & Button1Mask)
                events.push_back(
                    {WindowEvent::Kind::PointerMoved, 0, 0, float(event.xmotion.x), float(event.xmotion.y)});
            break;
        default:
            break;
        }
    }
    if (m_gone && !m_closeReported) {
        m_closeReported = true;
        events.push_back({WindowEvent::Kind::CloseRequested});
    }
    return events;
}

} // namespace gl
} // namespace engine
