#include "SimStrict.h"

#include "SimHost.h"
#include "SimLog.h"

#include "engine/lua/LuaHooks.h"

#include <cstdio>
#include <string>

extern "C" {
#include <lua.h>
}

namespace sim {

namespace {

// The last error raised into native code and its traceback; GL thread only (the log observer
// that reads them runs for "[LUA ERROR]" lines, which only the GL thread logs).
std::string g_lastError;
std::string g_lastTraceback;
bool g_stopped = false;

// Message handler of the engine's protected calls: keeps the traceback, passes the error on as it is.
int rememberTraceback(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");
    if (lua_istable(L, -1))
        lua_getfield(L, -1, "traceback");
    else
        lua_pushnil(L);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, 1);
        return 1;
    }
    lua_pushstring(L, "");
    lua_pushinteger(L, 2); // from the function that raised, not this handler
    if (lua_pcall(L, 2, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING && lua_type(L, 1) == LUA_TSTRING) {
        g_lastError = lua_tostring(L, 1);
        g_lastTraceback = lua_tostring(L, -1);
    }
    lua_settop(L, 1);
    return 1;
}

// The line the log makes of an error: the log drops one newline at the end (tolua++'s argument
// errors end in one).
std::string loggedLine(const std::string& error) {
    std::string line = "[LUA ERROR] " + error;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

void onLuaError(const std::string& line, bool shown) {
    if (shown && line == loggedLine(g_lastError)) {
        // The traceback text starts with a newline; each of its lines is indented once more.
        std::string block;
        size_t start = g_lastTraceback.find('\n') == 0 ? 1 : 0;
        while (start < g_lastTraceback.size()) {
            size_t newline = g_lastTraceback.find('\n', start);
            std::string text =
                g_lastTraceback.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
            if (!text.empty() && text[0] == '\t')
                text = "    " + text.substr(1);
            block += "    " + text + "\n";
            start = newline == std::string::npos ? g_lastTraceback.size() : newline + 1;
        }
        fwrite(block.data(), 1, block.size(), stderr);
    }
    g_lastError.clear();
    g_lastTraceback.clear();
    if (!g_stopped) {
        g_stopped = true;
        host().quitRequested = true;
    }
}

} // namespace

void enableStrict() {
    engine::lua::setMessageHandler(rememberTraceback);
    setLuaErrorObserver(onLuaError);
}

bool strictStopped() {
    return g_stopped;
}

} // namespace sim
