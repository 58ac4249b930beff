// Actions on the director's frame loop under virtual time: positions at given frames, the bad
// durations, composites, pausing, and callbacks that change actions and nodes while they run.
#include "TestSupport.h"

#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/animation/Animation.h"
#include "engine/base/Director.h"
#include "engine/base/Time.h"
#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace engine;

// Each test gets a fresh running scene on the director, with a virtual clock of 1/24 s a frame.
class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from the same virtual time, so its frames depend neither on the speed
        // of the machine nor on the tests that ran before.
        Time::setVirtualNow(1000000000000LL);
        m_scene = Scene::create();
        // The director is shared by the whole test program. Only the first test finds it without a
        // scene; the later ones replace the scene the previous test left running.
        Director* director = Director::sharedDirector();
        if (director->getRunningScene())
            director->replaceScene(m_scene);
        else
            director->runWithScene(m_scene);
        frames(1); // the scene goes on stage
        ASSERT_TRUE(m_scene->isRunning());
    }

    // The clock moves on before the loop runs, so each pass sees 1/24 s more than the last. Run
    // with count 0, it leaves both the time and the actions alone.
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Time::advance(1.0 / 24);
            Director::sharedDirector()->mainLoop();
        }
    }

    // Adds a fresh node to the given parent, or to the scene when there is none. The caller gets a
    // borrowed pointer: the parent keeps the node alive, so a test that detaches one and goes on
    // using it has to retain it first.
    Node* addNode(Node* parent = nullptr) {
        Node* node = Node::create();
        (parent ? parent : m_scene)->addChild(node);
        return node;
    }

    // Not retained here: the pointer relies on the director keeping its running scene alive for
    // the length of the test.
    Scene* m_scene = nullptr;
};

TEST_F(Actions, PositionsAtGivenFramesAreExact) {
    // The first step marks the start; each later frame adds exactly 1/24 s.
    Node* to = addNode();
    Node* by = addNode();
    by->setPosition(100, 100);
    to->runAction(MoveTo::create(1, {240, -48}));
    by->runAction(MoveBy::create(0.5f, {-60, 30}));
    struct Expected {
        int frame;
        float toX, toY, byX, byY;
    };
    // Frame f shows the state at (f - 1) / 24 s. Frame 7 is 0.25 s: a quarter of (240, -48) is
    // (60, -12), and half of (-60, 30) added to (100, 100) is (70, 115). The rows from 13 on show
    // that the shorter move stays at its end, and row 40 the same for the longer one.
    const Expected table[] = {
        {1, 0, 0, 100, 100},     {2, 10, -2, 95, 102.5f}, {7, 60, -12, 70, 115},   {13, 120, -24, 40, 130},
        {19, 180, -36, 40, 130}, {25, 240, -48, 40, 130}, {40, 240, -48, 40, 130},
    };
    int frame = 0;
    for (const Expected& e : table) {
        // The table holds absolute frame numbers, so only the difference to the previous row is
        // run. The rows must therefore stay in ascending order.
        frames(e.frame - frame);
        frame = e.frame;
        EXPECT_FLOAT_EQ(to->getPosition().x, e.toX) << "frame " << frame;
        EXPECT_FLOAT_EQ(to->getPosition().y, e.toY) << "frame " << frame;
        EXPECT_FLOAT_EQ(by->getPosition().x, e.byX) << "frame " << frame;
        EXPECT_FLOAT_EQ(by->getPosition().y, e.byY) << "frame " << frame;
    }
    // A finished action is taken off its node without anyone stopping it.
    EXPECT_EQ(to->numberOfRunningActions(), 0u);
    EXPECT_EQ(by->numberOfRunningActions(), 0u);
}

TEST_F(Actions, SequenceRunsPartsInTurnAndCallbacksAtTheirFrame) {
    Node* node = addNode();
    std::vector<int> calls;
    int frame = 0;
    // The callback captures frame by reference and so notes the frame in which it is called, not
    // the one in which the sequence was built.
    auto record = [&](Node* n) {
        EXPECT_EQ(n, node);
        calls.push_back(frame);
    };
    node->runAction(
        Sequence::create({CallFunc::create(record), MoveBy::create(0.5f, {120, 0}), CallFunc::create(record),
                          MoveBy::create(0.5f, {0, 120}), CallFunc::create(record)}));
    // The outer variable is the loop counter so that record can read it while a frame runs. The
    // following loops carry on from the value left here: this one ends with frame at 8, and the
    // next begins with frame 8.
    for (frame = 1; frame <= 7; ++frame)
        frames(1);
    EXPECT_FLOAT_EQ(node->getPosition().x, 60);
    for (; frame <= 19; ++frame)
        frames(1);
    EXPECT_FLOAT_EQ(node->getPosition().x, 120);
    EXPECT_FLOAT_EQ(node->getPosition().y, 60);
    for (; frame <= 30; ++frame)
        frames(1);
    // The callbacks stand at 0, 0.5 and 1 s of the sequence, which are frames 1, 1 + 12 and 1 +
    // 24. A part that ends and the callback after it share one step; otherwise each boundary would
    // cost a further frame.
    EXPECT_EQ(calls, (std::vector<int>{1, 13, 25}));
    EXPECT_FLOAT_EQ(node->getPosition().y, 120);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(Actions, SpawnRepeatAndRepeatForever) {
    Node* spawned = addNode();
    spawned->runAction(Spawn::create({MoveTo::create(1, {240, 0}), ScaleTo::create(0.5f, 3), RotateTo::create(0, 90)}));
    Node* repeated = addNode();
    int repeats = 0;
    repeated->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.25f, {24, 0}), CallFunc::create([&](Node*) { ++repeats; })}), 3));
    Node* forever = addNode();
    forever->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(0.25f, {24, 0}), MoveBy::create(0.25f, {-24, 0})})));

    frames(4); // 0.125 s after the first step
    // At 0.125 s the move has done an eighth of 240, the scaling a quarter of the way from 1 to 3,
    // and the rotation without duration is already complete. The parts of a spawn keep their own
    // durations.
    EXPECT_FLOAT_EQ(spawned->getPosition().x, 30);
    EXPECT_FLOAT_EQ(spawned->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(spawned->getRotation(), 90);
    EXPECT_FLOAT_EQ(forever->getPosition().x, 12);
    frames(9); // 0.5 s
    EXPECT_FLOAT_EQ(spawned->getScale(), 3);
    // Each round takes 0.25 s, so at 0.5 s two are complete and the third has not moved the node
    // yet: 2 x 24 = 48.
    EXPECT_EQ(repeats, 2);
    EXPECT_FLOAT_EQ(repeated->getPosition().x, 48);
    EXPECT_NEAR(forever->getPosition().x, 0, 1e-4);
    frames(240); // ten seconds: the repeat is done, the forever action keeps its timeline
    EXPECT_EQ(repeats, 3);
    EXPECT_FLOAT_EQ(repeated->getPosition().x, 72);
    EXPECT_EQ(repeated->numberOfRunningActions(), 0u);
    // 10.5 s are 21 full rounds of 0.5 s, which brings the node back to its start. A round that
    // began one frame late would add up to a visible shift by now; the tolerance only covers
    // rounding in the sums of floats.
    EXPECT_NEAR(forever->getPosition().x, 0, 1e-3);
    frames(3);
    EXPECT_NEAR(forever->getPosition().x, 12, 1e-3);
    EXPECT_EQ(forever->numberOfRunningActions(), 1u);
}

TEST_F(Actions, ZeroNegativeAndNaNDurationsCompleteInTheFirstStep) {
    // NaN needs its own case because each ordered comparison with it is false, so a check such as
    // d < 0 alone would let it through.
    const float durations[] = {0, -1, -std::numeric_limits<float>::infinity(), std::nanf("")};
    for (float d : durations) {
        Node* node = addNode();
        int called = 0;
        node->runAction(MoveTo::create(d, {50, 60}));
        node->runAction(Sequence::create({DelayTime::create(d), ScaleTo::create(d, 2), RotateTo::create(d, 45),
                                          FadeOut::create(d), CallFunc::create([&](Node*) { ++called; })}));
        // Three moves by 1 on top of the move to 50 give the expected 53. This also depends on the
        // order: the actions of a node step in the order they were added, and a MoveTo stepping
        // last would put x back to 50.
        node->runAction(Repeat::create(MoveBy::create(d, {1, 0}), 3));
        frames(1);
        EXPECT_FLOAT_EQ(node->getPosition().x, 53) << d;
        EXPECT_FLOAT_EQ(node->getPosition().y, 60) << d;
        EXPECT_FLOAT_EQ(node->getScale(), 2) << d;
        EXPECT_FLOAT_EQ(node->getRotation(), 45) << d;
        EXPECT_EQ(called, 1) << d;
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << d;
        EXPECT_EQ(MoveBy::create(d, {1, 0})->getDuration(), 0) << d;
    }
    // An endless duration is a very long one: the rest of a sequence waits.
    Node* node = addNode();
    bool reached = false;
    float endless = std::numeric_limits<float>::infinity();
    node->runAction(Sequence::create(
        {Repeat::create(DelayTime::create(endless), 3), CallFunc::create([&](Node*) { reached = true; })}));
    frames(3);
    EXPECT_FALSE(reached);
    // Infinity is cut down to the largest duration the actions accept, so getDuration() reports
    // that limit and not infinity.
    EXPECT_EQ(DelayTime::create(endless)->getDuration(), FiniteTimeAction::kMaxDuration);
}

TEST_F(Actions, FadesChangeOpacityWhereThereIsOneAndOtherwiseOnlyTakeTheirTime) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 255), 10, 10);
    m_scene->addChild(layer);
    layer->runAction(Sequence::create({FadeTo::create(1, 55), FadeIn::create(0.5f)}));
    Node* plain = addNode();
    bool ended = false;
    plain->runAction(Sequence::create({FadeOut::create(0.5f), CallFunc::create([&](Node*) { ended = true; })}));
    frames(12);
    // 11/24 s into the fade from 255 to 55: 255 - 200 x 11/24 = 163.3, shown as 163. The plain
    // node's 0.5 s end one frame later, at 12/24 s.
    EXPECT_EQ(layer->getOpacity(), 163);
    EXPECT_FALSE(ended);
    frames(1);
    EXPECT_EQ(layer->getOpacity(), 155);
    EXPECT_TRUE(ended);
    frames(11);
    EXPECT_EQ(layer->getOpacity(), 63);
    // In frame 25 the first fade reaches 55 and the next part starts in the same step, so the
    // value seen after the frame is already the 0 from which FadeIn begins.
    frames(1); // the fade-in starts, from transparent
    EXPECT_EQ(layer->getOpacity(), 0);
    frames(6);
    // Half of 255 is 127.5, which is rounded up and not cut off.
    EXPECT_EQ(layer->getOpacity(), 128);
    frames(6);
    EXPECT_EQ(layer->getOpacity(), 255);
}

TEST_F(Actions, RotateToTurnsTheShortWayAndEndsOnTheAngle) {
    Node* node = addNode();
    node->setRotation(350);
    node->runAction(RotateTo::create(1, 10));
    frames(13);
    // The short way from 350 to 10 is 20 degrees forward. The start is shifted by a full turn to
    // -10 rather than the target to 370, so halfway the angle reads 0 and the end is the 10 that
    // was asked for.
    EXPECT_NEAR(node->getRotation(), 0, 1e-4);
    frames(12);
    EXPECT_FLOAT_EQ(node->getRotation(), 10);
    node->runAction(RotateTo::create(1, -90 + 720));
    frames(13);
    EXPECT_NEAR(node->getRotation(), 680, 1e-3); // from 10 back to -90 (as from 730 to 630)
    frames(12);
    EXPECT_FLOAT_EQ(node->getRotation(), 630);
}

TEST_F(Actions, ActionsOfNodesOffStageWaitAndEndWithTheNode) {
    Node* node = addNode();
    // Removing the node from the scene drops the parent's reference; without this one it would be
    // gone before it is added again.
    node->retain();
    node->runAction(MoveBy::create(1, {240, 0}));
    frames(7);
    EXPECT_FLOAT_EQ(node->getPosition().x, 60);
    // Without cleanup the node keeps its actions, and they only wait while it is off stage.
    node->removeFromParentAndCleanup(false);
    frames(24);
    EXPECT_FLOAT_EQ(node->getPosition().x, 60);
    m_scene->addChild(node);
    // The move started before the pause, so no frame is spent on marking the start again: all six
    // count, 6/24 x 240 = 60 more. The 24 frames off stage are not made up for.
    frames(6);
    EXPECT_FLOAT_EQ(node->getPosition().x, 120);
    // A node made and given actions off stage starts them when it enters.
    Node* later = Node::create();
    later->retain();
    later->runAction(MoveBy::create(1, {24, 0}));
    // A frame passes with the node still off stage. It must not start the move, and the retain
    // above keeps the node alive through the frame's pool drain.
    frames(1);
    node->addChild(later);
    later->release();
    // The first of the three frames marks the start, so two count: 2/24 x 24 = 2.
    frames(3);
    EXPECT_FLOAT_EQ(later->getPosition().x, 2);

    bool stepped = false;
    Action* sequence = Sequence::create({DelayTime::create(1), CallFunc::create([&](Node*) { stepped = true; })});
    // Keeps the action alive beyond its node, so that its state can still be asked for after the
    // node's release.
    sequence->retain();
    node->runAction(sequence);
    node->removeFromParentAndCleanup(false);
    node->release(); // the node dies with its actions
    EXPECT_FALSE(sequence->isRunning());
    // Longer than the delay of 1 s, so a sequence that was still being stepped would have reached
    // its callback.
    frames(30);
    EXPECT_FALSE(stepped);
    sequence->release();
}

TEST_F(Actions, TagsAndRefusals) {
    test::LogCapture log;
    Node* a = addNode();
    Node* b = addNode();
    Action* move = MoveBy::create(1, {24, 0});
    move->setTag(7);
    EXPECT_EQ(a->runAction(move), move);
    EXPECT_EQ(b->runAction(move), nullptr);
    EXPECT_EQ(a->runAction(nullptr), nullptr);
    EXPECT_EQ(log.count("ActionManager::addAction: refused"), 2u);
    EXPECT_EQ(a->getActionByTag(7), move);
    EXPECT_EQ(a->getActionByTag(Action::kInvalidTag), nullptr);
    EXPECT_EQ(b->getActionByTag(7), nullptr);
    b->stopAction(move); // not b's: nothing happens
    a->stopActionByTag(8);
    EXPECT_EQ(a->numberOfRunningActions(), 1u);
    a->stopActionByTag(7);
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
    frames(2);
    EXPECT_FLOAT_EQ(a->getPosition().x, 0);

    Action* deep = DelayTime::create(1);
    for (unsigned i = 0; i < kMaxActionNesting; ++i)
        deep = Sequence::create({static_cast<FiniteTimeAction*>(deep)});
    EXPECT_NE(deep, nullptr);
    EXPECT_EQ(Repeat::create(static_cast<FiniteTimeAction*>(deep), 2), nullptr);
    EXPECT_EQ(log.count("Repeat::create: refused a part nested more than 200 deep"), 1u);

    // A part shared at every level doubles the tree each time: 2^15 instant calls are run in one
    // frame, the next doubling is refused, and so is a repeat or a spawn past the bound.
    int calls = 0;
    FiniteTimeAction* call = CallFunc::create([&](Node*) { ++calls; });
    FiniteTimeAction* shared = call;
    for (int level = 0; level < 15; ++level)
        shared = Sequence::create({shared, shared});
    EXPECT_EQ(shared->getTreeSize(), 65535u);
    EXPECT_EQ(Sequence::create({shared, shared}), nullptr);
    EXPECT_EQ(log.count("Sequence::create: refused parts holding more than 100000 actions together"), 1u);
    FiniteTimeAction* wide = Sequence::create(std::vector<FiniteTimeAction*>(kMaxActionTreeSize - 1, call));
    ASSERT_NE(wide, nullptr); // 99,999 instant parts and the sequence itself
    EXPECT_EQ(Repeat::create(wide, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(wide), nullptr);
    EXPECT_EQ(Spawn::create({wide, DelayTime::create(1)}), nullptr);
    for (const std::string what : {"Repeat::create", "RepeatForever::create", "Spawn::create"})
        EXPECT_EQ(log.count(what + ": refused parts holding more than 100000 actions together"), 1u) << what;
    addNode()->runAction(shared);
    frames(1);
    EXPECT_EQ(calls, 32768);
}

TEST_F(Actions, RepetitionsOfNoLengthSpreadOverFrames) {
    constexpr unsigned kBudget = Repeat::kMaxRepetitionsPerStep;
    struct Count {
        int calls = 0;
        FiniteTimeAction* action() {
            return CallFunc::create([this](Node*) { ++calls; });
        }
    };
    // One Repeat: at most the budget a frame, the rest in the frames after; what follows it waits.
    Count alone, tail;
    Node* node = addNode();
    node->runAction(Sequence::create({Repeat::create(alone.action(), 2 * kBudget + kBudget / 2), tail.action()}));
    // Nested ones share the budget of the action the node runs.
    Count nested, nestedTail;
    Node* deep = addNode();
    deep->runAction(Sequence::create(
        {Repeat::create(Repeat::create(Repeat::create(nested.action(), 50), 50), 50), nestedTail.action()}));
    // A spawn waits for its Repeat, and a repeat for ever starts a new run once it has finished.
    Count spawned, laps, looped;
    Node* together = addNode();
    together->runAction(Spawn::create({Repeat::create(spawned.action(), kBudget + 1), MoveTo::create(0, {5, 5})}));
    Node* forever = addNode();
    forever->runAction(RepeatForever::create(
        Sequence::create({Repeat::create(looped.action(), kBudget + kBudget / 2), laps.action()})));

    frames(1);
    EXPECT_EQ(alone.calls, int(kBudget));
    EXPECT_EQ(tail.calls, 0);
    EXPECT_GT(nested.calls, 0);
    EXPECT_LE(nested.calls, int(kBudget));
    EXPECT_EQ(spawned.calls, int(kBudget));
    EXPECT_EQ(together->getPosition(), Point(5, 5));
    EXPECT_EQ(together->numberOfRunningActions(), 1u);
    EXPECT_EQ(laps.calls, 0);
    frames(1);
    EXPECT_EQ(alone.calls, int(2 * kBudget));
    EXPECT_EQ(spawned.calls, int(kBudget + 1));
    EXPECT_EQ(together->numberOfRunningActions(), 0u);
    EXPECT_EQ(laps.calls, 1);
    frames(1);
    EXPECT_EQ(alone.calls, int(2 * kBudget + kBudget / 2));
    EXPECT_EQ(tail.calls, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    frames(12);
    EXPECT_EQ(nested.calls, 50 * 50 * 50);
    EXPECT_EQ(nestedTail.calls, 1);
    EXPECT_EQ(deep->numberOfRunningActions(), 0u);
    EXPECT_EQ(laps.calls, 7); // a lap every two frames
}

TEST_F(Actions, AnActionRunsInOnePlaceAtATime) {
    test::LogCapture log;
    Node* first = addNode();
    Node* second = addNode();
    FiniteTimeAction* part = MoveBy::create(1, {24, 0});
    part->retain();
    // The part runs on the first node: a composite holding it may be made, but not run elsewhere.
    ASSERT_EQ(first->runAction(part), part);
    FiniteTimeAction* composites[] = {Sequence::create({DelayTime::create(0.5f), part}), Spawn::create({part}),
                                      Repeat::create(part, 2)};
    Action* forever = RepeatForever::create(part);
    for (FiniteTimeAction* composite : composites)
        EXPECT_EQ(second->runAction(composite), nullptr);
    EXPECT_EQ(second->runAction(forever), nullptr);
    EXPECT_EQ(log.count("ActionManager::addAction: refused an action with a part that is already running"), 4u);
    frames(3);
    EXPECT_FLOAT_EQ(first->getPosition().x, 2);
    EXPECT_FLOAT_EQ(second->getPosition().x, 0);

    // Once it has stopped, a composite may run it; while that one runs, even the part's turn not
    // having come, the part is in use.
    first->stopAction(part);
    Sequence* waiting = Sequence::create({DelayTime::create(1), part});
    ASSERT_EQ(second->runAction(waiting), waiting);
    EXPECT_EQ(part->getRunOwner(), waiting);
    EXPECT_EQ(first->runAction(part), nullptr);
    EXPECT_EQ(first->runAction(Sequence::create({part})), nullptr);
    EXPECT_EQ(log.count("ActionManager::addAction: refused an action that is already running"), 1u);
    second->stopAllActions();
    EXPECT_EQ(part->getRunOwner(), nullptr);

    // One run may hold a part twice; its end frees every part.
    Sequence* twice = Sequence::create({part, part});
    ASSERT_EQ(first->runAction(twice), twice);
    frames(50);
    EXPECT_FLOAT_EQ(first->getPosition().x, 50);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    EXPECT_EQ(part->getRunOwner(), nullptr);
    EXPECT_EQ(second->runAction(part), part);
    part->release();
}

TEST_F(Actions, AnimateShowsFramesInTurnAndSpritesFade) {
    test::LogCapture log;
    Image image;
    image.width = 40;
    image.height = 10;
    image.pixels.assign(40 * 10 * 4, 255);
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    Animation* animation = Animation::create(0.125f);
    animation->retain(); // and with it the frames, which the test compares after the actions
    SpriteFrame* parts[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = SpriteFrame::createWithTexture(texture, Rect(i * 10.0f, 0, 10, 10));
        animation->addSpriteFrame(parts[i]);
    }
    // A null frame is refused and adds no time: the duration stays at 4 x 0.125 = 0.5 s.
    animation->addSpriteFrame(nullptr);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.5f);
    Sprite* sprite = Sprite::create();
    m_scene->addChild(sprite);
    bool ended = false;
    sprite->runAction(Sequence::create({Animate::create(animation), CallFunc::create([&](Node*) { ended = true; })}));
    sprite->runAction(FadeOut::create(0.5f));
    Node* plain = addNode();
    plain->runAction(Animate::create(animation)); // not a sprite: it only takes its time

    // Each row runs that many further frames and then names the part that must be on show. A part
    // lasts 0.125 s or 3 frames, so the running totals 4, 7 and 10 are the first frames of parts
    // 1, 2 and 3, while 3 and 12 are the last frames before a change and before the end.
    const struct {
        int frames;
        int shown;
    } table[] = {{1, 0}, {2, 0}, {1, 1}, {3, 2}, {3, 3}, {2, 3}};
    int frame = 0;
    for (const auto& step : table) {
        frames(step.frames);
        frame += step.frames;
        EXPECT_TRUE(sprite->isFrameDisplayed(parts[step.shown])) << "frame " << frame;
    }
    EXPECT_FALSE(ended);
    EXPECT_EQ(sprite->getOpacity(), 21); // 255 x 1/12: 11 of the 12 frames of the fade
    frames(3);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sprite->isFrameDisplayed(parts[3])); // the last frame stays
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);

    animation->release();
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(Animation::create(-1)->getDelayPerUnit(), 0);
    EXPECT_EQ(log.count("Animation::addSpriteFrame: refused a null frame"), 1u);
    EXPECT_EQ(log.count("Animate::create: refused a null animation"), 1u);
}

// ---- Callbacks that change what is running

TEST_F(Actions, CallbackStopsItsOwnActionAndStartsNewOnes) {
    Node* node = addNode();
    Node* other = addNode();
    // Declared ahead of the callback, which captures it by reference: it is still null while the
    // sequence is being built and set by the time the callback runs.
    Action* sequence = nullptr;
    bool tailRan = false;
    int firstFrameOfNew = -1, frame = 0;
    sequence = Sequence::create({MoveBy::create(0.5f, {12, 0}), CallFunc::create([&](Node* n) {
                                     // Stops the action whose step is running at this moment. The
                                     // tail callback takes no time and would follow in this same
                                     // step, so the sequence has to notice the stop before going
                                     // on to its next part.
                                     n->stopAction(sequence);
                                     n->runAction(MoveBy::create(1, {0, 24}));
                                     other->runAction(CallFunc::create([&](Node*) { firstFrameOfNew = frame; }));
                                 }),
                                 CallFunc::create([&](Node*) { tailRan = true; })});
    node->runAction(sequence);
    for (frame = 1; frame <= 13; ++frame)
        frames(1);
    EXPECT_FALSE(tailRan);
    EXPECT_EQ(firstFrameOfNew, -1); // started during the update: its first step is in the next one
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    // The loop above left frame at 14, so this call is frame 14, in which both new actions take
    // their first step. In frame 15 the move has done 1/24 of its 24 points, hence y is 1.
    frames(1);
    ++frame;
    frames(1);
    EXPECT_EQ(firstFrameOfNew, 14);
    EXPECT_FLOAT_EQ(node->getPosition().y, 1);
    EXPECT_FALSE(tailRan);
}

TEST_F(Actions, CallbackRemovesItsOwnNode) {
    // The node's only owner is its parent, so it dies once its step is over.
    for (bool cleanup : {true, false}) {
        Node* node = addNode();
        bool tailRan = false;
        node->runAction(Sequence::create({CallFunc::create([&](Node* n) { n->removeFromParentAndCleanup(cleanup); }),
                                          CallFunc::create([&](Node*) { tailRan = true; })}));
        // A second action on the same node, so the update still has work listed for a node that is
        // removed while its first action runs.
        node->runAction(MoveBy::create(1, {24, 0}));
        frames(3);
        EXPECT_EQ(tailRan, !cleanup); // without cleanup the actions go on until the node dies
        EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    }
    Node* node = addNode();
    // The delay ends in the fourth frame, as 2/24 s is below 0.1 and 3/24 s above it. The move
    // without duration stands right behind the removal, where it would be due in the same step.
    node->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), MoveBy::create(0, {5, 5})}));
    frames(4);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(Actions, CallbackCleansUpTheParentAndOtherNodes) {
    Node* parent = addNode();
    Node* first = addNode(parent);
    Node* second = addNode(parent);
    Node* elsewhere = addNode();
    int secondSteps = 0;
    // This callback runs first in the update, before the actions of second and elsewhere have had
    // their turn, and takes both away from it.
    first->runAction(Sequence::create({CallFunc::create([&](Node*) {
                                           elsewhere->stopAllActions();
                                           parent->removeFromParentAndCleanup(true);
                                       }),
                                       MoveBy::create(1, {1, 1})}));
    second->runAction(RepeatForever::create(static_cast<FiniteTimeAction*>(
        Sequence::create({DelayTime::create(0), CallFunc::create([&](Node*) { ++secondSteps; })}))));
    elsewhere->runAction(MoveBy::create(1, {24, 0}));
    frames(3);
    // Without the removal this count would grow with each frame, since a round of the repeated
    // sequence takes no time. Zero shows that second was not stepped even in the frame of the
    // removal.
    EXPECT_EQ(secondSteps, 0);
    EXPECT_FLOAT_EQ(elsewhere->getPosition().x, 0);
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    EXPECT_EQ(Director::sharedDirector()->getActionManager()->numberOfRunningActionsInTarget(elsewhere), 0u);
}

TEST_F(Actions, CallbackRemovesEverything) {
    Node* a = addNode();
    Node* b = addNode();
    int calls = 0;
    auto all = [&](Node*) {
        ++calls;
        Director::sharedDirector()->getActionManager()->removeAllActions();
        m_scene->removeAllChildrenWithCleanup(true);
    };
    a->runAction(Spawn::create({CallFunc::create(all), CallFunc::create(all)}));
    b->runAction(CallFunc::create(all));
    frames(2);
    // The first call removes the action it runs in as well, so neither the other half of the spawn
    // nor the action of b, both due in the same frame, is called.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

// ---- Script functions

// The same frame loop with a Lua engine installed; the script finds the scene in the global `scene`.
class ScriptActions : public Actions {
protected:
    void SetUp() override {
        // Has to come first: it creates the scene that is handed to Lua below.
        Actions::SetUp();
        m_lua = new LuaEngine;
        ScriptEngineManager::sharedManager()->setScriptEngine(m_lua);
        lua_State* L = m_lua->getLuaState();
        // Pushes one value, which lua_setglobal pops again. The stack stays level, and the tests
        // that expect lua_gettop to be 0 at their end rely on that.
        lua::pushObject(L, m_scene);
        lua_setglobal(L, "scene");
    }
    void TearDown() override { ScriptEngineManager::sharedManager()->removeScriptEngine(); }

    // A script error fails the test with the Lua message. The assertion only leaves this helper,
    // so the calling test still goes on to its next line.
    void run(const char* code) {
        std::string error;
        ASSERT_EQ(m_lua->runString(code, &error), 0) << error;
    }
    // Reads a global as a number and leaves the stack as it was. A global that is unset or not a
    // number reads as 0.
    double number(const char* name) {
        lua_State* L = m_lua->getLuaState();
        lua_getglobal(L, name);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // The references the registry holds.
    int registryReferences() {
        lua_State* L = m_lua->getLuaState();
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX)) {
            // lua_type is used for the key because lua_isnumber would also accept a string that
            // looks like a number.
            count += lua_type(L, -2) == LUA_TNUMBER && lua_isfunction(L, -1);
            // Removes the value and leaves the key, from which lua_next continues. At the end
            // lua_next pops the key itself, so nothing remains on the stack.
            lua_pop(L, 1);
        }
        return count;
    }

    LuaEngine* m_lua = nullptr;
};

TEST_F(ScriptActions, RaisingFunctionIsLoggedOnceAndTheSequenceGoesOn) {
    test::LogCapture log;
    run("hits = 0\n"
        "local node = Node:create()\n"
        "scene:addChild(node)\n"
        "node:runAction(Sequence:create(CallFunc:create(function() error('boom') end),\n"
        "    CallFunc:create(function(n) hits = hits + (n == node and 1 or 100) end)))");
    frames(3);
    // The script adds 1 when the function gets its own node and 100 otherwise, so 1 means one call
    // with the right argument, made although the function before it raised an error.
    EXPECT_EQ(number("hits"), 1);
    auto lines = log.all();
    // Three frames and a single line: the function that failed is not called again in later
    // frames.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[LUA ERROR] ", 0), 0u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST_F(ScriptActions, ActionsStartedInsideCoroutines) {
    // The coroutines are referenced nowhere else and collected before the functions run.
    run("calls = 0\n"
        "local function start()\n"
        "    local node = Node:create()\n"
        "    scene:addChild(node)\n"
        "    node:runAction(Sequence:create(DelayTime:create(0.1),\n"
        "        CallFunc:create(function(n) calls = calls + (n == node and 1 or 100) end)))\n"
        "    coroutine.yield()\n"
        "end\n"
        "coroutine.resume(coroutine.create(start))\n"
        "coroutine.wrap(start)()\n"
        "collectgarbage('collect')");
    // The delay of 0.1 s is over in the fourth frame. By then both coroutines are gone, so the
    // functions have to be called on a Lua state that outlives the one they were registered from.
    frames(5);
    EXPECT_EQ(number("calls"), 2);
    EXPECT_EQ(lua_gettop(m_lua->getLuaState()), 0);
}

TEST_F(ScriptActions, FunctionReferencesAreGivenBackWithTheirActions) {
    int before = registryReferences();
    run("for i = 1, 50 do CallFunc:create(function() end) end\n"
        "kept = CallFunc:create(function() end)\n"
        "kept:retain()");
    // 50 actions that nobody keeps and the kept one hold a function each. They are all alive until
    // the end of a frame, even those the script has already lost sight of.
    EXPECT_EQ(registryReferences(), before + 51);
    frames(1); // the pool lets the unkept ones go
    EXPECT_EQ(registryReferences(), before + 1);
    run("kept:release()");
    EXPECT_EQ(registryReferences(), before);

    // An action whose only owner stops it inside a coroutine dies there.
    run("holder = Node:create()\n"
        "scene:addChild(holder)\n"
        "holder:runAction(Sequence:create(DelayTime:create(10), CallFunc:create(function() end)))\n"
        "holder:runAction(RepeatForever:create(CallFunc:create(function() end)))");
    frames(1); // the pool lets go: the node's actions hold the only references
    // One function in the sequence and one in the endless repeat. The delay of 10 s makes sure the
    // sequence cannot finish and give its reference back by itself.
    EXPECT_EQ(registryReferences(), before + 2);
    // The stop destroys both actions while the coroutine is the running Lua thread, and the
    // coroutine is then left suspended and collected. The references must be back in the
    // registry's count all the same, with nothing left on the main stack.
    run("coroutine.wrap(function() holder:stopAllActions() coroutine.yield() end)()\n"
        "collectgarbage('collect')");
    EXPECT_EQ(registryReferences(), before);
    EXPECT_EQ(lua_gettop(m_lua->getLuaState()), 0);
}

} // namespace
