// The one Lua fixture of the unit tests that drive the runtime through its script API: a Lua engine
// with every script module registered, code run and expressions evaluated as text, and a recorder of
// handler calls.
#pragma once

#include "LuaTestSupport.h"
#include "luahost/GLuaExt.h"
#include "script/Registration.h"

#include <tolua++.h>

#include <string>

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

    // Runs the chunk and gives its results as text (see test::runChunk).
    std::string run(const std::string& chunk) { return runChunk(L, chunk); }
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

    // The value of an expression as a number (0 for anything else).
    double number(const std::string& expression) {
        const int base = lua_gettop(L);
        double value = 0;
        if (luaL_loadstring(L, ("return " + expression).c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0)
            value = lua_tonumber(L, -1);
        lua_settop(L, base);
        return value;
    }
    // The native object a global holds (nullptr for nil or anything else).
    template <class T> T* object(const char* global) {
        lua_getglobal(L, global);
        T* value = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return value;
    }

    lua_State* L = nullptr;
};

} // namespace test
