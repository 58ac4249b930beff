// A running scene on a 480 x 320 window, finger events in GL points and frames of 1/24 s, for the
// tests of views and widgets.
#pragma once

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

namespace test {

class Stage {
public:
    Stage() {
        view()->setDesignResolutionSize(480, 320);
        view()->setFrameSize(480, 320);
        engine::Director::sharedDirector()->setOpenGLView(view());
        m_scene = engine::Scene::create();
        m_scene->retain();
        m_scene->onEnter();
    }
    ~Stage() {
        m_scene->onExit();
        m_scene->cleanup();
        m_scene->release();
        engine::PoolManager::sharedPoolManager()->drainCurrent();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    engine::Scene* scene() const { return m_scene; }

    // One finger event at (x, y) in GL points, delivered at once.
    void touch(engine::TouchPhase phase, float x, float y, int id = 1) {
        engine::Point pixels = view()->designToFramePixels({x, 320 - y});
        view()->handleTouches(phase, 1, &id, &pixels.x, &pixels.y);
    }
    void began(float x, float y, int id = 1) { touch(engine::TouchPhase::Began, x, y, id); }
    void moved(float x, float y, int id = 1) { touch(engine::TouchPhase::Moved, x, y, id); }
    void ended(float x, float y, int id = 1) { touch(engine::TouchPhase::Ended, x, y, id); }

    // n frames of the scheduler, each followed by the pool drain.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
            engine::PoolManager::sharedPoolManager()->drainCurrent();
        }
    }

private:
    static engine::GLView* view() { return engine::GLView::sharedOpenGLView(); }
    engine::Scene* m_scene;
};

} // namespace test
