// GParticle's presets and set-up, and GAnimateSprite's frames, plays and the sheet it leaves.
#include "GCommon/GAnimate.h"
#include "GCommon/WidgetScript.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "images/Fixtures.h"

#include "engine/files/FileUtils.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Color4F;
using engine::EmitterSettings;
using engine::Point;
using VELD::GAnimateSprite;
using VELD::GParticle;

// Channels are compared exactly, with no tolerance, so a preset passes only when it stores the
// very float that the table's literal gives.
bool sameColor(const Color4F& a, const Color4F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::vector<engine::SpriteFrame*> framesOf(const engine::Animation* animation) {
    std::vector<engine::SpriteFrame*> frames;
    for (const engine::Ref<engine::SpriteFrame>& frame : animation->getFrames())
        frames.push_back(frame.get());
    return frames;
}

TEST(ParticlePresets, TheFourPresets) {
    // Each row holds the values one type number must leave behind. The rows for 0 and 7 are
    // identical, because both numbers get the fallback preset.
    const struct {
        unsigned type;
        Point gravity, posVar;
        float speed, speedVar, radial, tangential, angle, angleVar, startSize, startSizeVar, endSize;
        Color4F start, startVar;
    } presets[] = {
        {1, {3, -100}, {20, 20}, 15, 5, 0, 0, 90, 360, 30, 5, 5, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}},
        {2, {0, 0}, {0, 0}, 60, 10, -80, 80, 90, 360, 37, 10, -1, {0.12f, 0.25f, 0.26f, 1}, {0, 0.2f, 0.2f, 0}},
        {3, {0, 0}, {0, 0}, 25, 10, 0, 0, 90, 5, 30, 1, 5, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}},
        {0, {0, 0}, {0, 0}, 80, 10, -60, 15, 90, 360, 20, 5, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {7, {0, 0}, {0, 0}, 80, 10, -60, 15, 90, 360, 20, 5, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& p : presets) {
        SCOPED_TRACE(p.type);
        EmitterSettings s;
        // A marker set before the preset is applied, so that the check below can tell a kept life
        // from an overwritten one.
        s.life = 7;
        // The same gravity (3, -100) is passed for every row, but only type 1 stores it; the other
        // rows expect (0, 0).
        VELD::applyParticlePreset(s, p.type, 3, -100);
        EXPECT_EQ(s.mode, engine::EmitterMode::Gravity);
        EXPECT_EQ(s.gravity, p.gravity);
        EXPECT_EQ(s.posVar, p.posVar);
        EXPECT_EQ(s.speed, p.speed);
        EXPECT_EQ(s.speedVar, p.speedVar);
        EXPECT_EQ(s.radialAccel, p.radial);
        EXPECT_EQ(s.radialAccelVar, 0);
        EXPECT_EQ(s.tangentialAccel, p.tangential);
        EXPECT_EQ(s.tangentialAccelVar, 0);
        EXPECT_EQ(s.angle, p.angle);
        EXPECT_EQ(s.angleVar, p.angleVar);
        EXPECT_EQ(s.lifeVar, 1);
        EXPECT_EQ(s.life, 7); // a preset keeps the life
        EXPECT_EQ(s.startSize, p.startSize);
        EXPECT_EQ(s.startSizeVar, p.startSizeVar);
        EXPECT_EQ(s.endSize, p.endSize);
        EXPECT_TRUE(sameColor(s.startColor, p.start));
        EXPECT_TRUE(sameColor(s.startColorVar, p.startVar));
        EXPECT_TRUE(sameColor(s.endColor, {0, 0, 0, 1}));
        EXPECT_TRUE(sameColor(s.endColorVar, {0, 0, 0, 0}));
    }
}

TEST(GParticle, EmitsTotalOverLifeWithAdditiveBlendingAndLeavesWhenDone) {
    test::Stage stage;
    engine::FileUtils::sharedFileUtils()->setResourceRoot(test::fixtureDir());
    // The rate comes from the total and the life, 100 / 2 = 50 particles per second. The duration
    // of 0.5 s plays no part in it.
    GParticle* emitter = GParticle::create(1, 100, 0.5f, 2, 0, -100, "rgba.png");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->settings().emissionRate, 50);
    EXPECT_EQ(emitter->settings().duration, 0.5f);
    EXPECT_EQ(emitter->settings().life, 2);
    EXPECT_TRUE(emitter->isBlendAdditive());
    ASSERT_NE(emitter->getTexture(), nullptr);
    EXPECT_TRUE(emitter->isAutoRemoveOnFinish());
    engine::Retained keep(emitter); // it leaves the scene by itself
    stage.scene()->addChild(emitter);
    stage.frames(24);
    // Gravity (0, -100) pulls the particles down.
    float sumY = 0;
    // The average is tested and not each particle: the preset spreads the starting positions by 20
    // and the angle by 360 degrees, so single particles may still be above the emitter.
    for (unsigned i = 0; i < emitter->getParticleCount(); ++i)
        sumY += emitter->getParticles()[i].position.y;
    // This has to be fatal, since the next line divides by the count.
    ASSERT_GT(emitter->getParticleCount(), 0u);
    EXPECT_LT(sumY / float(emitter->getParticleCount()), -10);
    // The preset's life variance is 1, so a particle born at 0.5 s lives until 0.5 + 2 + 1 = 3.5 s
    // at the latest. With the 24 frames already run, these 96 reach 5 s at 24 frames a second.
    stage.frames(24 * 4); // emission stopped at 0.5 s, the last particle dies by 3.5 s
    EXPECT_EQ(emitter->getParent(), nullptr);
}

TEST(GParticle, BadArguments) {
    test::LogCapture log;
    // A total of 0 and a total of 70000 are both refused with null, while the missing texture
    // below still gives an emitter.
    EXPECT_EQ(GParticle::create(1, 0, -1, 1, 0, 0, "rgba.png"), nullptr);
    EXPECT_EQ(GParticle::create(1, 70000, -1, 1, 0, 0, "rgba.png"), nullptr);
    GParticle* untextured = GParticle::create(9, 10, -1, 0, 0, 0, "no-such-texture.png");
    ASSERT_NE(untextured, nullptr); // a texture that fails leaves the emitter without one
    EXPECT_EQ(untextured->getTexture(), nullptr);
    EXPECT_EQ(untextured->settings().speed, 80); // the fallback preset
    for (int i = 0; i < 3; ++i)
        untextured->update(1.0f / 24); // a life of 0: the rate is infinite, the cap still holds
    EXPECT_LE(untextured->getParticleCount(), 10u);
}

// Records the play handler's calls.
struct PlayRecorder {
    // The play handler captures nothing and finds its recorder through current(), so one recorder
    // receives calls at a time and a second one would take them over.
    PlayRecorder() {
        current() = this;
        VELD::WidgetEvents events{};
        events.animationPlayed = [](int handler, engine::Node* sprite) {
            // The call is stored before onCall runs, because onCall may release the sprite. After
            // that the stored pointer is good for comparison only.
            current()->calls.emplace_back(handler, sprite);
            if (current()->onCall)
                current()->onCall(sprite);
        };
        VELD::setWidgetEvents(events);
    }
    ~PlayRecorder() { current() = nullptr; }
    static PlayRecorder*& current() {
        static PlayRecorder* recorder = nullptr;
        return recorder;
    }
    std::vector<std::pair<int, engine::Node*>> calls;
    // Optional extra step for a test to run inside the handler; while it is empty, calls are just
    // recorded.
    std::function<void(engine::Node*)> onCall;
};

class GAnimateSpriteTest : public testing::Test {
protected:
    void SetUp() override { engine::FileUtils::sharedFileUtils()->setResourceRoot(test::fixtureDir()); }
    // The sprites a test made die first, and take their sheets' frames with them.
    void TearDown() override {
        engine::PoolManager::sharedPoolManager()->drainCurrent();
        engine::SpriteFrameCache::purgeSharedSpriteFrameCache();
    }
    // The cache is asked for on each call and no pointer is kept, as TearDown purges the shared
    // instance after every test.
    static engine::SpriteFrameCache* cache() { return engine::SpriteFrameCache::sharedSpriteFrameCache(); }
};

TEST_F(GAnimateSpriteTest, FramesInByteOrderOfTheirNames) {
    for (float delay : {0.0f, 0.1f}) {
        GAnimateSprite* sprite = GAnimateSprite::create("run.plist", delay, true);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr); // nothing shows before a play
        EXPECT_EQ(sprite->getAnchorPoint(), Point(0.5f, 0.5f)) << "centred like any sprite";
        EXPECT_EQ(sprite->getPlistName(), "run.plist");
        engine::Animation* animation = sprite->getAnimate()->getAnimation();
        EXPECT_EQ(animation->getDelayPerUnit(), delay == 0 ? 0.04f : 0.1f);
        EXPECT_EQ(framesOf(animation), (std::vector<engine::SpriteFrame*>{cache()->spriteFrameByName("run1.png"),
                                                                          cache()->spriteFrameByName("run10.png"),
                                                                          cache()->spriteFrameByName("run2.png")}));
    }
    EXPECT_EQ(GAnimateSprite::create("", 0, true), nullptr);
    EXPECT_EQ(GAnimateSprite::create(nullptr, 0, true), nullptr);
}

TEST_F(GAnimateSpriteTest, PlayOnceCallsTheHandlerThenLeaves) {
    test::Stage stage;
    PlayRecorder recorder;
    GAnimateSprite* sprite = GAnimateSprite::create("run.plist", 0.1f, true);
    engine::Retained keep(sprite); // it leaves the scene by itself
    stage.scene()->addChild(sprite);
    sprite->play(3, 42);
    stage.frames(2);
    EXPECT_TRUE(sprite->isFrameDisplayed(cache()->spriteFrameByName("run1.png")));
    sprite->playOnce(43); // a new play replaces the running one (and its handler)
    // Three frames of 0.1 s last 0.3 s, a little over seven steps of 1/24 s. The handler must
    // still be silent after eight steps and be called on the ninth.
    stage.frames(8);
    EXPECT_TRUE(recorder.calls.empty());
    stage.frames(1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], std::make_pair(43, static_cast<engine::Node*>(sprite)));
    EXPECT_EQ(stage.scene()->getChildrenCount(), 0u);
    // The last frame in byte order stays displayed after the play has ended.
    EXPECT_TRUE(sprite->isFrameDisplayed(cache()->spriteFrameByName("run2.png")));
    // The animation is given up after a single play, and so the two plays requested next start no
    // action.
    EXPECT_EQ(sprite->getAnimate(), nullptr);
    sprite->playForever(); // played once: no more
    sprite->playOnce(44);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

TEST_F(GAnimateSpriteTest, AHandlerMayReleaseTheSprite) {
    test::Stage stage;
    PlayRecorder recorder;
    GAnimateSprite* sprite = GAnimateSprite::create("run.plist", 0.05f, true);
    // This reference belongs to the test and is given up by the handler below, not at the end of
    // the test.
    sprite->retain();
    stage.scene()->addChild(sprite);
    // The handler takes away both the scene's reference and the test's, so the sprite can be
    // destroyed while its own play is still calling out. The play must not touch the sprite once
    // the handler returns, and neither may the test, which afterwards reads only the recorder and
    // the scene.
    recorder.onCall = [](engine::Node* node) {
        node->removeFromParentAndCleanup(true);
        node->release();
    };
    sprite->playOnce(1);
    // Three frames of 0.05 s take 0.15 s, under four steps of 1/24 s, so six steps are enough for
    // the play to end.
    stage.frames(6);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(stage.scene()->getChildrenCount(), 0u);
}

TEST_F(GAnimateSpriteTest, ForeverAndTheSheetItLeaves) {
    test::Stage stage;
    {
        // The last argument decides whether the sheet's frames leave the cache together with the
        // sprite; false keeps them there.
        GAnimateSprite* kept = GAnimateSprite::create("run.plist", 0.1f, false);
        stage.scene()->addChild(kept);
        kept->playForever();
        // Two seconds cover more than six rounds of 0.3 s, which shows that the end of a round
        // does not take the sprite off the scene.
        stage.frames(24 * 2);
        EXPECT_EQ(kept->getParent(), stage.scene());
        kept->removeFromParentAndCleanup(true);
    }
    // Removal drops the scene's reference, and one more frame lets the sprite be destroyed before
    // the cache is examined.
    stage.frames(1);
    EXPECT_NE(cache()->spriteFrameByName("run1.png"), nullptr); // release frames false
    // This sprite is never added to a scene or retained, so it is gone after the next frame and
    // takes the frames with it.
    GAnimateSprite::create("run.plist", 0.1f, true);
    stage.frames(1);
    EXPECT_EQ(cache()->spriteFrameByName("run1.png"), nullptr);
}

TEST_F(GAnimateSpriteTest, MissingFramesAreReportedAndSkipped) {
    test::LogCapture log;
    testing::internal::CaptureStdout();
    GAnimateSprite* sprite = GAnimateSprite::create("format2.plist", 0.1f, true); // two frames it cannot use
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(framesOf(sprite->getAnimate()->getAnimation()),
              std::vector<engine::SpriteFrame*>{cache()->spriteFrameByName("f2.png")});
    EXPECT_EQ(out, "[error]========================>------------\n"
                   "\nplist = format2.plist,key = broken.png,(nil)\n"
                   "========================>------------\n"
                   "[error]========================>------------\n"
                   "\nplist = format2.plist,key = outside.png,(nil)\n"
                   "========================>------------\n");
    EXPECT_EQ(log.count("message box: [Assert error] jni/../../Classes/GCommon/GAnimate function:createAnimate "
                        "line:128"),
              2u);
    // A sheet whose texture cannot load has every frame missing: an empty animation plays at once.
    testing::internal::CaptureStdout();
    GAnimateSprite* empty = GAnimateSprite::create("missing_texture.plist", 0.1f, true);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getAnimate()->getAnimation()->getFrames().empty());
    // A sheet that cannot be read gives an empty animation too.
    GAnimateSprite* unread = GAnimateSprite::create("nothere.plist", 0.1f, true);
    ASSERT_NE(unread, nullptr);
    EXPECT_TRUE(unread->getAnimate()->getAnimation()->getFrames().empty());
}

} // namespace
