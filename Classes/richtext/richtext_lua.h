// The rich-text analyser's script class: its registration, called by the registration of every group
// (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// Class GAnalyse (group 1).
void registerGAnalyse(lua_State* L);

} // namespace VELD
