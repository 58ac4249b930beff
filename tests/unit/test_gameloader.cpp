// Script loading: the writable copy's precedence and the loader thread's delivery, one result
// per frame in request order.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "luahost/GLuaExt.h"
#include "script/GameLoader.h"
#include "script/Wren_luax.h"

#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using VELD::GameLoader;

// Checks which copy of a script GameLoader runs, how load errors are reported, and how
// asynchronous loads pass from a request through a reading thread to a scheduler callback. Scripts
// and handlers record what happened in Lua globals, which the tests read back with eval, while the
// log shows which files were read. The loader is shared between tests, so each asynchronous test
// leaves its queue empty.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::sharedFileUtils()->setResourceRoot(assets.path());
        engine::FileUtils::sharedFileUtils()->setWritablePath(writable.path());
        lua.emplace();
        L = lua->L;
    }
    // Handlers are references into this Lua state's registry and mean nothing after the reset, so
    // no request may still be pending here.
    void TearDown() override { lua.reset(); }
    // One frame of the scheduler, after waiting (bounded) until the loader thread has caught up.
    void frame(int& frameNumber) {
        ++frameNumber;
        // Set before the update, so a handler called during it sees the number of the frame that
        // delivers its result.
        VELD::GLuaExt::executeLuaString(("frame = " + std::to_string(frameNumber)).c_str());
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
    }

    test::TempDir assets;
    test::TempDir writable;
    test::LogCapture log;
    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
};

TEST_F(LoaderTest, WritableCopyOverridesThePackagedFile) {
    assets.write("script/who.lua", "who = 'packaged'");
    GameLoader::executeFile("script/who.lua", false);
    EXPECT_EQ(lua->eval("who"), "packaged");
    writable.write("script/who.lua", "who = 'writable'");
    EXPECT_EQ(GameLoader::executeFile("script/who.lua", true), 1); // the flag does not change what runs
    EXPECT_EQ(lua->eval("who"), "writable");
    // Both lines appear for each of the two calls, even the first, when no writable copy existed
    // yet.
    EXPECT_EQ(log.count("GameLoader::executeFile. 1script/who.lua"), 2u);
    EXPECT_EQ(log.count("GameLoader::executeFile. 2" + writable.path() + "script/who.lua"), 2u);
    // A missing file also returns 1, so the return value does not tell whether a script ran.
    EXPECT_EQ(GameLoader::executeFile("script/missing.lua", false), 1);
}

TEST_F(LoaderTest, LuaxLoadFileReportsErrors) {
    assets.write("good.lua", "good = true");
    assets.write("bad.lua", "good = ");
    EXPECT_TRUE(VELD::Wren_luax::sharedInst()->Wren_luax_load_file("good.lua"));
    EXPECT_FALSE(VELD::Wren_luax::sharedInst()->Wren_luax_load_file("bad.lua"));
    // Counted before the missing and null names are tried, so the one error belongs to bad.lua.
    EXPECT_EQ(log.count("[LUA ERROR] "), 1u);
    EXPECT_FALSE(VELD::Wren_luax::sharedInst()->Wren_luax_load_file("none.lua"));
    EXPECT_FALSE(VELD::Wren_luax::sharedInst()->Wren_luax_load_file(nullptr));
    EXPECT_FALSE(VELD::Wren_luax::sharedInst()->Wren_luax_load_http("http://example.invalid/", nullptr));
}

TEST_F(LoaderTest, AsyncLoadsDeliverOnePerFrameInRequestOrder) {
    for (const char* name : {"a", "b", "c"})
        assets.write(std::string("script/") + name + ".lua", std::string("ran[#ran + 1] = '") + name + "'");
    // Each entry reads name@frame/scripts run so far: script/b.lua@2/2 means frame 2, with b
    // itself already run before its handler was called.
    VELD::GLuaExt::executeLuaString(
        "ran = {} heard = {} function onLoaded(name) heard[#heard + 1] = name .. '@' .. frame .. '/' .. #ran end");
    lua_getglobal(L, "onLoaded");
    // luaL_ref pops the function and returns an integer key. All four requests use the same key,
    // so a delivery must not release it.
    int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    GameLoader* loader = GameLoader::sharedGameLoader();
    for (const char* name : {"script/a.lua", "script/b.lua", "script/c.lua", "script/missing.lua"})
        ASSERT_TRUE(loader->executeFile_Async(name, handler, false));
    EXPECT_FALSE(loader->executeFile_Async(nullptr, handler, false));
    // The refused null name adds nothing. Requests stay pending until a frame delivers them,
    // however far the thread has read.
    EXPECT_EQ(loader->getPendingCount(), 4);

    // Let the loader read all four first, so each frame has a result waiting.
    for (int i = 0; i < 500 && log.count("async read file: ") < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The missing file is logged as well, hence four. The wait above gives up after about 5 s.
    ASSERT_EQ(log.count("async read file: "), 4u);
    int frameNumber = 0;
    // Two frames more than there are results, so a repeated delivery would show up in heard.
    for (int i = 0; i < 6; ++i)
        frame(frameNumber);
    // The missing script still gets its handler call, in frame 4, but the run count stays at 3.
    EXPECT_EQ(lua->eval("table.concat(heard, ' ')"),
              "script/a.lua@1/1 script/b.lua@2/2 script/c.lua@3/3 script/missing.lua@4/3");
    EXPECT_EQ(loader->getPendingCount(), 0);
    // The callback must unschedule itself once the queue is empty.
    EXPECT_FALSE(engine::Director::sharedDirector()->getScheduler()->isScheduled(
        engine::schedule_selector(&GameLoader::executeFile_Async_callback), loader));
}

TEST_F(LoaderTest, AsyncLoadPrefersTheWritableCopy) {
    assets.write("script/w.lua", "where = 'packaged'");
    writable.write("script/w.lua", "where = 'writable'");
    GameLoader* loader = GameLoader::sharedGameLoader();
    // No Lua function is registered for this request, and the script still has to run.
    ASSERT_TRUE(loader->executeFile_Async("script/w.lua", 0, false));
    int frameNumber = 0;
    // Pending falls only on delivery, so each pass must run a frame as well as sleep.
    for (int i = 0; i < 500 && loader->getPendingCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame(frameNumber);
    }
    EXPECT_EQ(lua->eval("where"), "writable");
    EXPECT_EQ(log.count("async read file: " + writable.path() + "script/w.lua => suc"), 1u);
}

TEST_F(LoaderTest, StoppingDropsTheQueueAndTheNextLoadStartsAgain) {
    assets.write("script/n.lua", "loads = loads + 1");
    VELD::GLuaExt::executeLuaString("loads = 0 heard = 0 function onLoaded() heard = heard + 1 end");
    lua_getglobal(L, "onLoaded");
    int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    GameLoader* loader = GameLoader::sharedGameLoader();
    // A long queue makes it likely that the stop arrives while files are still unread.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(loader->executeFile_Async("script/n.lua", handler, false));
    // No frame has run yet, so whatever was already read is dropped too, which gives the "0 0"
    // below.
    loader->stopLoaderThread();
    EXPECT_EQ(loader->getPendingCount(), 0);
    auto delivery = engine::schedule_selector(&GameLoader::executeFile_Async_callback);
    EXPECT_FALSE(engine::Director::sharedDirector()->getScheduler()->isScheduled(delivery, loader));
    // The thread has ended: nothing more is read, nothing is delivered.
    size_t read = log.count("async read file: ");
    // Time for a thread that was still running to log another read and change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int frameNumber = 0;
    frame(frameNumber);
    EXPECT_EQ(log.count("async read file: "), read);
    EXPECT_EQ(lua->eval("loads .. ' ' .. heard"), "0 0");

    ASSERT_TRUE(loader->executeFile_Async("script/n.lua", handler, false));
    for (int i = 0; i < 500 && loader->getPendingCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame(frameNumber);
    }
    // Exactly one load and one call: the thread started again, and none of the 2000 dropped
    // requests came back.
    EXPECT_EQ(lua->eval("loads .. ' ' .. heard"), "1 1");
    loader->stopLoaderThread();
}

} // namespace
