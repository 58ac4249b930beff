// The one Lua fixture of the unit tests that drive the runtime through its script API: a Lua engine
// with every script module registered, code run and expressions evaluated as text, and a recorder of
// handler calls.
#pragma once

#include "script/GLuaExt.h"

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace test {

class ScriptHost {
public:
    ScriptHost() {
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
    }
    ~ScriptHost() { VELD::GLuaExt::releaseLuaEngine(); }
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Runs the chunk and gives its results as text, each as tostring shows it, joined with ","
    // ("" for none); "error: <message>" when it does not compile or raises.
    std::string run(const std::string& chunk) {
        const int base = lua_gettop(L);
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string message = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, base);
            return message;
        }
        std::string text;
        for (int i = base + 1; i <= lua_gettop(L); ++i) {
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            text += (i > base + 1 ? "," : "") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_settop(L, base);
        return text;
    }
    // The values of a comma-separated list of expressions, as run gives them.
    std::string eval(const std::string& expressions) { return run("return " + expressions); }

    // Defines record(...), a handler that keeps its arguments as "(a,b,...)", and take(), which
    // gives the kept calls joined with " " and forgets them.
    void installRecorder() {
        run(R"lua(
            calls = {}
            function record(...)
                local shown = {}
                for i = 1, select("#", ...) do shown[i] = tostring((select(i, ...))) end
                calls[#calls + 1] = "(" .. table.concat(shown, ",") .. ")"
            end
            function take() local s = table.concat(calls, " ") calls = {} return s end
        )lua");
    }
    std::string take() { return eval("take()"); }

    lua_State* L = nullptr;
};

} // namespace test
