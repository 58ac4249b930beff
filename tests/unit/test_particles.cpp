// The particle system driven frame by frame: emission rate, the cap, duration, auto-remove, the
// two modes, and the same particles from the same seed.
#include "TestSupport.h"

#include "engine/base/Director.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 24;

// A system with one-second particles and an emission rate, updated by hand (not on stage).
ParticleSystemQuad* makeSystem(unsigned total, float rate, float duration = EmitterSettings::kForever) {
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(total);
    EmitterSettings& s = system->settings();
    s.life = 1;
    s.emissionRate = rate;
    s.duration = duration;
    s.speed = 50;
    s.angle = 90;
    s.angleVar = 360;
    return system;
}

TEST(Particles, EmissionRateCapAndDuration) {
    struct Case {
        unsigned total;
        float rate, duration, life;
        int frames;
        unsigned alive;
        bool active;
    };
    const Case cases[] = {
        {100, 50, -1, 2, 24, 50, true},     // one second at 50 a second
        {100, 50, -1, 2, 12, 25, true},     // half a second
        {30, 50, -1, 2, 24, 30, true},      // the cap
        {100, 50, 0.5f, 2, 24, 25, false},  // emission ends after its duration
        {100, 48, -1, 0.51f, 48, 24, true}, // steady state: two births a frame, each pair lives 12 frames
        {100, 0, -1, 2, 24, 0, true},       // no rate, no particles
    };
    for (const Case& c : cases) {
        ParticleSystemQuad* system = makeSystem(c.total, c.rate, c.duration);
        system->settings().life = c.life;
        for (int i = 0; i < c.frames; ++i)
            system->update(kFrame);
        EXPECT_EQ(system->getParticleCount(), c.alive) << c.total << " " << c.rate << " " << c.duration;
        EXPECT_EQ(system->isActive(), c.active) << c.total << " " << c.rate << " " << c.duration;
    }
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Particles, FullSystemDoesNotSaveUpBirths) {
    ParticleSystemQuad* system = makeSystem(10, 100);
    system->settings().life = 0.5f;
    for (int i = 0; i < 6; ++i) // full after a tenth of a second
        system->update(kFrame);
    EXPECT_TRUE(system->isFull());
    system->update(0.4f); // all die at once
    EXPECT_EQ(system->getParticleCount(), 0u);
    // This frame's four births and the two still owed from when it filled up, not a burst for
    // the time spent full.
    system->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 6u);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Particles, SameSeedSameParticlesAndVariancesStayInRange) {
    auto run = [](uint32_t seed) {
        ParticleSystemQuad* system = makeSystem(200, 100);
        EmitterSettings& s = system->settings();
        s.life = 1000; // long lives: the colours hardly move from their start in this half second
        s.lifeVar = 0.4f;
        s.posVar = {20, 10};
        s.startSize = 30;
        s.startSizeVar = 5;
        s.endSize = EmitterSettings::kSameAsStart;
        s.startColor = Color4F(0.5f, 0.5f, 0.5f, 1);
        s.startColorVar = Color4F(0.8f, 0.1f, 0, 0);
        system->setRandomSeed(seed);
        system->update(0.505f);
        return system;
    };
    ParticleSystemQuad* a = run(42);
    ParticleSystemQuad* b = run(42);
    ParticleSystemQuad* c = run(43);
    ASSERT_EQ(a->getParticleCount(), 50u);
    ASSERT_EQ(b->getParticleCount(), 50u);
    EXPECT_EQ(std::memcmp(a->getParticles(), b->getParticles(), 50 * sizeof(Particle)), 0);
    EXPECT_NE(std::memcmp(a->getParticles(), c->getParticles(), 50 * sizeof(Particle)), 0);
    for (unsigned i = 0; i < a->getParticleCount(); ++i) {
        const Particle& p = a->getParticles()[i];
        EXPECT_GT(p.timeToLive, 999);
        EXPECT_LE(p.timeToLive, 1000.4f);
        EXPECT_GE(p.size, 25);
        EXPECT_LE(p.size, 35);
        EXPECT_EQ(p.deltaSize, 0);
        EXPECT_GE(p.color.r, 0); // 0.5 +- 0.8, clamped
        EXPECT_LE(p.color.r, 1);
        EXPECT_GE(p.color.g, 0.4f - 1e-3f);
        EXPECT_LE(p.color.g, 0.6f);
    }
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Particles, GravityPullsAndRadiusModeCircles) {
    ParticleSystemQuad* falling = makeSystem(1, 1000);
    EmitterSettings& g = falling->settings();
    g.life = 5;
    g.angleVar = 0;
    g.gravity = {0, -100};
    falling->update(0.001f); // one particle at the centre, going up at 50 points a second
    ASSERT_EQ(falling->getParticleCount(), 1u);
    for (int i = 0; i < 24; ++i)
        falling->update(kFrame);
    const Particle& p = falling->getParticles()[0];
    EXPECT_NEAR(p.velocity.y, 50 - 100 * (0.001 + 24 * kFrame), 1e-3);
    EXPECT_NEAR(p.velocity.x, 0, 1e-3);
    EXPECT_LT(p.position.y, 0); // 50 without gravity
    EXPECT_GT(p.position.y, -5);

    ParticleSystemQuad* circling = makeSystem(1, 1000);
    EmitterSettings& r = circling->settings();
    r.mode = EmitterMode::Radius;
    r.angleVar = 0;
    r.angle = 0;
    r.startRadius = 100;
    r.endRadius = 50; // over the one-second life
    r.rotatePerSecond = 90;
    circling->update(0.001f);
    circling->update(0.5f);
    const float t = 0.501f, radius = 100 - 50 * t, angle = t * 3.14159265f / 2;
    const Particle& q = circling->getParticles()[0];
    EXPECT_NEAR(q.radius, radius, 1e-3);
    EXPECT_NEAR(q.position.x, -radius * std::cos(angle), 1e-3);
    EXPECT_NEAR(q.position.y, -radius * std::sin(angle), 1e-3);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Particles, OnStageItRunsAndRemovesItselfWhenFinished) {
    Director* director = Director::sharedDirector();
    Scene* scene = Scene::create();
    scene->onEnter();
    ParticleSystemQuad* system = makeSystem(100, 50, 0.5f);
    system->setAutoRemoveOnFinish(true);
    system->setBlendAdditive(true);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::additive());
    scene->addChild(system);
    director->getScheduler()->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 2u);
    for (int i = 0; i < 12; ++i)
        director->getScheduler()->update(kFrame);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    for (int i = 0; i < 24; ++i) // the last particle lives one second
        director->getScheduler()->update(kFrame);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    scene->onExit();
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Particles, TransparencyFollowsTheTexture) {
    ParticleSystemQuad* system = makeSystem(10, 10);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::alphaPremultiplied());
    Image image;
    image.width = image.height = 2;
    image.pixels.assign(16, 200);
    Texture2D* plain = Texture2D::createWithImage(std::move(image));
    system->setTexture(plain);
    EXPECT_EQ(system->getTexture(), plain);
    EXPECT_EQ(plain->retainCount(), 2u);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
    system->setBlendAdditive(true);
    system->setBlendAdditive(false);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
    const BlendFunc chosen{BlendFunc::kOne, BlendFunc::kOne};
    system->setBlendFunc(chosen);
    system->setTexture(nullptr); // a blend function set on purpose stays
    EXPECT_EQ(system->getBlendFunc(), chosen);
    EXPECT_EQ(plain->retainCount(), 1u);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Particles, BadTotalsAreRefused) {
    test::LogCapture log;
    EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(0), nullptr);
    EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(ParticleSystemQuad::kMaxParticles + 1), nullptr);
    ParticleSystemQuad* system = makeSystem(10, 100);
    system->update(0.05f);
    EXPECT_FALSE(system->setTotalParticles(0));
    EXPECT_EQ(system->getParticleCount(), 5u);
    EXPECT_TRUE(system->setTotalParticles(20));
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(log.count("ParticleSystemQuad::"), 3u);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

} // namespace
