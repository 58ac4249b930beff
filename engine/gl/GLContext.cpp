#include "engine/gl/GLContext.h"

#include "engine/base/Log.h"
#include "engine/gl/Extensions.h"
#include "engine/gl/GLXContext.h"
#include "engine/gl/X11Window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstdlib>

namespace engine {
namespace gl {

namespace {

const EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};

// eglGetError tells of the thread's latest EGL call and resets the code, so this has to run right
// after the failure, before any clean-up through EGL.
std::string eglErrorText(const char* what) {
    char text[96];
    snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

// Holds the EGL display with one context on it; the surface, when there is one, belongs to the
// subclass.
class EglContext : public GLContext {
public:
    ~EglContext() override { destroyContext(); }

    // Display, configuration and surface stay, so a window survives this. The old context goes
    // first; if the new one fails, there is none until a later call succeeds.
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
        // Without a display, this query lists the client extensions, which tell the platforms
        // eglGetPlatformDisplay accepts.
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

    // Uses m_config and m_surface as the subclass left them; for the headless kind both are still
    // the empty defaults. No sharing context is given, so objects of an earlier context do not
    // carry over.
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

    // Does nothing the second time, so release() and the base destructor can both call it. The
    // context is unbound first because EGL puts off destroying one that is still current.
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

    // Configuration and surface stay empty, so the display must allow both a context without a
    // configuration and making it current without a surface. This extension list is the display's
    // own and needs initialize() to have run.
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

// An EGL window surface on an X11 window in the screen's own visual.
class EglWindowContext : public EglContext {
public:
    ~EglWindowContext() override {
        // Tearing down the surface of a window another client destroyed sends the driver's requests
        // about the window, which fail, and their error is never freed: the surface is left to the
        // end of the process, which follows (the EGL display is never terminated either).
        if (m_window.gone())
            m_surface = EGL_NO_SURFACE;
        release();
    }
    Kind kind() const override { return Kind::Window; }
    const char* windowApi() const override { return "EGL"; }
    int windowWidth() const override { return m_window.width(); }
    int windowHeight() const override { return m_window.height(); }
    bool keepsFrameAfterSwap() const override { return m_preserved; }
    void swapBuffers() override {
        if (!m_window.gone())
            eglSwapBuffers(m_display, m_surface);
    }
    std::vector<WindowEvent> pollEvents() override { return m_window.pollEvents(); }

    bool open(int width, int height, const std::string& title, std::string& error) {
        if (!m_window.openDisplay(error) || !m_window.create(width, height, title, nullptr, 0, error))
            return false;
        if (!initialize(EGL_PLATFORM_X11_KHR, m_window.display(), error))
            return false;
        // A configuration whose surface can keep the back buffer over a swap, where there is one.
        const EGLint surfaceTypes[] = {EGL_WINDOW_BIT | EGL_SWAP_BEHAVIOR_PRESERVED_BIT, EGL_WINDOW_BIT};
        EGLint count = 0;
        for (EGLint surfaceType : surfaceTypes) {
            const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                               surfaceType,
                                               EGL_RENDERABLE_TYPE,
                                               EGL_OPENGL_ES2_BIT,
                                               EGL_RED_SIZE,
                                               8,
                                               EGL_GREEN_SIZE,
                                               8,
                                               EGL_BLUE_SIZE,
                                               8,
                                               EGL_NONE};
            if (eglChooseConfig(m_display, configAttributes, &m_config, 1, &count) && count > 0) {
                m_preserved = (surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0;
                break;
            }
        }
        if (count < 1) {
            error = "no EGL configuration draws into an X11 window with 8 bits a colour";
            return false;
        }
        Window window = m_window.window();
        m_surface = eglCreatePlatformWindowSurface(m_display, m_config, &window, nullptr);
        if (m_surface == EGL_NO_SURFACE) {
            error = eglErrorText("eglCreatePlatformWindowSurface");
            return false;
        }
        if (m_preserved)
            m_preserved = eglSurfaceAttrib(m_display, m_surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
        return makeContext(error);
    }

private:
    X11Window m_window; // outlives the surface: release() runs in the destructor's body
    bool m_preserved = false;
};

// Borrows the platform's context, so there is nothing to destroy. The base class's empty
// swapBuffers() and pollEvents() leave showing the frame and input to the platform.
class AdoptedContext : public GLContext {
public:
    Kind kind() const override { return Kind::Current; }
    bool recreate() override {
        log("GL context: the platform owns this context; it cannot be recreated here");
        return false;
    }
};

} // namespace

std::unique_ptr<GLContext> GLContext::createWindow(int width, int height, const std::string& title, std::string& error,
                                                   WindowApi api) {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
        error = "DISPLAY is not set";
        return nullptr;
    }
    std::string glxError;
    if (api != WindowApi::Egl) {
        if (auto context = createGlxWindow(width, height, title, glxError))
            return context;
        if (api == WindowApi::Glx) {
            error = glxError;
            return nullptr;
        }
    }
    auto context = std::make_unique<EglWindowContext>();
    if (!context->open(width, height, title, error)) {
        if (!glxError.empty())
            error = glxError + "; " + error;
        return nullptr;
    }
    if (!glxError.empty())
        log("GL context: no GLX window (%s); drawing through an EGL window surface", glxError.c_str());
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
