// What the runtime's bindings add to the binding verbs every binding uses (engine/lua/LuaArgs.h,
// included beside this one): registration groups, the handles of runtime objects, and the calls
// of script handlers that the native cores' events make.
#pragma once

#include "luahost/GLuaExt.h"

#include "engine/lua/LuaStack.h"

namespace VELD {
namespace binding {

// A registration group: opens tolua++ on the state and registers at the global level.
void beginGroup(lua_State* L);
void endGroup(lua_State* L);

// Forgets the script handle on a runtime object that dies or goes back to its pool, so a script
// that kept it gets the invalid-self error (see engine::lua::forgetObject). Nothing happens
// without a Lua engine or off the thread that owns it.
void forgetHandle(void* address, const char* type);
// Ends the loan of a handle given with engine::lua::pushLent, under the same conditions.
void endLoan(void* address, const char* type);

// Calls a script handler for a native event: push(L) pushes the arguments on the stack of the
// current call (a coroutine's, when a script runs in one) and returns their count; the call goes
// through the Lua host, which logs a failure as "[LUA ERROR] %s" and leaves the stack as it was.
// The handler's integer result; 0, with nothing pushed or called, without a Lua engine.
template <class Push> int callHandler(int handler, Push push) {
    lua_State* L = GLuaExt::getLuaState();
    if (!L)
        return 0;
    engine::lua::StackCheck guard(L, 0);
    const int argumentCount = push(L);
    return GLuaExt::callHandler(handler, argumentCount);
}

} // namespace binding
} // namespace VELD
