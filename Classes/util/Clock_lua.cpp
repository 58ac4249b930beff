// Global script functions of the clock and byte-order helpers.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "util/Clock.h"

namespace VELD {

namespace {

using namespace binding;

// Takes no arguments, so the end check stands at index 1, where a first argument would be.
int lua_getSysTick(lua_State* L) {
    checkEnd(L, 1, "getSysTick");
    pushNumber(L, getSysTick());
    return 1;
}

int lua_getGMTime(lua_State* L) {
    checkEnd(L, 1, "getGMTime");
    pushNumber(L, getGMTime());
    return 1;
}

// Turns one time value into six results in the order year, month, day, hour, minute, second.
int lua_getTimer(lua_State* L) {
    checkNumber(L, 1, "getTimer");
    checkEnd(L, 2, "getTimer");
    // The 6 matches the six pushes below and the returned count; all three have to change
    // together.
    StackCheck guard(L, 6);
    struct tm local = getTimer(toInt(L, 1));
    // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 reaches the
    // script as 2024 and 1.
    pushNumber(L, local.tm_year + 1900);
    pushNumber(L, local.tm_mon + 1);
    pushNumber(L, local.tm_mday);
    pushNumber(L, local.tm_hour);
    pushNumber(L, local.tm_min);
    pushNumber(L, local.tm_sec);
    return 6;
}

int lua_exgHtoNL(lua_State* L) {
    checkNumber(L, 1, "exgHtoNL");
    checkEnd(L, 2, "exgHtoNL");
    pushNumber(L, exgHtoNL(toUnsigned(L, 1)));
    return 1;
}

int lua_exgNtoHL(lua_State* L) {
    checkNumber(L, 1, "exgNtoHL");
    checkEnd(L, 2, "exgNtoHL");
    pushNumber(L, exgNtoHL(toUnsigned(L, 1)));
    return 1;
}

// The text may be left out: toString then gives null and nothing is logged.
int lua_xkLog(lua_State* L) {
    checkString(L, 1, "xkLog", Optional);
    checkEnd(L, 2, "xkLog");
    if (const char* text = toString(L, 1))
        xkLog(text);
    return 0;
}

} // namespace

void registerClockFunctions(lua_State* L) {
    function(L, "getSysTick", lua_getSysTick);
    function(L, "getGMTime", lua_getGMTime);
    function(L, "getTimer", lua_getTimer);
    function(L, "exgHtoNL", lua_exgHtoNL);
    function(L, "exgNtoHL", lua_exgNtoHL);
    function(L, "xkLog", lua_xkLog);
}

} // namespace VELD
