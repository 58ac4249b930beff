// What the runtime's bindings add to the binding verbs every binding uses (engine/lua/LuaArgs.h,
// included beside this one): registration groups, the state a native event may touch, and the
// calls of script handlers that the native cores' events make.
#pragma once

#include "luahost/GLuaExt.h"

#include "engine/lua/LuaStack.h"

namespace VELD {
namespace binding {

// A registration group: opens tolua++ on the state and registers at the global level.
void beginGroup(lua_State* L);
void endGroup(lua_State* L);

// The stack of the current call when called on the thread that owns the Lua engine; null without
// a Lua engine or on another thread. A native event that must touch the handles scripts hold (a
// runtime object that dies: engine::lua::forgetObject; one that goes back to its pool:
// engine::lua::dropPeer; a loan that ends: engine::lua::endLoan) does so through it, and does
// nothing on null.
lua_State* ownerThreadState();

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
