// Running Lua code in a test and reading its results as text; what ScriptHost (ScriptTestSupport.h)
// and the tests of a single module on a state of their own share.
#pragma once

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace test {

// Runs the chunk and gives its results as text, each as tostring shows it (zero bytes kept),
// joined with "," ("" for none); "error: <message>" when it does not compile or raises. The stack
// is left as it was.
inline std::string runChunk(lua_State* L, const std::string& chunk) {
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
        size_t length = 0;
        const char* shown = lua_tolstring(L, -1, &length);
        text += (i > base + 1 ? "," : "") + std::string(shown, length);
        lua_pop(L, 1);
    }
    lua_settop(L, base);
    return text;
}

} // namespace test
