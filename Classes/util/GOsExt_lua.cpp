// Script class GOsExt: class-level device and application queries.
#include "luahost/LuaBinding.h"
#include "util/GOsExt.h"
#include "util/util_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GOsExt";
using namespace engine::lua;

// A query without arguments that returns text.
template <std::string (*Query)()> int textQuery(lua_State* L, const char* op) {
    // The class sits at index 1 and the query takes nothing more, so the end check is at 2. The op
    // name is passed in because one instantiation can serve several script names.
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    std::string text = Query();
    // Lua copies the bytes, so the local string may go out of scope afterwards; the explicit
    // length keeps any zero byte inside the text.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int w_GOsExt_getAppName(lua_State* L) {
    return textQuery<GOsExt::getAppName>(L, "getAppName");
}
int w_GOsExt_getAppVer(lua_State* L) {
    return textQuery<GOsExt::getAppVer>(L, "getAppVer");
}
int w_GOsExt_getAppBuildVer(lua_State* L) {
    return textQuery<GOsExt::getAppBuildVer>(L, "getAppBuildVer");
}
int w_GOsExt_getSysVersion(lua_State* L) {
    return textQuery<GOsExt::getSysVersion>(L, "getSysVersion");
}
int w_GOsExt_getToken(lua_State* L) {
    return textQuery<GOsExt::getToken>(L, "getToken");
}
// A second script name for the getToken query; only the name given to the checks differs.
int w_GOsExt_getDeviceToken(lua_State* L) {
    return textQuery<GOsExt::getToken>(L, "getDeviceToken");
}

// Returns two values, the address text and then a status number, so a script that wants only the
// address can ignore the second.
int w_GOsExt_getMacAddr(lua_State* L) {
    constexpr const char* op = "getMacAddr";
    checkClass(L, kClass, op);
    // The flag is optional and read as false when left out; the native query takes it but does not
    // use it.
    bool withSeparators = optBool(L, 2, false, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 2);
    int err = 0;
    std::string mac = GOsExt::getMacAddr(err, withSeparators);
    lua_pushlstring(L, mac.data(), mac.size());
    pushNumber(L, err); // the native status, which the query leaves at 0
    return 2;
}

// No check for extra arguments.
int w_GOsExt_registerListenNetWork(lua_State* L) {
    constexpr const char* op = "registerListenNetWork";
    checkClass(L, kClass, op);
    checkFunction(L, 2, op);
    StackCheck guard(L, 0);
    // The Lua function at index 2 is turned into a numeric handler, the form in which setCallBack
    // stores it. A result of 0 would leave the earlier handler in place.
    GOsExt::setCallBack(static_cast<unsigned>(toHandler(L, 2)));
    return 0;
}

int w_GOsExt_openURL(lua_State* L) {
    constexpr const char* op = "openURL";
    checkClass(L, kClass, op);
    // Only checks the argument; the text itself is fetched again by toString in the call below.
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    GOsExt::openURL(toString(L, 2));
    return 0;
}

// Runs on the calling thread, so neither the script nor the frame loop advances until the wait
// ends. Zero and negative counts return at once.
int w_GOsExt_Sleep(lua_State* L) {
    constexpr const char* op = "Sleep";
    checkClass(L, kClass, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    GOsExt::_Sleep(toInt(L, 2));
    return 0;
}

} // namespace

void registerGOsExt(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "getAppName", w_GOsExt_getAppName, "(class) -> string");
    function(L, "getAppVer", w_GOsExt_getAppVer, "(class) -> string");
    function(L, "getAppBuildVer", w_GOsExt_getAppBuildVer, "(class) -> string");
    function(L, "getSysVersion", w_GOsExt_getSysVersion, "(class) -> string");
    function(L, "getToken", w_GOsExt_getToken, "(class) -> string");
    function(L, "getDeviceToken", w_GOsExt_getDeviceToken, "(class) -> string");
    function(L, "getMacAddr", w_GOsExt_getMacAddr, "(class, withSeparators?: boolean) -> string, number");
    function(L, "registerListenNetWork", w_GOsExt_registerListenNetWork, "(class, handler: function, ...)");
    function(L, "openURL", w_GOsExt_openURL, "(class, url: string)");
    function(L, "Sleep", w_GOsExt_Sleep, "(class, seconds: number)");
    endClass(L);
}

} // namespace VELD
