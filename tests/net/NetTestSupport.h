// Helpers for the network tests: bounded waits for other threads and a Lua state with the
// runtime's modules, for tests that call sessions and the HTTP sender the way scripts do.
#pragma once

#include "script/GLuaExt.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <chrono>
#include <string>
#include <thread>

namespace nettest {

// Calls step until cond holds, for at most ten seconds; the final answer of cond.
template <class Step, class Cond> bool stepUntil(Step step, Cond cond) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return cond();
}

template <class Cond> bool eventually(Cond cond) {
    return stepUntil([] {}, cond);
}

// The runtime's Lua host with every script module, and a few ways in.
class LuaHost {
public:
    LuaHost() {
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
    }
    ~LuaHost() { VELD::GLuaExt::releaseLuaEngine(); }
    LuaHost(const LuaHost&) = delete;
    LuaHost& operator=(const LuaHost&) = delete;

    // Runs code; the error text, or "" when it ran.
    std::string run(const std::string& code) {
        if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
            return "";
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        return error;
    }
    std::string text(const std::string& expression) {
        run("result__ = tostring(" + expression + ")");
        lua_getglobal(L, "result__");
        std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return value;
    }
    double number(const std::string& expression) {
        run("result__ = " + expression);
        lua_getglobal(L, "result__");
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    template <class T> T* object(const char* global) {
        lua_getglobal(L, global);
        T* value = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return value;
    }

    lua_State* L;
};

} // namespace nettest
