// The database's script class: its registration, called by the registration of every group
// (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// Class GSQLiteExt (group 1).
void registerGSQLiteExt(lua_State* L);

} // namespace VELD
