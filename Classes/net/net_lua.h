// The network's script classes: their registration, called in order by the registration of every
// group (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// Class GSession (group 1).
void registerGSession(lua_State* L);
// Class GHttpSender (group 1).
void registerGHttpSender(lua_State* L);

} // namespace VELD
