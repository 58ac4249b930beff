// Running script text held in a buffer: luax load_data and Wren_luax_load_data.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "buffer/xbuf.h"
#include "script/GLuaExt.h"
#include "script/Wren_luax.h"

#include <gtest/gtest.h>

#include <cstring>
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

} // namespace
