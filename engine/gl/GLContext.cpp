#include "engine/gl/GLContext.h"

#include "engine/base/Log.h"
#include "engine/gl/X11Library.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace gl {

namespace {

const EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};

std::string eglErrorText(const char* what) {
    char text[96];
    snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    size_t length = strlen(name);
    for (const char* p = strstr(list, name); p; p = strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// Holds the EGL display with one context on it; the surface, when there is one, belongs to the
// subclass.
class EglContext : public GLContext {
public:
    ~EglContext() override { destroyContext(); }

    bool recreate() override {
        destroyContext();
        std::string error;
        if (!makeContext(error)) {
            log("GL context: a new context could not be made: %s", error.c_str());
            return false;
        }
        return true;
    }

protected:
    bool initialize(EGLenum platform, void* nativeDisplay, std::string& error) {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        const char* needed =
            platform == EGL_PLATFORM_SURFACELESS_MESA ? "EGL_MESA_platform_surfaceless" : "EGL_KHR_platform_x11";
        if (!hasExtension(clientExtensions, needed)) {
            error = std::string("EGL lacks ") + needed;
            return false;
        }
        m_display = eglGetPlatformDisplay(platform, nativeDisplay, nullptr);
        if (m_display == EGL_NO_DISPLAY) {
            error = eglErrorText("eglGetPlatformDisplay");
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(m_display, &major, &minor)) {
            error = eglErrorText("eglInitialize");
            m_display = EGL_NO_DISPLAY;
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = eglErrorText("eglBindAPI");
            return false;
        }
        return true;
    }

    bool makeContext(std::string& error) {
        m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, kContextAttributes);
        if (m_context == EGL_NO_CONTEXT) {
            error = eglErrorText("eglCreateContext");
            return false;
        }
        if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context)) {
            error = eglErrorText("eglMakeCurrent");
            eglDestroyContext(m_display, m_context);
            m_context = EGL_NO_CONTEXT;
            return false;
        }
        // The host paces the frames; waiting for the display's refresh would slow the loop down.
        if (m_surface != EGL_NO_SURFACE)
            eglSwapInterval(m_display, 0);
        return true;
    }

    void destroyContext() {
        if (m_context == EGL_NO_CONTEXT)
            return;
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
        m_context = EGL_NO_CONTEXT;
    }

    // The display itself stays initialised: Mesa's drivers leave memory behind when a display is
    // terminated and unload the code that could say whose it was; the process's end frees it.
    void release() {
        destroyContext();
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
        m_surface = EGL_NO_SURFACE;
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = EGL_NO_CONFIG_KHR;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};

class HeadlessContext : public EglContext {
public:
    ~HeadlessContext() override { release(); }
    Kind kind() const override { return Kind::Headless; }
    // Nothing to show; waiting for the frame's GL work here keeps it inside the frame, as the
    // swap of a window does, so frame times and traces count the drawing and not only its calls.
    void swapBuffers() override { glFinish(); }

    bool open(std::string& error) {
        if (!initialize(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, error))
            return false;
        const char* extensions = eglQueryString(m_display, EGL_EXTENSIONS);
        if (!hasExtension(extensions, "EGL_KHR_surfaceless_context") ||
            !hasExtension(extensions, "EGL_KHR_no_config_context")) {
            error = "the surfaceless display cannot make a context without a surface";
            return false;
        }
        return makeContext(error);
    }
};

class WindowContext : public EglContext {
public:
    ~WindowContext() override {
        // A window another client destroyed is gone. Destroying it again is an X error, which
        // Xlib's default handler turns into the end of the process; tearing down the surface drawn
        // into it sends the driver's requests about the window, which fail, and their error is
        // never freed. The surface is left to the end of the process, which follows (the EGL
        // display is never terminated either).
        if (m_windowGone)
            m_surface = EGL_NO_SURFACE;
        release();
        if (m_xDisplay) {
            if (!m_windowGone)
                m_x->DestroyWindow(m_xDisplay, m_window);
            m_x->CloseDisplay(m_xDisplay);
        }
    }
    Kind kind() const override { return Kind::Window; }
    int windowWidth() const override { return m_width; }
    int windowHeight() const override { return m_height; }
    void swapBuffers() override {
        if (!m_windowGone)
            eglSwapBuffers(m_display, m_surface);
    }

    bool open(int width, int height, const std::string& title, std::string& error) {
        std::string why;
        m_x = x11Library(&why);
        if (!m_x) {
            error = "cannot load Xlib: " + why;
            return false;
        }
        m_xDisplay = m_x->OpenDisplay(nullptr);
        if (!m_xDisplay) {
            error = std::string("cannot open the X display ") + (getenv("DISPLAY") ? getenv("DISPLAY") : "");
            return false;
        }
        int screen = DefaultScreen(m_xDisplay);
        m_window =
            m_x->CreateSimpleWindow(m_xDisplay, RootWindow(m_xDisplay, screen), 0, 0, unsigned(width), unsigned(height),
                                    0, BlackPixel(m_xDisplay, screen), BlackPixel(m_xDisplay, screen));
        m_width = width;
        m_height = height;
        m_x->StoreName(m_xDisplay, m_window, title.c_str());
        m_x->SelectInput(m_xDisplay, m_window,
                         StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
        m_deleteWindow = m_x->InternAtom(m_xDisplay, "WM_DELETE_WINDOW", False);
        m_x->SetWMProtocols(m_xDisplay, m_window, &m_deleteWindow, 1);
        m_x->MapWindow(m_xDisplay, m_window);
        m_x->Flush(m_xDisplay);

        if (!initialize(EGL_PLATFORM_X11_KHR, m_xDisplay, error))
            return false;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_WINDOW_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES2_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(m_display, configAttributes, &m_config, 1, &count) || count < 1) {
            error = "no EGL configuration draws into an X11 window with 8 bits a colour";
            return false;
        }
        m_surface = eglCreatePlatformWindowSurface(m_display, m_config, &m_window, nullptr);
        if (m_surface == EGL_NO_SURFACE) {
            error = eglErrorText("eglCreatePlatformWindowSurface");
            return false;
        }
        return makeContext(error);
    }

    std::vector<WindowEvent> pollEvents() override {
        std::vector<WindowEvent> events;
        while (m_x->Pending(m_xDisplay)) {
            XEvent event;
            m_x->NextEvent(m_xDisplay, &event);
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
            case DestroyNotify: // another client destroyed the window (XDestroyWindow): a close
                if (event.xdestroywindow.window == m_window && !m_windowGone) {
                    m_windowGone = true;
                    events.push_back({WindowEvent::Kind::CloseRequested});
                }
                break;
            case ButtonPress:
            case ButtonRelease:
                if (event.xbutton.button == Button1)
                    events.push_back(
                        {event.type == ButtonPress ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp, 0,
                         0, float(event.xbutton.x), float(event.xbutton.y)});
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
        return events;
    }

private:
    const X11Library* m_x = nullptr;
    Display* m_xDisplay = nullptr;
    Window m_window = 0;
    Atom m_deleteWindow = 0;
    bool m_windowGone = false;
    int m_width = 0;
    int m_height = 0;
};

class AdoptedContext : public GLContext {
public:
    Kind kind() const override { return Kind::Current; }
    bool recreate() override {
        log("GL context: the platform owns this context; it cannot be recreated here");
        return false;
    }
};

} // namespace

std::unique_ptr<GLContext> GLContext::createWindow(int width, int height, const std::string& title,
                                                   std::string& error) {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
        error = "DISPLAY is not set";
        return nullptr;
    }
    auto context = std::make_unique<WindowContext>();
    if (!context->open(width, height, title, error))
        return nullptr;
    return context;
}

std::unique_ptr<GLContext> GLContext::createHeadless(std::string& error) {
    auto context = std::make_unique<HeadlessContext>();
    if (!context->open(error))
        return nullptr;
    return context;
}

std::unique_ptr<GLContext> GLContext::adoptCurrent(std::string& error) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        error = "no EGL context is current on this thread";
        return nullptr;
    }
    return std::make_unique<AdoptedContext>();
}

} // namespace gl
} // namespace engine
