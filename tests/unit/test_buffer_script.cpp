// Running script text held in a buffer: luax load_data and Wren_luax_load_data.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "buffer/xbuf.h"
#include "luahost/GLuaExt.h"
#include "script/Wren_luax.h"

#include "engine/lua/LuaArgs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

namespace {

using VELD::xbuf;

class LoadData : public ::testing::Test {
protected:
    void SetUp() override {
        lua.emplace();
        L = lua->L;
    }
    void TearDown() override {
        lua.reset();
        VELD::XBufManager::CleanUp();
    }
    static void fill(xbuf* b, const char* text) {
        b->writeString(reinterpret_cast<const uint8_t*>(text), static_cast<int>(strlen(text)));
    }

    test::LogCapture log;
    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
};

TEST_F(LoadData, RunsTheHeldBytesAndLeavesTheBuffer) {
    xbuf* b = xbuf::create();
    fill(b, "skipped loaded = (loaded or 0) + 41");
    b->destoryData(8); // only the held bytes run
    tolua_pushusertype(L, b, "xbuf");
    lua_setglobal(L, "buffer");
    EXPECT_EQ(lua->eval("tostring(luax:load_data(buffer)) .. ' ' .. loaded .. ' ' .. buffer:getLen()"), "true 41 27");
    EXPECT_EQ(lua->eval("tostring(luax:load_data(buffer)) .. ' ' .. loaded"), "true 82");
    EXPECT_EQ(lua->eval("tostring(luax:load_data(nil))"), "false");
    EXPECT_EQ(log.count("[luax load_data] 'bufx' is nil"), 1u);

    b->resetBuf();
    EXPECT_EQ(lua->eval("tostring(luax:load_data(buffer))"), "false");
    fill(b, "this is not lua");
    EXPECT_EQ(lua->eval("tostring(luax:load_data(buffer))"), "false");
    EXPECT_EQ(log.count("[LUA ERROR] "), 1u);
    EXPECT_EQ(b->getLen(), 15u);

    EXPECT_NE(
        lua->run("local ok, e = pcall(luax.load_data, luax) return e").find("error in function 'luax load_data'."),
        std::string::npos);
    EXPECT_EQ(VELD::Wren_luax::sharedInst()->Wren_luax_load_data(nullptr), false);
}

// A buffer that dies while a script holds it (a session's cache goes with its session) reads as
// nil-like user data afterwards, never as freed memory.
TEST_F(LoadData, ABufferThatDiedIsForgottenByScripts) {
    {
        xbuf embedded;
        fill(&embedded, "abc");
        tolua_pushusertype(L, &embedded, "xbuf");
        lua_setglobal(L, "kept");
        EXPECT_EQ(lua->eval("kept:getLen()"), "3");
    }
    EXPECT_EQ(lua->run("local ok, err = pcall(kept.getLen, kept) return tostring(ok) .. ' ' .. err"),
              "false invalid 'self' in function 'getLen'");
    EXPECT_EQ(lua->eval("tostring(luax:load_data(kept))"), "false"); // arrives as nil
}

// A buffer lent for one call (a session's receive cache in its handler) is refused between loans
// and comes back as the same user datum, so a steady receive makes none; one that died and whose
// address another buffer took gets a datum of its own.
using LentBuffer = LoadData;
TEST_F(LentBuffer, IsTheSameHandleAgainAndRefusedBetweenLoans) {
    alignas(xbuf) unsigned char storage[sizeof(xbuf)];
    auto lend = [&](xbuf* b) {
        engine::lua::pushLent(L, b, "xbuf");
        lua_setglobal(L, "lent");
    };
    xbuf* first = new (storage) xbuf;
    fill(first, "abc");
    lend(first);
    lua->run("kept = lent");
    engine::lua::endLoan(L, first, "xbuf");
    const char* keptLength = "local ok, err = pcall(kept.getLen, kept) return err";
    EXPECT_EQ(lua->run(keptLength), "invalid 'self' in function 'getLen'");
    lend(first);
    EXPECT_EQ(lua->eval("tostring(rawequal(kept, lent)) .. ' ' .. kept:getLen()"), "true 3");
    engine::lua::endLoan(L, first, "xbuf");
    first->~xbuf();

    xbuf* second = new (storage) xbuf;
    fill(second, "wxyz");
    lend(second);
    EXPECT_EQ(lua->eval("tostring(rawequal(kept, lent)) .. ' ' .. lent:getLen()"), "false 4");
    EXPECT_EQ(lua->run(keptLength), "invalid 'self' in function 'getLen'");
    second->~xbuf();
}

} // namespace
