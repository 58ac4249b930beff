// The application's life in one run: start-up, the per-frame order, background and foreground,
// a recreated GL surface, a replaced root scene, and shutdown.
#include "TestSupport.h"
#include "app/AppRuntime.h"
#include "luahost/GLuaExt.h"
#include "script/DirectorExt.h"

#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Time.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

namespace {

// Reads a Lua global and pops it again, leaving the stack as it was. A global that is absent or no
// number reads as 0, so a 0 proves something only once the script is known to have run.
double number(const char* name) {
    lua_State* L = VELD::GLuaExt::getLuaState();
    lua_getglobal(L, name);
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// The entry count builds on its old value while the other counters restart at 0, so a second run
// of the script in the same Lua state would show as entries = 2.
const char* kApp = R"(
entries = (entries or 0) + 1
ticks, active, inactive = 0, 0, 0
DirectorExt:registerTickHandle(function() ticks = ticks + 1 end, 0)
DirectorExt:registerOnActive(function() active = active + 1 end)
DirectorExt:registerUnActive(function() inactive = inactive + 1 end)
)";

TEST(App, LifeCycleFromSurfaceToShutdown) {
    test::TempDir game, writable;
    game.write("script/app.lua", kApp);
    engine::FileUtils::sharedFileUtils()->setResourceRoot(game.path());
    engine::FileUtils::sharedFileUtils()->setWritablePath(writable.path());
    // Time moves only when the test advances it, so the run needs no real waiting.
    engine::Time::enableVirtual();
    VELD::setStartupPauseSeconds(0);

    VELD::onSurfaceCreated(960, 640);
    engine::Director* director = engine::Director::sharedDirector();
    ASSERT_NE(engine::Application::sharedApplication(), nullptr);
    // The 960 x 640 surface maps to a 480 x 320 window: 960 / 480 = 640 / 320 = 2.
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2);
    EXPECT_NEAR(director->getAnimationInterval(), 1.0 / 24, 1e-12);
    EXPECT_EQ(director->getWinSize(), engine::Size(480, 320));
    ASSERT_NE(VELD::GLuaExt::getLuaState(), nullptr);

    auto frame = [] {
        engine::Time::advance(1.0 / 24);
        VELD::onFrame();
    };
    frame(); // the root scene enters: app.lua runs, tick passes start with the next frame
    EXPECT_EQ(number("entries"), 1);
    EXPECT_EQ(number("ticks"), 0);
    EXPECT_EQ(VELD::DirectorExt::getMainScene(), director->getRunningScene());
    frame();
    frame();
    EXPECT_EQ(number("ticks"), 2);

    VELD::onEnterBackground();
    frame();
    frame();
    EXPECT_EQ(number("ticks"), 2); // nothing runs in the background
    VELD::onEnterForeground();
    frame();
    EXPECT_EQ(number("inactive"), 1);
    EXPECT_EQ(number("active"), 1);
    // The two background frames added nothing, and the one after them makes 2 + 1 = 3.
    EXPECT_EQ(number("ticks"), 3);

    engine::Application* application = engine::Application::sharedApplication();
    // The second call must keep the application and its Lua state: the script is not run again and
    // the ticks go on from 3 to 4.
    VELD::onSurfaceCreated(960, 640); // a recreated GL context
    frame();
    EXPECT_EQ(engine::Application::sharedApplication(), application);
    EXPECT_EQ(number("entries"), 1);
    EXPECT_EQ(number("ticks"), 4);

    director->replaceScene(engine::Scene::create()); // the root scene leaves: its pump stops
    frame();
    // The count is taken after the frame that swaps the scenes, so a tick within that frame would
    // not matter; only later frames must add none.
    double ticksAfterReplace = number("ticks");
    frame();
    frame();
    EXPECT_EQ(number("ticks"), ticksAfterReplace);

    VELD::destroyApplication();
    EXPECT_EQ(engine::Application::sharedApplication(), nullptr);
    EXPECT_EQ(VELD::GLuaExt::getLuaState(), nullptr);
    EXPECT_TRUE(VELD::DirectorExt::handles().empty());
}

} // namespace
