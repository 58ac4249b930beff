#include "engine/gl/GLXContext.h"

#include "engine/base/Log.h"
#include "engine/gl/Extensions.h"
#include "engine/gl/GLXLibrary.h"
#include "engine/gl/X11Window.h"

namespace engine {
namespace gl {

namespace {

class GlxWindowContext : public GLContext {
public:
    ~GlxWindowContext() override { destroyContext(); }

    Kind kind() const override { return Kind::Window; }
    const char* windowApi() const override { return "GLX"; }
    int windowWidth() const override { return m_window.width(); }
    int windowHeight() const override { return m_window.height(); }
    bool keepsFrameAfterSwap() const override { return m_swapCopies; }
    void swapBuffers() override {
        if (!m_window.gone())
            m_glx->SwapBuffers(m_window.display(), m_window.window());
    }
    std::vector<WindowEvent> pollEvents() override { return m_window.pollEvents(); }

    bool recreate() override {
        destroyContext();
        std::string error;
        if (!makeContext(error)) {
            log("GL context: a new context could not be made: %s", error.c_str());
            return false;
        }
        return true;
    }

    bool open(int width, int height, const std::string& title, std::string& error) {
        std::string why;
        m_glx = glxLibrary(&why);
        if (!m_glx) {
            error = "cannot load GLX: " + why;
            return false;
        }
        if (!m_window.openDisplay(error))
            return false;
        Display* display = m_window.display();
        m_extensions = m_glx->QueryExtensionsString(display, m_window.screen());
        for (const char* needed : {"GLX_ARB_create_context", "GLX_EXT_create_context_es2_profile"})
            if (!hasExtension(m_extensions, needed)) {
                error = std::string("GLX lacks ") + needed;
                return false;
            }
        if (!m_glx->CreateContextAttribsARB) {
            error = "GLX has no glXCreateContextAttribsARB";
            return false;
        }
        if (!chooseConfig(error))
            return false;
        XVisualInfo* visual = m_glx->GetVisualFromFBConfig(display, m_config);
        if (!visual) {
            error = "GLX gives no visual for its configuration";
            return false;
        }
        bool made = m_window.create(width, height, title, visual->visual, visual->depth, error);
        m_window.x().Free(visual);
        return made && makeContext(error);
    }

private:
    // A double-buffered configuration of exactly 8 bits a colour drawing into windows (the frame's
    // pixels are then the headless frame's); of those, one whose swap copies the back buffer
    // (GLX_OML_swap_method) where there is one, and one without alpha (the screen's own kind of
    // visual) where there is one.
    bool chooseConfig(std::string& error) {
        const int attributes[] = {GLX_X_RENDERABLE,
                                  True,
                                  GLX_DRAWABLE_TYPE,
                                  GLX_WINDOW_BIT,
                                  GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_X_VISUAL_TYPE,
                                  GLX_TRUE_COLOR,
                                  GLX_RED_SIZE,
                                  8,
                                  GLX_GREEN_SIZE,
                                  8,
                                  GLX_BLUE_SIZE,
                                  8,
                                  GLX_DOUBLEBUFFER,
                                  True,
                                  None};
        Display* display = m_window.display();
        int count = 0;
        GLXFBConfig* configs = m_glx->ChooseFBConfig(display, m_window.screen(), attributes, &count);
        const bool swapMethods = hasExtension(m_extensions, "GLX_OML_swap_method");
        auto value = [&](GLXFBConfig config, int attribute) {
            int v = 0;
            m_glx->GetFBConfigAttrib(display, config, attribute, &v);
            return v;
        };
        m_config = nullptr;
        int best = -1;
        for (int i = 0; i < count; ++i) {
            GLXFBConfig config = configs[i];
            if (value(config, GLX_RED_SIZE) != 8 || value(config, GLX_GREEN_SIZE) != 8 ||
                value(config, GLX_BLUE_SIZE) != 8)
                continue;
            const bool copies = swapMethods && value(config, GLX_SWAP_METHOD_OML) == GLX_SWAP_COPY_OML;
            const int score = (copies ? 2 : 0) + (value(config, GLX_ALPHA_SIZE) == 0 ? 1 : 0);
            if (score > best) {
                best = score;
                m_config = config;
                m_swapCopies = copies;
            }
        }
        if (configs)
            m_window.x().Free(configs);
        if (!m_config) {
            error = "no GLX configuration draws into a window with 8 bits a colour";
            return false;
        }
        return true;
    }

    bool makeContext(std::string& error) {
        const int attributes[] = {
            GLX_CONTEXT_MAJOR_VERSION_ARB,   2,   GLX_CONTEXT_MINOR_VERSION_ARB, 0, GLX_CONTEXT_PROFILE_MASK_ARB,
            GLX_CONTEXT_ES2_PROFILE_BIT_EXT, None};
        Display* display = m_window.display();
        bool clean = m_window.withoutErrors(
            [&] { m_context = m_glx->CreateContextAttribsARB(display, m_config, nullptr, True, attributes); });
        if (!clean || !m_context) {
            if (m_context)
                m_glx->DestroyContext(display, m_context);
            m_context = nullptr;
            error = "GLX made no OpenGL ES 2 context";
            return false;
        }
        if (!m_glx->MakeContextCurrent(display, m_window.window(), m_window.window(), m_context)) {
            destroyContext();
            error = "the GLX context cannot be made current";
            return false;
        }
        // The host paces the frames; waiting for the display's refresh would slow the loop down.
        if (hasExtension(m_extensions, "GLX_EXT_swap_control"))
            m_glx->SwapIntervalEXT(display, m_window.window(), 0);
        else if (hasExtension(m_extensions, "GLX_MESA_swap_control"))
            m_glx->SwapIntervalMESA(0);
        return true;
    }

    void destroyContext() {
        // A window another client destroyed: letting go of the context would send the driver's
        // requests about it, which fail; the context is left to the end of the process.
        if (!m_context || m_window.gone())
            return;
        m_glx->MakeContextCurrent(m_window.display(), None, None, nullptr);
        m_glx->DestroyContext(m_window.display(), m_context);
        m_context = nullptr;
    }

    X11Window m_window; // declared first: it outlives the context
    const GLXLibrary* m_glx = nullptr;
    const char* m_extensions = nullptr;
    GLXFBConfig m_config = nullptr;
    GLXContext m_context = nullptr;
    bool m_swapCopies = false;
};

} // namespace

std::unique_ptr<GLContext> createGlxWindow(int width, int height, const std::string& title, std::string& error) {
    auto context = std::make_unique<GlxWindowContext>();
    if (!context->open(width, height, title, error))
        return nullptr;
    return context;
}

} // namespace gl
} // namespace engine
