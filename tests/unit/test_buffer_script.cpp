// Running script text held in a buffer: luax load_data and Wren_luax_load_data.
#include "TestSupport.h"
#include "buffer/xbuf.h"
#include "script/GLuaExt.h"
#include "script/Wren_luax.h"

#include <gtest/gtest.h>

#include <cstring>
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
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
    }
    void TearDown() override {
        VELD::GLuaExt::releaseLuaEngine();
        VELD::XBufManager::CleanUp();
    }
    std::string eval(const std::string& chunk) {
        VELD::GLuaExt::executeLuaString(chunk.c_str());
        lua_getglobal(L, "result");
        const char* text = lua_tostring(L, -1);
        std::string s = text ? text : "(nil)";
        lua_pop(L, 1);
        return s;
    }
    static void fill(xbuf* b, const char* text) {
        b->writeString(reinterpret_cast<const uint8_t*>(text), static_cast<int>(strlen(text)));
    }

    test::LogCapture log;
    lua_State* L = nullptr;
};

TEST_F(LoadData, RunsTheHeldBytesAndLeavesTheBuffer) {
    xbuf* b = xbuf::create();
    fill(b, "skipped loaded = (loaded or 0) + 41");
    b->destoryData(8); // only the held bytes run
    tolua_pushusertype(L, b, "xbuf");
    lua_setglobal(L, "buffer");
    EXPECT_EQ(eval("result = tostring(luax:load_data(buffer)) .. ' ' .. loaded .. ' ' .. buffer:getLen()"),
              "true 41 27");
    EXPECT_EQ(eval("result = tostring(luax:load_data(buffer)) .. ' ' .. loaded"), "true 82");
    EXPECT_EQ(eval("result = tostring(luax:load_data(nil))"), "false");
    EXPECT_EQ(log.count("[luax load_data] 'bufx' is nil"), 1u);

    b->resetBuf();
    EXPECT_EQ(eval("result = tostring(luax:load_data(buffer))"), "false");
    fill(b, "this is not lua");
    EXPECT_EQ(eval("result = tostring(luax:load_data(buffer))"), "false");
    EXPECT_EQ(log.count("[LUA ERROR] "), 1u);
    EXPECT_EQ(b->getLen(), 15u);

    EXPECT_NE(eval("local ok, e = pcall(luax.load_data, luax) result = e").find("error in function 'luax load_data'."),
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
        EXPECT_EQ(eval("result = kept:getLen()"), "3");
    }
    EXPECT_EQ(eval("local ok, err = pcall(kept.getLen, kept) result = tostring(ok) .. ' ' .. err"),
              "false invalid 'self' in function 'getLen'");
    EXPECT_EQ(eval("result = tostring(luax:load_data(kept))"), "false"); // arrives as nil
}

} // namespace
