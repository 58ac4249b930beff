// Tick handles: the two passes, intervals on the wrapping millisecond tick, removal one per pass,
// and changes made by handlers during a pass.
#include "TestSupport.h"
#include "clock/Clock.h"
#include "luahost/GLuaExt.h"
#include "script/DirectorExt.h"
#include "script/Registration.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using VELD::DirectorExt;

// The tests run on a virtual clock, so passes and intervals are exact and nothing sleeps. Handlers
// record their names in the Lua list `calls`, which `take` reads and empties.
class TickTest : public ::testing::Test {
protected:
    void SetUp() override {
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
        run("calls = {}");
        setMillis(1000000);
    }
    // The handles go first, while the Lua engine that their handlers belong to still exists.
    void TearDown() override {
        DirectorExt::releaseRes();
        VELD::GLuaExt::releaseLuaEngine();
    }
    void run(const char* code) { VELD::GLuaExt::executeLuaString(code); }
    // A handler that appends `name` to the global calls list, then runs `extra`.
    int handler(const char* name, const std::string& extra = "") {
        // The text is a chunk that returns a function: calling it once leaves the function on the
        // stack, and `luaL_ref` pops it and gives the number used as the handle. The name is
        // recorded before `extra` runs, so a handler that unregisters itself still shows up.
        std::string code = std::string("return function() calls[#calls + 1] = '") + name + "' " + extra + " end";
        luaL_loadstring(L, code.c_str());
        lua_call(L, 0, 1);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // The calls since the last take, joined with spaces.
    std::string take() {
        run("joined = table.concat(calls, ' ') calls = {}");
        lua_getglobal(L, "joined");
        // The text is copied before the pop, because Lua's pointer is only good while the value
        // stays on the stack.
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    // The count is kept in 64 bits, so a test can move past 2^32 and leave the wrapping to the
    // code under test.
    void setMillis(long long ms) {
        m_millis = ms;
        engine::Time::setVirtualNow(ms * 1000);
    }
    void advance(long long ms) { setMillis(m_millis + ms); }
    void setGlobal(const char* name, int value) {
        lua_pushnumber(L, value);
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
    long long m_millis = 0;
};

TEST_F(TickTest, IntervalsAreMinimumsRoundedUpToPasses) {
    DirectorExt::registerTickHandle(handler("every"), 0);
    DirectorExt::registerTickHandle(handler("second"), 1000);
    DirectorExt::registerTickHandle(handler("tenth"), 100);
    std::string seen;
    // Frames 0 to 47 run at 0, 42, 84 ms and so on. The 1000 ms handle is called at 0 and at 24 *
    // 42 = 1008 ms; its next turn, 2016 ms, would be frame 48. The 100 ms handle is called at 0,
    // 126, 252 ms, that is in frames 0, 3, up to 45: 16 calls.
    for (int frame = 0; frame < 48; ++frame) { // two seconds at 24 frames per second
        DirectorExt::tickHandle();
        seen += "[" + take() + "]";
        advance(42);
    }
    size_t every = 0, second = 0, tenth = 0;
    // Counting by substring works because no handler name contains another.
    for (size_t at = 0; (at = seen.find("every", at)) != std::string::npos; ++at)
        ++every;
    for (size_t at = 0; (at = seen.find("second", at)) != std::string::npos; ++at)
        ++second;
    for (size_t at = 0; (at = seen.find("tenth", at)) != std::string::npos; ++at)
        ++tenth;
    EXPECT_EQ(every, 48u);
    EXPECT_EQ(second, 2u); // at once, then after 24 passes of 42 ms
    EXPECT_EQ(tenth, 16u); // 100 ms at 42 ms a pass: every third pass
    // `rfind` with position 0 can match only at the start, so this checks the first two passes in
    // full.
    EXPECT_EQ(seen.rfind("[every second tenth][every]", 0), 0u);
}

TEST_F(TickTest, WrapAndBackwardStepMakeHandlesDue) {
    DirectorExt::registerTickHandle(handler("h"), 500);
    setMillis((1LL << 32) - 10); // the tick is about to wrap
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "h");
    advance(400); // wrapped: now - last is still 400 in unsigned arithmetic
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "");
    // The tick is now 490 and the last call was at 2^32 - 10, a difference of exactly 500:
    // reaching the interval is enough.
    advance(100);
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "h");
    // With the last call at 490, the difference becomes 2^32 - 5000, far above 500, so a clock set
    // back causes an early call and not a long silence.
    advance(-5000); // the clock steps back: unsigned difference is huge
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "h");
}

TEST_F(TickTest, RegisteringAgainOnlyChangesTheInterval) {
    int h = handler("h");
    DirectorExt::registerTickHandle(h, 0);
    DirectorExt::registerTickHandle(h, 5000);
    ASSERT_EQ(DirectorExt::handles().size(), 1u);
    EXPECT_EQ(DirectorExt::handles()[0]->interval, 5000u);
}

TEST_F(TickTest, SelfUnregisterRemovesAtTheEndOfThePass) {
    int self = handler("self", "DirectorExt:unregisterTickHandle(selfHandler)");
    // The number is known only after the function has been made, so the handler looks it up in a
    // global when it runs.
    setGlobal("selfHandler", self);
    DirectorExt::registerTickHandle(self, 0);
    DirectorExt::registerTickHandle(handler("other"), 0);
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "self other");
    EXPECT_EQ(DirectorExt::handles().size(), 1u);
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "other");
}

TEST_F(TickTest, OneMarkedHandleIsRemovedPerPass) {
    int a = handler("a"), b = handler("b");
    DirectorExt::registerTickHandle(a, 0);
    DirectorExt::registerTickHandle(b, 0);
    // Marked in the order b, a, but removed in list order: the first pass drops a and the second
    // drops b.
    DirectorExt::unregisterTickHandle(b);
    DirectorExt::unregisterTickHandle(a);
    DirectorExt::unregisterTickHandle(12345); // unknown: nothing happens
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "a b"); // marked handles are still called until removed
    EXPECT_EQ(DirectorExt::handles().size(), 1u);
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "b");
    EXPECT_TRUE(DirectorExt::handles().empty());
}

TEST_F(TickTest, HandleRegisteredDuringAPassIsCalledInThatPass) {
    run("newHandle = function() calls[#calls + 1] = 'new' end");
    // `added` is unset at first and keeps the registrar from registering again. The new handle is
    // called at once in spite of its 1000 ms interval.
    int registrar =
        handler("registrar", "if not added then added = true DirectorExt:registerTickHandle(newHandle, 1000) end");
    DirectorExt::registerTickHandle(registrar, 0);
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "registrar new");
}

TEST_F(TickTest, ReleaseInsideAPassStopsTheOthersSafely) {
    // The list is emptied while the pass is walking through it, so the pass has to notice this
    // before it goes on to the second handle.
    DirectorExt::registerTickHandle(handler("first", "DirectorExt:releaseRes()"), 0);
    DirectorExt::registerTickHandle(handler("second"), 0);
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "first");
    EXPECT_TRUE(DirectorExt::handles().empty());
    DirectorExt::tickHandle();
    EXPECT_EQ(take(), "");
}

TEST_F(TickTest, WithoutLuaEngineTicksAdvanceAndRemovalGoesOn) {
    DirectorExt::registerTickHandle(handler("h"), 0);
    DirectorExt::registerTickHandle(handler("g"), 0);
    // The first handle is marked while the engine still exists; the pass without it must remove
    // that one and bring the other's `lastTick` up to now.
    DirectorExt::unregisterTickHandle(DirectorExt::handles()[0]->handler);
    VELD::GLuaExt::releaseLuaEngine();
    DirectorExt::tickHandle();
    ASSERT_EQ(DirectorExt::handles().size(), 1u);
    EXPECT_EQ(static_cast<unsigned>(DirectorExt::handles()[0]->lastTick), static_cast<unsigned>(VELD::getSysTick()));
    // Neither call has an engine to reach here; the test asks only that they return.
    DirectorExt::onActive();
    DirectorExt::unActive();
    VELD::GLuaExt::initLuaEngine(); // for TearDown
}

} // namespace
