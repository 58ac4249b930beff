// The utilities' script names: their registration, called in order by the registration of every
// group (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// The utility globals: getMenuItem, getRand, int64Add, getMd5, abLog, ... (group 1).
void registerUtilFunctions(lua_State* L);
// Class GOsExt (group 1).
void registerGOsExt(lua_State* L);
// Class GAudio (group 1).
void registerGAudio(lua_State* L);

} // namespace VELD
