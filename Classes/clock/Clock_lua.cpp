// Global script functions of the clock and byte-order helpers.
#include "clock/clock_lua.h"

#include "clock/Clock.h"
#include "luahost/LuaBinding.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

using namespace engine::lua;

// The tick is a signed int, so the script may see a negative number: once bit 31 is set,
// 0x80000000 milliseconds arrives as -2147483648. Scripts should use differences modulo 2^32, not
// the sign or size of one tick.
int w_getSysTick(lua_State* L) {
    checkEnd(L, 1, "getSysTick");
    StackCheck guard(L, 1);
    pushNumber(L, getSysTick());
    return 1;
}

int w_getGMTime(lua_State* L) {
    checkEnd(L, 1, "getGMTime");
    StackCheck guard(L, 1);
    pushNumber(L, getGMTime());
    return 1;
}

// Gives the script six results in the order year, month, day, hour, minute, second. If the
// conversion fails, getTimer returns all zeros and the script receives 1900, 1, 0, 0, 0, 0.
int w_getTimer(lua_State* L) {
    constexpr const char* op = "getTimer";
    checkNumber(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 6);
    struct tm local = getTimer(toInt(L, 1));
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    pushNumber(L, local.tm_year + 1900);
    pushNumber(L, local.tm_mon + 1);
    pushNumber(L, local.tm_mday);
    pushNumber(L, local.tm_hour);
    pushNumber(L, local.tm_min);
    pushNumber(L, local.tm_sec);
    return 6;
}

// The value 0x01020304 comes back as 0x04030201; applying either swap twice restores it.
int w_exgHtoNL(lua_State* L) {
    constexpr const char* op = "exgHtoNL";
    checkNumber(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushNumber(L, exgHtoNL(toUnsigned(L, 1)));
    return 1;
}

int w_exgNtoHL(lua_State* L) {
    constexpr const char* op = "exgNtoHL";
    checkNumber(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushNumber(L, exgNtoHL(toUnsigned(L, 1)));
    return 1;
}

int w_xkLog(lua_State* L) {
    constexpr const char* op = "xkLog";
    const char* text = optString(L, 1, nullptr, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 0);
    if (text)
        xkLog(text);
    return 0;
}

} // namespace

void registerClockFunctions(lua_State* L) {
    function(L, "getSysTick", w_getSysTick, "() -> number");
    function(L, "getGMTime", w_getGMTime, "() -> number");
    function(
        L, "getTimer", w_getTimer,
        "(seconds: number) -> year: number, month: number, day: number, hour: number, minute: number, second: number");
    function(L, "exgHtoNL", w_exgHtoNL, "(value: number) -> number");
    function(L, "exgNtoHL", w_exgNtoHL, "(value: number) -> number");
    function(L, "xkLog", w_xkLog, "(text?: string)");
}

} // namespace VELD
