// The files' script names: their registration, called in order by the registration of every group
// (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// The file globals: read_file, save_file, createPack, ... (group 1).
void registerFileHelpers(lua_State* L);
// Class sys_file (group 6, ILuaFile).
void registerSysFile(lua_State* L);

} // namespace VELD
