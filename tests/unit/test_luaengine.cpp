// The Lua engine object and the GLuaExt facade: string execution, handler results and errors,
// the module searcher.
#include "TestSupport.h"
#include "luahost/GLuaExt.h"

#include "engine/files/FileUtils.h"
#include "engine/lua/LuaEngine.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Drives the script facade with a newly started Lua engine for each test: code goes in as strings
// or files, and results are read back from globals, handler return values, the Lua stack and the
// log. The resource root points at a temporary folder before the engine starts, so modules and
// scripts come from files the test writes itself. Handlers are registry references to global
// functions, called after their arguments have been pushed. Many tests end by checking the stack
// height, as a call must not leave values behind.
class LuaEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::sharedFileUtils()->setResourceRoot(assets.path());
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override {
        VELD::GLuaExt::releaseLuaEngine();
        EXPECT_EQ(VELD::GLuaExt::getLuaState(), nullptr);
    }
    // A handler for the global function `name`.
    int handlerFor(const char* name) {
        lua_getglobal(L, name);
        // luaL_ref pops the function it stores, so the stack is back at its old height.
        int handler = luaL_ref(L, LUA_REGISTRYINDEX);
        return handler;
    }
    std::string global(const char* name) {
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers, so 5 reads as "5", while booleans and tables give
        // "<nil>" just as nil does. The text is copied before the pop, after which Lua may free
        // it.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return value;
    }

    test::TempDir assets;
    test::LogCapture log;
    lua_State* L = nullptr;
};

// Booleans become 1 or 0, and numbers are cut towards zero, so -7.9 gives -7 and not -8. A string
// gives 0 even when it looks like a number, and of several results the first one counts.
TEST_F(LuaEngineTest, HandlerResultsBecomeIntegers) {
    struct Case {
        const char* body;
        int expected;
    } cases[] = {
        {"return true", 1},  {"return false", 0},  {"return 7.9", 7},
        {"return -7.9", -7}, {"return '7'", 0},    {"return nil", 0},
        {"return {}", 0},    {"return 42, 1", 42}, {"", 0},
    };
    for (const Case& c : cases) {
        std::string code = std::string("function h() ") + c.body + " end";
        VELD::GLuaExt::executeLuaString(code.c_str());
        int handler = handlerFor("h");
        EXPECT_EQ(VELD::GLuaExt::callHandler(handler, 0), c.expected) << c.body;
        EXPECT_EQ(lua_gettop(L), 0) << c.body;
    }
    EXPECT_EQ(log.count("[LUA ERROR]"), 0u);
}

// The caller pushes the arguments first to last and passes their number. The script needs tostring
// for b because Lua cannot join a boolean to a string.
TEST_F(LuaEngineTest, HandlerArgumentsArriveInOrder) {
    VELD::GLuaExt::executeLuaString("function h(a, b, c) got = a .. '|' .. tostring(b) .. '|' .. c return 1 end");
    int handler = handlerFor("h");
    lua_pushstring(L, "x");
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 3);
    EXPECT_EQ(VELD::GLuaExt::callHandler(handler, 3), 1);
    EXPECT_EQ(global("got"), "x|true|3");
}

TEST_F(LuaEngineTest, FailingHandlerLogsOnceAndKeepsTheCallersStack) {
    VELD::GLuaExt::executeLuaString("function h() error('boom') end");
    int handler = handlerFor("h");
    lua_pushnumber(L, 1); // something of the caller's own below the call
    // Only this top value is announced as an argument, so the call may remove it but not the 1
    // below it.
    lua_pushnumber(L, 2);
    EXPECT_EQ(VELD::GLuaExt::callHandler(handler, 1), 0);
    ASSERT_EQ(lua_gettop(L), 1); // the argument is gone, the caller's value stays
    EXPECT_EQ(lua_tonumber(L, 1), 1);
    auto lines = log.all();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[LUA ERROR] ", 0), 0u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST_F(LuaEngineTest, MissingHandlerDropsItsArguments) {
    lua_pushnumber(L, 1);
    EXPECT_EQ(VELD::GLuaExt::callHandler(987654, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // A failed lookup pushes nothing. A successful one, further down, leaves the function on the
    // stack for the caller to pop.
    EXPECT_FALSE(VELD::GLuaExt::getLuaFuncRef(987654));
    EXPECT_EQ(lua_gettop(L), 0);
    VELD::GLuaExt::executeLuaString("function h() end");
    int handler = handlerFor("h");
    EXPECT_TRUE(VELD::GLuaExt::getLuaFuncRef(static_cast<unsigned>(handler)));
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaEngineTest, StringExecutionStopsAtZeroByteAndDropsErrors) {
    EXPECT_EQ(VELD::GLuaExt::executeLuaString(nullptr), 0);
    EXPECT_EQ(VELD::GLuaExt::executeLuaString("x = 1 +"), 1); // a syntax error still answers 1
    // The array holds both assignments, but it is passed as a C string, so x must stay 5.
    const char text[] = "x = 5\0x = 6";
    VELD::GLuaExt::executeLuaString(text);
    EXPECT_EQ(global("x"), "5");
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(log.all().empty());
}

TEST_F(LuaEngineTest, ModuleSearcherReadsNameDotLuaFromTheAssets) {
    assets.write("greeting.lua", "return { text = 'hi' }");
    // The dot stays part of the file name: require('a.b') reads a.b.lua and not a file b.lua in a
    // folder a.
    assets.write("a.b.lua", "return 'dotted name kept'");
    assets.write("broken.lua", "return {");
    VELD::GLuaExt::executeLuaString("g = require('greeting').text");
    EXPECT_EQ(global("g"), "hi");
    VELD::GLuaExt::executeLuaString("d = require('a.b')");
    EXPECT_EQ(global("d"), "dotted name kept");

    // pcall keeps the message in a global, where the test can compare it; executeLuaString itself
    // would drop the error.
    VELD::GLuaExt::executeLuaString("ok, err = pcall(require, 'broken')");
    EXPECT_EQ(global("err").rfind("error loading module broken from file broken.lua :\n\t", 0), 0u) << global("err");

    VELD::GLuaExt::executeLuaString("ok, err = pcall(require, 'absent')");
    EXPECT_EQ(log.count("can not get file data of absent.lua"), 1u);
    EXPECT_NE(global("err").find("module 'absent' not found"), std::string::npos);

    VELD::GLuaExt::executeLuaString("second = type(package.loaders[2]) n = #package.loaders");
    EXPECT_EQ(global("second"), "function");
    EXPECT_EQ(global("n"), "5"); // Lua's four searchers plus ours
}

TEST_F(LuaEngineTest, ExecuteLuaFileReadsThroughTheFileUtilities) {
    assets.write("script/run.lua", "ran = 'yes'");
    EXPECT_EQ(VELD::GLuaExt::executeLuaFile("script/run.lua"), 1);
    EXPECT_EQ(global("ran"), "yes");
    // A missing file answers 1 as well, so the return value does not tell whether the script ran.
    EXPECT_EQ(VELD::GLuaExt::executeLuaFile("script/none.lua"), 1);
}

// Uses plain TEST, so no fixture starts an engine and the facade has to answer without one.
TEST(LuaEngineAbsent, FacadeAnswersNeutrally) {
    EXPECT_EQ(VELD::GLuaExt::getLuaState(), nullptr);
    EXPECT_EQ(VELD::GLuaExt::getLuaEngine(), nullptr);
    EXPECT_FALSE(VELD::GLuaExt::getLuaFuncRef(1));
    EXPECT_EQ(VELD::GLuaExt::executeLuaString("x = 1"), 1);
}

} // namespace
