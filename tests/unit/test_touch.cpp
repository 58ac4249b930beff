// The touch dispatcher and the menu: priorities, claiming, swallowing, and the GL view's mapping.
#include "engine/base/Director.h"
#include "engine/scene/Menu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Touch;
using engine::TouchPhase;

struct Recorder : engine::TouchDelegate {
    // claims is the answer touchBegan gives, and the journal is shared between recorders so that
    // their calls land in one string in the order they were made.
    Recorder(std::string n, bool claim, std::string* log) : name(std::move(n)), claims(claim), journal(log) {}
    bool touchBegan(Touch*, engine::Event*) override {
        *journal += name + ".began ";
        return claims;
    }
    void touchMoved(Touch*, engine::Event*) override { *journal += name + ".moved "; }
    void touchEnded(Touch*, engine::Event*) override {
        *journal += name + ".ended ";
        if (onEnded)
            onEnded();
    }
    void touchesBegan(const std::vector<Touch*>& t, engine::Event*) override {
        *journal += name + ".set" + std::to_string(t.size()) + " ";
    }
    std::string name;
    bool claims;
    std::string* journal;
    std::function<void()> onEnded;
};

// Lower numbers go first, whatever the order of adding: -5, 0, 10, and then the standard delegate,
// after the targeted ones although its priority is 0 too. passive is asked but does not claim, so
// it gets no move.
TEST(TouchDispatcher, PriorityClaimAndSwallow) {
    engine::TouchDispatcher dispatcher;
    std::string journal;
    Recorder low("low", true, &journal), high("high", true, &journal), passive("passive", false, &journal),
        standard("std", false, &journal);
    dispatcher.addTargetedDelegate(&low, 10, false);
    dispatcher.addTargetedDelegate(&high, -5, false);
    dispatcher.addTargetedDelegate(&passive, 0, false);
    dispatcher.addStandardDelegate(&standard, 0);
    Touch touch(1, {0, 0});
    std::vector<Touch*> touches{&touch};
    engine::Event event;
    dispatcher.touches(TouchPhase::Began, touches, &event);
    EXPECT_EQ(journal, "high.began passive.began low.began std.set1 ");
    journal.clear();
    dispatcher.touches(TouchPhase::Moved, touches, &event); // only the claimers hear moves
    EXPECT_EQ(journal, "high.moved low.moved ");

    journal.clear();
    engine::TouchDispatcher swallowing;
    Recorder menu("menu", true, &journal), layer("layer", true, &journal);
    swallowing.addTargetedDelegate(&layer, 0, false);
    // Added last but served first by its -128. Its claim swallows the touch, so neither layer nor
    // the standard delegate hears of it, where the claims above let it pass on.
    swallowing.addTargetedDelegate(&menu, -128, true);
    swallowing.addStandardDelegate(&standard, 0);
    swallowing.touches(TouchPhase::Began, touches, &event);
    EXPECT_EQ(journal, "menu.began ");
}

TEST(TouchDispatcher, DelegateRemovedDuringDispatchIsNotCalledAgain) {
    engine::TouchDispatcher dispatcher;
    std::string journal;
    Recorder first("first", true, &journal), second("second", true, &journal);
    // The removal happens inside the dispatch, after second has already claimed the touch, so
    // having claimed it must not be enough to get the ended call.
    first.onEnded = [&] { dispatcher.removeDelegate(&second); };
    dispatcher.addTargetedDelegate(&first, 0, false);
    dispatcher.addTargetedDelegate(&second, 1, false);
    Touch touch(1, {0, 0});
    std::vector<Touch*> touches{&touch};
    dispatcher.touches(TouchPhase::Began, touches, nullptr);
    journal.clear();
    dispatcher.touches(TouchPhase::Ended, touches, nullptr);
    EXPECT_EQ(journal, "first.ended ");
}

TEST(GLView, DesignResolutionIsShownWholeAndCentred) {
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    view->setDesignResolutionSize(480, 320);
    view->setFrameSize(960, 640);
    EXPECT_FLOAT_EQ(view->getScale(), 2);
    // The scale is the smaller of 1000 / 480 (about 2.08) and 640 / 320 (2), so the picture is 960
    // wide and the 40 pixels left over split into 20 on each side.
    view->setFrameSize(1000, 640); // wider: letterboxed left and right
    EXPECT_FLOAT_EQ(view->getScale(), 2);
    EXPECT_FLOAT_EQ(view->getViewport().origin.x, 20);
    engine::Point p = view->framePixelsToDesign(view->designToFramePixels({123, 45}));
    EXPECT_NEAR(p.x, 123, 1e-4);
    EXPECT_NEAR(p.y, 45, 1e-4);
}

TEST(Menu, TapActivatesTheItemUnderATouchThatEndsOnIt) {
    engine::Director* director = engine::Director::sharedDirector();
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    view->setDesignResolutionSize(480, 320);
    view->setFrameSize(480, 320);
    director->setOpenGLView(view);

    engine::Menu* menu = engine::Menu::create();
    engine::MenuItem* item = engine::MenuItem::create();
    item->setContentSize({100, 40});
    item->setPosition(240, 160);
    int taps = 0;
    item->setCallback([&](engine::MenuItem*) { ++taps; });
    menu->addChild(item);
    menu->onEnter(); // registers with the director's dispatcher

    auto touch = [&](TouchPhase phase, float glX, float glY) {
        int id = 7;
        // The item is placed with y upwards, so 320, the height set above, turns y = 160 from the
        // bottom into 160 from the top, and 165 into 155.
        float x = glX, y = 320 - glY; // the view takes screen coordinates, origin top-left
        view->handleTouches(phase, 1, &id, &x, &y);
    };
    touch(TouchPhase::Began, 240, 160);
    EXPECT_TRUE(item->isSelected());
    touch(TouchPhase::Ended, 245, 165);
    EXPECT_EQ(taps, 1);
    touch(TouchPhase::Began, 240, 160);
    // The touch began on the item and was claimed, yet ending at (400, 300), well outside the 100
    // x 40 item, must not raise taps.
    touch(TouchPhase::Moved, 400, 300); // slides off
    touch(TouchPhase::Ended, 400, 300);
    EXPECT_EQ(taps, 1);
    touch(TouchPhase::Began, 10, 10); // misses every item: not claimed
    touch(TouchPhase::Ended, 10, 10);
    EXPECT_EQ(taps, 1);
    // Undoes onEnter, so that the director's dispatcher no longer holds the menu when the pool is
    // drained.
    menu->onExit();
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

} // namespace
