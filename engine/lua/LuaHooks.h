// What a host may add to the engine's calls into scripts: a message handler for the protected
// calls (veld-sim's --strict uses it for tracebacks), file names as chunk names, and a trace span
// per script handler. On a device nothing is set and every call behaves as plain Lua's.
#pragma once

#include "engine/base/Trace.h"

extern "C" {
#include <lua.h>
}

namespace engine {
namespace lua {

// The message handler of protected calls into scripts; nullptr (the default) for none. It is
// called with the error object and must leave it, or a replacement, as its one result.
void setMessageHandler(lua_CFunction handler);

// lua_pcall through the host's message handler, if any; the same results and stack effect.
int protectedCall(lua_State* L, int argumentCount, int resultCount);

// Whether script files compile with "@<file name>" as chunk name, so that errors and tracebacks
// read "script/app.lua:12:"; off by default: the text is then its own chunk name.
void setFileChunkNames(bool enabled);
// Compiles text up to its first zero byte, as luaL_loadstring does, naming the chunk after
// fileName when file chunk names are on and a name is given.
int loadScriptText(lua_State* L, const char* text, const char* fileName);
// The chunk name for a whole buffer read from fileName (the module searcher's).
int loadScriptBuffer(lua_State* L, const char* data, size_t length, const char* fileName);

// A trace span around one call of the function at functionIndex, named by its source and the line
// where it is defined ("script/app.lua:12"); nothing when no trace is being recorded.
class HandlerSpan {
public:
    HandlerSpan(lua_State* L, int functionIndex);
    ~HandlerSpan();
    HandlerSpan(const HandlerSpan&) = delete;
    HandlerSpan& operator=(const HandlerSpan&) = delete;

private:
    bool m_open;
};

} // namespace lua
} // namespace engine
