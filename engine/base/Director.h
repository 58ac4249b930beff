// The one director: owns the scheduler and the touch dispatcher, holds the running scene and
// runs one frame per mainLoop() call (scheduler, scene switch, draw, autorelease-pool drain).
#pragma once

#include "engine/base/GLView.h"
#include "engine/base/Object.h"
#include "engine/base/Scheduler.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

class ActionManager;
class Node;
class OffscreenTarget;
class Scene;

// Draws the running scene; the director has none when no GL context exists.
class Renderer {
public:
    virtual ~Renderer() = default;
    // One frame: the scene and everything below it.
    virtual void drawScene(Scene* scene) = 0;
    // The node and its children, drawn now into the current target (between a render texture's
    // begin and end, into its image).
    virtual void visitNode(Node* node) = 0;

    // A lost GL context was replaced by a new one; the surface entry calls these in this order.
    // The buffers and shapes that plain drawing uses are made again.
    virtual void reinitPrimitives() = 0;
    // Nothing the renderer remembers of the old context's state (bound objects, switches) holds.
    virtual void invalidateStateCache() = 0;
    virtual void reloadDefaultShaders() = 0;
    // Blending, clear colour and the other switches every frame expects.
    virtual void setGLDefaults() = 0;
    // A framebuffer of the size in pixels for a render texture, owned by the caller; nullptr
    // when the renderer has none to give (the render texture then keeps only its CPU image).
    virtual OffscreenTarget* createOffscreenTarget(int /*pixelWidth*/, int /*pixelHeight*/) { return nullptr; }
};

class Director : public Object {
public:
    static Director* sharedDirector();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_view; }

    // High-resolution mode: images are authored at twice their point size.
    void enableRetinaDisplay(bool enabled) { setContentScaleFactor(enabled ? 2.0f : 1.0f); }
    bool isRetinaDisplay() const { return m_contentScaleFactor == 2.0f; }
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return m_contentScaleFactor; }

    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    void startAnimation();
    void stopAnimation() { m_animating = false; }
    bool isAnimating() const { return m_animating; }

    Scene* getRunningScene() const { return m_runningScene.get(); }
    // The first scene; it goes on stage in the next frame.
    void runWithScene(Scene* scene);
    // The running scene leaves and the new one enters in the next frame.
    void replaceScene(Scene* scene);

    // One frame: scheduler, scene switch, draw and pool drain while animating; the purge after end().
    void mainLoop();
    // Ends the director at the next mainLoop: the running scene leaves, everything scheduled is dropped.
    void end() { m_purgeRequested = true; }
    bool isEnded() const { return m_ended; }
    // Ends at once (hosts call it when they stop).
    void purgeDirector();
    // After purgeDirector: forgets the GL view and the end, so that the next first surface starts
    // the director as a new process would (a host that restarts its game in place).
    void restart();

    // Window size in points (the design resolution) and in pixels.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    // UI coordinates (origin top-left) to GL coordinates (origin bottom-left), in points.
    Point convertToGL(const Point& ui) const;
    Point convertToUI(const Point& gl) const;

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    // Ticked by the scheduler, before every other scheduled callback.
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    TouchDispatcher* getTouchDispatcher() { return &m_touchDispatcher; }
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }
    // The GL switches every frame expects, set again after a new context (nothing without a renderer).
    void setGLDefaults();
    unsigned getTotalFrames() const { return m_totalFrames; }
    float getDeltaTime() const { return m_deltaTime; }

private:
    Director();
    void drawScene();
    void computeDeltaTime();
    void switchToNextScene();

    GLView* m_view = nullptr;
    float m_contentScaleFactor = 1;
    double m_animationInterval = 1.0 / 60;
    bool m_animating = false;
    bool m_purgeRequested = false;
    bool m_ended = false;
    Ref<Scene> m_runningScene;
    Ref<Scene> m_nextScene;
    const Ref<Scheduler> m_scheduler;
    const Ref<ActionManager> m_actionManager;
    TouchDispatcher m_touchDispatcher;
    Renderer* m_renderer = nullptr;
    unsigned m_totalFrames = 0;
    float m_deltaTime = 0;
    bool m_nextDeltaTimeZero = true;
    long long m_lastFrameMicros = 0;
    double m_lastVirtualSeconds = 0;
};

} // namespace engine
