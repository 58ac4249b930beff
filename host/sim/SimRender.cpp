#include "SimRender.h"

#include "SimHost.h"
#include "SimOptions.h"
#include "SimRecord.h"
#include "app/AppRuntime.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace sim {

namespace {

// GL thread only.
std::unique_ptr<engine::gl::GLContext> g_context;
// Made from g_context's raw pointer, so it goes first: stopRenderer resets it first, and as the
// later declaration it is also destroyed first at exit.
std::unique_ptr<engine::gl::GLRenderer> g_renderer;
int g_frameWidth = 0;
int g_frameHeight = 0;
bool g_pointerDown = false;

engine::gl::GLRenderer* activeRenderer() {
    return g_renderer && !g_renderer->hasFailed() ? g_renderer.get() : nullptr;
}

// Window pixels (origin top-left) to GL points, as sim.touch takes them.
void queuePointer(engine::TouchPhase phase, float x, float y) {
    const engine::GLView* view = engine::GLView::sharedOpenGLView();
    engine::Point points = view->framePixelsToDesign({x, y});
    // Flips y to a bottom-left origin: with a design height of 320, a converted y of 100 becomes
    // 220.
    points.y = view->getDesignResolutionSize().height - points.y;
    // Indexed by the phase's numeric value, so the order must match the enumerators of TouchPhase.
    static const char* const names[] = {"began", "moved", "ended", "cancelled"};
    if (!recordHostTouch(names[static_cast<int>(phase)], 0, points.x, points.y))
        return; // a replay's input only
    InputEvent event{InputEvent::Kind::Touch};
    event.phase = phase;
    event.x = points.x;
    event.y = points.y;
    host().pendingInput.push_back(event);
}

// VELD_WINDOW_API=glx or egl holds the window to one way of showing its frames; else GLX is tried
// first.
engine::gl::GLContext::WindowApi windowApiFromEnvironment() {
    using Api = engine::gl::GLContext::WindowApi;
    const char* api = getenv("VELD_WINDOW_API");
    if (api && strcmp(api, "glx") == 0)
        return Api::Glx;
    if (api && strcmp(api, "egl") == 0)
        return Api::Egl;
    if (api && *api)
        engine::log("veld-sim: VELD_WINDOW_API=%s is neither glx nor egl; trying both", api);
    return Api::Any;
}

} // namespace

void startRenderer(const Options& options, const std::string& title) {
    g_frameWidth = options.width;
    g_frameHeight = options.height;
    std::string windowError, headlessError;
    const char* display = getenv("DISPLAY");
    if (!options.headless && display && *display) {
        g_context = engine::gl::GLContext::createWindow(options.width, options.height, title, windowError,
                                                        windowApiFromEnvironment());
        if (g_context)
            engine::log("veld-sim: drawing in a window of %d x %d pixels through %s", options.width, options.height,
                        g_context->windowApi());
        else
            engine::log("veld-sim: no window (%s); drawing headless", windowError.c_str());
    }
    if (!g_context)
        g_context = engine::gl::GLContext::createHeadless(headlessError);
    if (!g_context) {
        engine::log("veld-sim: no GL context (%s); the null renderer draws nothing", headlessError.c_str());
        return;
    }
    g_renderer = engine::gl::GLRenderer::create(g_context.get());
    engine::Director::sharedDirector()->setRenderer(g_renderer.get());
}

bool drawing() {
    return activeRenderer() != nullptr;
}

void handleWindowEvents() {
    if (!g_context)
        return;
    for (const engine::gl::WindowEvent& event : g_context->pollEvents()) {
        using Kind = engine::gl::WindowEvent::Kind;
        switch (event.kind) {
        case Kind::Resized:
            // The design resolution stays; the frame follows the window.
            g_frameWidth = event.width;
            g_frameHeight = event.height;
            engine::GLView::sharedOpenGLView()->setFrameSize(float(event.width), float(event.height));
            break;
        case Kind::CloseRequested:
            host().quitRequested = true;
            break;
        case Kind::PointerDown:
            g_pointerDown = true;
            queuePointer(engine::TouchPhase::Began, event.x, event.y);
            break;
        case Kind::PointerMoved:
            // Moves with no button press before them are plain hovering and give no touch.
            if (g_pointerDown)
                queuePointer(engine::TouchPhase::Moved, event.x, event.y);
            break;
        case Kind::PointerUp:
            if (g_pointerDown)
                queuePointer(engine::TouchPhase::Ended, event.x, event.y);
            g_pointerDown = false;
            break;
        }
    }
}

int frameWidth() {
    return g_frameWidth;
}

int frameHeight() {
    return g_frameHeight;
}

bool isPngName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

bool saveScreenshot(const std::string& path) {
    engine::gl::GLRenderer* renderer = activeRenderer();
    return renderer && renderer->saveWindow(path);
}

bool saveLastFrame(const std::string& path) {
    engine::gl::GLRenderer* renderer = activeRenderer();
    return renderer && renderer->saveFrame(path);
}

void presentFrame() {
    if (engine::gl::GLRenderer* renderer = activeRenderer())
        renderer->present();
}

void setOverlay(engine::Node* overlay) {
    if (g_renderer)
        g_renderer->setOverlay(overlay);
}

void drawStillFrame() {
    engine::gl::GLRenderer* renderer = activeRenderer();
    engine::Scene* scene = engine::Director::sharedDirector()->getRunningScene();
    if (renderer && scene)
        renderer->drawScene(scene);
}

void loseContext() {
    if (!g_context || !activeRenderer())
        return;
    // The renderer object is kept across the new context, and the surface call below passes the
    // current frame size, which a resize may have changed since the start.
    if (!g_context->recreate()) {
        engine::log("veld-sim: the GL context could not be made again; the null renderer draws nothing");
        g_renderer.reset();
        return;
    }
    VELD::onSurfaceCreated(g_frameWidth, g_frameHeight);
}

void stopRenderer() {
    g_renderer.reset();
    g_context.reset();
}

} // namespace sim
