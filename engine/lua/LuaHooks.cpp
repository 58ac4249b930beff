/*
 * Compiles and calls script code, with extras governed by two process-wide settings that start
 * off. Text is handed to the buffer loader only when a file name should label it. A span opens in
 * its constructor and closes in its destructor, so it must outlive the call it measures.
 */
#include "engine/lua/LuaHooks.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

namespace engine {
namespace lua {

namespace {
lua_CFunction g_messageHandler = nullptr; // set by the host before the first script runs
bool g_fileChunkNames = false;
} // namespace

void setMessageHandler(lua_CFunction handler) {
    g_messageHandler = handler;
}

int protectedCall(lua_State* L, int argumentCount, int resultCount) {
    if (!g_messageHandler)
        return lua_pcall(L, argumentCount, resultCount, 0);
    // With 2 arguments and a top of 5 this is 3: the handler takes slot 3 and the function moves
    // to 4.
    int handlerIndex = lua_gettop(L) - argumentCount; // below the function
    lua_pushcfunction(L, g_messageHandler);
    lua_insert(L, handlerIndex);
    int status = lua_pcall(L, argumentCount, resultCount, handlerIndex);
    // Results or an error sit above the handler, so removing it leaves what a plain lua_pcall
    // would.
    lua_remove(L, handlerIndex);
    return status;
}

void setFileChunkNames(bool enabled) {
    g_fileChunkNames = enabled;
}

int loadScriptText(lua_State* L, const char* text, const char* fileName) {
    if (!g_fileChunkNames || !fileName)
        return luaL_loadstring(L, text);
    return loadScriptBuffer(L, text, strlen(text), fileName);
}

int loadScriptBuffer(lua_State* L, const char* data, size_t length, const char* fileName) {
    if (!g_fileChunkNames)
        return luaL_loadbuffer(L, data, length, fileName);
    char chunkName[512];
    // Names beyond 510 characters are cut.
    snprintf(chunkName, sizeof chunkName, "@%s", fileName);
    return luaL_loadbuffer(L, data, length, chunkName);
}

HandlerSpan::HandlerSpan(lua_State* L, int functionIndex) : m_open(trace::recording()) {
    if (!m_open)
        return;
    lua_Debug info;
    lua_pushvalue(L, functionIndex);
    char name[LUA_IDSIZE + 16] = "script handler";
    // The ">" option pops the copy pushed above, leaving the function in place for the call.
    if (lua_getinfo(L, ">S", &info))
        snprintf(name, sizeof name, "%s:%d", info.short_src, info.linedefined);
    trace::detail::g_recorder->begin(name);
}

HandlerSpan::~HandlerSpan() {
    // Recording may have stopped during the call.
    if (m_open && trace::recording())
        trace::detail::g_recorder->end();
}

} // namespace lua
} // namespace engine
