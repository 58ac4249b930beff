#include "engine/base/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Time.h"
#include "engine/base/Trace.h"
#include "engine/scene/Scene.h"

#include <utility>

namespace engine {

Director* Director::sharedDirector() {
    static Director* director = new Director;
    return director;
}

Director::Director()
    : m_scheduler(Ref<Scheduler>::adopt(new Scheduler)), m_actionManager(Ref<ActionManager>::adopt(new ActionManager)) {
    m_scheduler->scheduleSelector(schedule_selector(&ActionManager::update), m_actionManager.get(), 0, false);
}

void Director::setOpenGLView(GLView* view) {
    m_view = view;
}

void Director::setGLDefaults() {
    if (m_renderer)
        m_renderer->setGLDefaults();
}

void Director::setContentScaleFactor(float factor) {
    if (factor > 0)
        m_contentScaleFactor = factor;
}

void Director::startAnimation() {
    m_animating = true;
    // The first frame after a pause must not see the whole pause as its delta.
    m_nextDeltaTimeZero = true;
}

void Director::runWithScene(Scene* scene) {
    // Does nothing once a scene is running or pending; later changes go through replaceScene.
    if (!scene || m_runningScene || m_nextScene)
        return;
    replaceScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == m_nextScene)
        return;
    m_nextScene.reset(scene);
}

void Director::computeDeltaTime() {
    struct timeval now;
    Time::gettimeofday(&now);
    long long micros = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_usec;
    double virtualSeconds = Time::virtualElapsedSeconds();
    if (m_nextDeltaTimeZero) {
        m_deltaTime = 0;
        m_nextDeltaTimeZero = false;
    } else if (Time::isVirtual()) {
        // The virtual clock's seconds rather than its whole microseconds: every frame's delta is
        // then exactly the host's step, and action timings under virtual time are exact.
        double elapsed = virtualSeconds - m_lastVirtualSeconds;
        m_deltaTime = elapsed > 0 ? static_cast<float>(elapsed) : 0;
    } else {
        // An elapsed 20000 microseconds gives 0.02 seconds; a clock that went backwards gives 0.
        long long elapsed = micros - m_lastFrameMicros;
        m_deltaTime = elapsed > 0 ? static_cast<float>(elapsed) / 1e6f : 0;
    }
    // Both baselines are stored even on a zeroed frame, so the next delta starts from here.
    m_lastFrameMicros = micros;
    m_lastVirtualSeconds = virtualSeconds;
}

void Director::switchToNextScene() {
    // The scene that leaves goes before the next one enters.
    if (const Ref<Scene> leaving = std::exchange(m_runningScene, std::move(m_nextScene))) {
        if (leaving->isRunning())
            leaving->onExit();
        leaving->cleanup();
    }
    if (m_runningScene && !m_runningScene->isRunning())
        m_runningScene->onEnter();
}

void Director::drawScene() {
    computeDeltaTime();
    {
        trace::Span span(trace::kScheduler);
        m_scheduler->update(m_deltaTime);
    }
    if (m_nextScene)
        switchToNextScene();
    if (m_renderer && m_runningScene) {
        trace::Span span(trace::kDrawing);
        m_renderer->drawScene(m_runningScene.get());
    }
    {
        trace::Span span(trace::kPoolDrain);
        PoolManager::sharedPoolManager()->drainCurrent();
    }
    ++m_totalFrames;
}

void Director::mainLoop() {
    // Checked ahead of m_animating, so a requested end also happens while animation is stopped.
    if (m_purgeRequested) {
        purgeDirector();
        return;
    }
    if (m_animating && !m_ended)
        drawScene();
}

void Director::purgeDirector() {
    m_purgeRequested = false;
    if (m_ended)
        return;
    m_ended = true;
    m_animating = false;
    m_touchDispatcher.removeAllDelegates();
    m_nextScene.reset();
    if (const Ref<Scene> scene = m_runningScene) {
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
        m_runningScene.reset();
    }
    m_scheduler->unscheduleAll();
    PoolManager::sharedPoolManager()->purge();
}

void Director::restart() {
    purgeDirector();
    m_ended = false;
    m_view = nullptr;
    m_nextDeltaTimeZero = true;
}

Size Director::getWinSize() const {
    return m_view ? m_view->getDesignResolutionSize() : Size();
}

Size Director::getWinSizeInPixels() const {
    Size points = getWinSize();
    return {points.width * m_contentScaleFactor, points.height * m_contentScaleFactor};
}

Point Director::convertToGL(const Point& ui) const {
    // With a window height of 320, a y of 20 from the top becomes 300 from the bottom.
    return {ui.x, getWinSize().height - ui.y};
}

Point Director::convertToUI(const Point& gl) const {
    return {gl.x, getWinSize().height - gl.y};
}

} // namespace engine
