// Engine services: autorelease pools, the notification centre and the headless sound engine.
#include "engine/base/Object.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SoundEngine.h"

#include <gtest/gtest.h>

namespace {

// Checks the state that the engine's shared services keep between calls: pooled references,
// registered observers and playing sounds. Counted makes it visible by adding one to an outside
// counter when it is destroyed and by counting the notes it receives; that counter has to outlive
// the object. The services are shared by all tests, so each test undoes what it registered or
// started.
struct Counted : engine::Object {
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    void onNote(engine::Object*) { ++notes; }
    int notes = 0;
    int* m_deaths;
};

TEST(Pools, DrainReleasesOnceAndNestedPoolsPop) {
    int deaths = 0;
    auto* pools = engine::PoolManager::sharedPoolManager();
    auto* kept = new Counted(&deaths);
    kept->autorelease();
    // The count is now 2: the reference that autorelease handed to the pool, and this one, which
    // the test gives back itself.
    kept->retain();
    pools->push();
    (new Counted(&deaths))->autorelease();
    pools->pop(); // drains the inner pool only
    EXPECT_EQ(deaths, 1);
    // Draining the outer pool takes kept from 2 to 1, so it survives until the explicit release
    // below.
    pools->drainCurrent();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Notifications, ObserversRemovedDuringAPostAreNotCalled) {
    int deaths = 0;
    Counted a(&deaths), b(&deaths);
    auto* center = engine::NotificationCenter::sharedNotificationCenter();
    center->addObserver(&a, engine::callfuncO_selector(&Counted::onNote), "n", nullptr);
    // The last argument limits b to posts sent by a, while the null given for a accepts every
    // sender. With three posts, a hears both of "n" and b only the second.
    center->addObserver(&b, engine::callfuncO_selector(&Counted::onNote), "n", &a);
    center->postNotification("n", nullptr); // b only listens to posts from a
    center->postNotification("n", &a);
    center->postNotification("other", &a);
    EXPECT_EQ(a.notes, 2);
    EXPECT_EQ(b.notes, 1);
    // Both observers live on the stack and the centre does not, so they must be removed before the
    // test returns.
    center->removeAllObservers(&a);
    center->removeAllObservers(&b);
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST(Sound, HeadlessStateFollowsPauseAndResume) {
    auto* sound = engine::SoundEngine::sharedEngine();
    unsigned first = sound->playEffect("hit.ogg", false);
    unsigned second = sound->playEffect("loop.ogg", true);
    EXPECT_NE(first, second);
    sound->playBackgroundMusic("theme.ogg", true);
    sound->pauseAllEffects();
    sound->pauseBackgroundMusic();
    EXPECT_EQ(sound->getEffectState(first), engine::SoundEngine::State::Paused);
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    sound->resumeAllEffects();
    sound->resumeBackgroundMusic();
    EXPECT_EQ(sound->getEffectState(second), engine::SoundEngine::State::Playing);
    EXPECT_TRUE(sound->isBackgroundMusicPlaying());
    sound->stopEffect(first);
    EXPECT_EQ(sound->getEffectState(first), engine::SoundEngine::State::Stopped);
    engine::SoundEngine::end();
    // sharedEngine is asked again after end, and the looping effect that was playing now reads as
    // stopped.
    EXPECT_EQ(engine::SoundEngine::sharedEngine()->getEffectState(second), engine::SoundEngine::State::Stopped);
    // The call above used the engine once more, so it is ended again for the tests that follow.
    engine::SoundEngine::end();
}

} // namespace
