// A scene drawn by the GLES2 renderer on llvmpipe, headless (Mesa surfaceless), at 960 x 640: the
// design resolution 480 x 320 at content scale 2, a background colour layer unless asked for none,
// and a frame as the director steps it (scheduler, draw, the wait for the GL, the pool drain), timed.
#pragma once

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderer.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

struct GLStage {
    enum class Background { Layer, None };
    explicit GLStage(const char* program, Background background = Background::Layer) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::string error;
        context = engine::gl::GLContext::createHeadless(error);
        if (!context) {
            fprintf(stderr, "%s: no GL context: %s\n", program, error.c_str());
            exit(1);
        }
        renderer = engine::gl::GLRenderer::create(context.get());
        engine::Director* director = engine::Director::sharedDirector();
        director->setRenderer(renderer.get());
        director->enableRetinaDisplay(true);
        engine::GLView* view = engine::GLView::sharedOpenGLView();
        view->setDesignResolutionSize(480, 320);
        view->setFrameSize(960, 640);
        director->setOpenGLView(view);
        scene = engine::Scene::create();
        scene->retain();
        if (background == Background::Layer)
            scene->addChild(engine::LayerColor::create(engine::Color4B(30, 40, 60, 255), 480, 320));
    }
    ~GLStage() {
        scene->release();
        engine::PoolManager::sharedPoolManager()->drainCurrent();
        engine::Director::sharedDirector()->setRenderer(nullptr);
    }
    // The director's step as a frame runs it, and the wait for the GL to finish drawing.
    void frame() {
        auto start = std::chrono::steady_clock::now();
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
        renderer->drawScene(scene);
        renderer->finish();
        engine::PoolManager::sharedPoolManager()->drainCurrent();
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    void report(benchmark::State& state) {
        const engine::gl::DrawCounters& counters = renderer->lastFrameCounters();
        state.counters["draw_calls"] = counters.drawCalls;
        state.counters["vertices"] = counters.vertices;
        state.counters["frame_ms"] = milliseconds / double(state.iterations());
    }

    std::unique_ptr<engine::gl::GLContext> context;
    std::unique_ptr<engine::gl::GLRenderer> renderer;
    engine::Scene* scene = nullptr;
    double milliseconds = 0;
};

} // namespace bench
