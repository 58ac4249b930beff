// The registration of every script module group, in the order scripts rely on: the runtime's
// classes and functions, the engine's views, the channel SDK, the xml module and the bridges.
#pragma once

struct lua_State;

namespace VELD {

// Registers every script module group, in order, into the state.
void registerScriptModules(lua_State* L);

} // namespace VELD
