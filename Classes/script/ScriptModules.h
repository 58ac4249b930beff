// The registration functions of the script module groups, called in order by registerScriptModules.
#pragma once

struct lua_State;

namespace VELD {

// Group 1 (GLuaExt), in the order of its rows.
void registerDirectorExt(lua_State* L);
void registerClockFunctions(lua_State* L);
void registerGameLoader(lua_State* L);

// Group 5 (ILuaLuax).
void registerLuax(lua_State* L);

} // namespace VELD
