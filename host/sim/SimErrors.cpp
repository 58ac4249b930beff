#include "SimErrors.h"

#include "SimErrorScreen.h"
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
bool g_strict = false;
bool g_reloaded = false;
bool g_stopped = false;
bool g_halted = false;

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

// The traceback's lines ("stack traceback:", then one per level), each with `indent` in front and
// its levels indented by four spaces instead of the tab of the traceback's own text (which also
// starts with a newline).
std::string tracebackLines(const std::string& traceback, const std::string& indent) {
    std::string block;
    size_t start = traceback.find('\n') == 0 ? 1 : 0;
    while (start < traceback.size()) {
        size_t newline = traceback.find('\n', start);
        std::string text = traceback.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (!text.empty() && text[0] == '\t')
            text = "    " + text.substr(1);
        block += indent + text + "\n";
        start = newline == std::string::npos ? traceback.size() : newline + 1;
    }
    return block;
}

void onLuaError(const std::string& line, bool shown) {
    const bool matched = line == loggedLine(g_lastError);
    const std::string traceback = matched ? g_lastTraceback : std::string();
    g_lastError.clear();
    g_lastTraceback.clear();
    std::string screenTraceback = tracebackLines(traceback, "");
    if (!screenTraceback.empty() && screenTraceback.back() == '\n')
        screenTraceback.pop_back();
    showLuaError(host().frame, line.substr(sizeof "[LUA ERROR] " - 1), screenTraceback);
    if (!g_strict)
        return;
    if (shown && matched) {
        const std::string block = tracebackLines(traceback, "    ");
        // Under the log lock, as the line itself; standard error is unbuffered.
        fwrite(block.data(), 1, block.size(), stderr);
    }
    if (g_reloaded) {
        g_halted = true;
    } else if (!g_stopped) {
        g_stopped = true;
        host().quitRequested = true;
    }
}

} // namespace

void watchLuaErrors(bool strict) {
    g_strict = strict;
    engine::lua::setMessageHandler(rememberTraceback);
    setLuaErrorObserver(onLuaError);
}

void gameReloaded() {
    hideErrorScreen();
    g_reloaded = true;
    g_halted = false;
}

bool strictStopped() {
    return g_stopped || g_halted;
}

bool gameHalted() {
    return g_halted;
}

} // namespace sim
