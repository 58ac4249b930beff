// The engine's update step (the scheduler with the action manager, no drawing) for a scene of
// 10,000 sprites moved by actions, and the heap allocations it makes once warmed up.
#include "AllocationCounter.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/animation/Animation.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 24;

// A scene on stage with `count` sprites of a four-frame sheet, each moving, scaling and pausing
// for ever; one in ten also turns, fades and calls a native function each cycle, and one in ten
// plays the frames.
struct MovingScene {
    explicit MovingScene(int count) : scene(Scene::create()) {
        scene->retain();
        scene->onEnter();
        Image image;
        image.width = 64;
        image.height = 16;
        image.pixels.assign(64 * 16 * 4, 255);
        Texture2D* texture = Texture2D::createWithImage(std::move(image));
        Animation* animation = Animation::create(0.1f);
        for (int i = 0; i < 4; ++i)
            animation->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(i * 16.0f, 0, 16, 16)));
        for (int i = 0; i < count; ++i) {
            Sprite* sprite = Sprite::createWithSpriteFrame(animation->getFrames()[0].get());
            sprite->setPosition(static_cast<float>(i % 480), static_cast<float>(i % 320));
            scene->addChild(sprite);
            sprite->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(1, {40, 0}), MoveBy::create(1, {-40, 0}), ScaleTo::create(0.5f, 1.5f),
                                  ScaleTo::create(0.5f, 1), DelayTime::create(0.25f)})));
            if (i % 10 == 0)
                sprite->runAction(RepeatForever::create(
                    Sequence::create({Spawn::create({RotateTo::create(1, 180), FadeOut::create(1)}),
                                      Spawn::create({RotateTo::create(1, 0), FadeIn::create(1)}),
                                      CallFunc::create([this](Node*) { ++cycles; })})));
            if (i % 10 == 5)
                sprite->runAction(RepeatForever::create(Animate::create(animation)));
        }
        PoolManager::sharedPoolManager()->drainCurrent();
    }
    ~MovingScene() {
        scene->onExit();
        scene->cleanup();
        scene->release();
        PoolManager::sharedPoolManager()->drainCurrent();
    }

    Scene* scene;
    long long cycles = 0;
};

void UpdateStepWithMovingSprites(benchmark::State& state) {
    MovingScene moving(static_cast<int>(state.range(0)));
    Scheduler* scheduler = Director::sharedDirector()->getScheduler();
    for (int i = 0; i < 240; ++i) // ten seconds: every action has started and cycled
        scheduler->update(kFrame);
    long long before = bench::allocationsOnThisThread(); // the GL thread's
    for (auto _ : state)
        scheduler->update(kFrame);
    long long allocations = bench::allocationsOnThisThread() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(moving.cycles);
}
BENCHMARK(UpdateStepWithMovingSprites)->Arg(10000)->Unit(benchmark::kMillisecond);

// The counting hook sees the library's allocations: starting an action allocates.
void AllocationHookSeesTheLibrary(benchmark::State& state) {
    MovingScene moving(1);
    for (auto _ : state) {
        long long before = bench::allocations();
        moving.scene->getChildren()[0]->runAction(DelayTime::create(1));
        state.counters["allocations_per_runAction"] = static_cast<double>(bench::allocations() - before);
        moving.scene->getChildren()[0]->stopAllActions();
        PoolManager::sharedPoolManager()->drainCurrent();
    }
}
BENCHMARK(AllocationHookSeesTheLibrary)->Iterations(1);

} // namespace
