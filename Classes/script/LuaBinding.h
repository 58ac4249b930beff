// What the runtime's bindings add to the binding verbs every binding uses (engine/lua/LuaArgs.h,
// included beside this one): registration groups and the handles of runtime objects.
#pragma once

struct lua_State;

namespace VELD {
namespace binding {

// A registration group: opens tolua++ on the state and registers at the global level.
void beginGroup(lua_State* L);
void endGroup(lua_State* L);

// Forgets the script handle on a runtime object that dies or goes back to its pool, so a script
// that kept it gets the invalid-self error (see engine::lua::forgetObject). Nothing happens
// without a Lua engine or off the thread that owns it.
void forgetHandle(void* address, const char* type);

} // namespace binding
} // namespace VELD
