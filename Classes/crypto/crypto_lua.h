// The ciphers' script names: their registration, called in order by the registration of every group
// (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// The global Rc4 (group 1).
void registerRc4Function(lua_State* L);
// Class utils (group 7, ILuaUtils).
void registerUtils(lua_State* L);

} // namespace VELD
