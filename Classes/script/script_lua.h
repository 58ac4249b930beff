// The script classes of the loaders and the director extension: their registration, called in order
// by the registration of every group (Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// Class DirectorExt (group 1).
void registerDirectorExt(lua_State* L);
// Class GameLoader (group 1).
void registerGameLoader(lua_State* L);
// Class luax (group 5, ILuaLuax).
void registerLuax(lua_State* L);

} // namespace VELD
