// The clock, byte-order and number-text globals: their registration, called by the registration of
// every group (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// getSysTick, getGMTime, getTimer, exgHtoNL, exgNtoHL, xkLog (group 1).
void registerClockFunctions(lua_State* L);

} // namespace VELD
