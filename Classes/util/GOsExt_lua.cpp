// Script class GOsExt: class-level device and application queries.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "util/GOsExt.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GOsExt";
using namespace binding;

// A query without arguments that returns text.
template <std::string (*Query)()> int textQuery(lua_State* L, const char* op) {
    checkClass(L, 1, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    std::string text = Query();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int getAppName(lua_State* L) {
    return textQuery<GOsExt::getAppName>(L, "getAppName");
}
int getAppVer(lua_State* L) {
    return textQuery<GOsExt::getAppVer>(L, "getAppVer");
}
int getAppBuildVer(lua_State* L) {
    return textQuery<GOsExt::getAppBuildVer>(L, "getAppBuildVer");
}
int getSysVersion(lua_State* L) {
    return textQuery<GOsExt::getSysVersion>(L, "getSysVersion");
}
int getToken(lua_State* L) {
    return textQuery<GOsExt::getToken>(L, "getToken");
}
int getDeviceToken(lua_State* L) {
    return textQuery<GOsExt::getToken>(L, "getDeviceToken");
}

int getMacAddr(lua_State* L) {
    checkClass(L, 1, kClass, "getMacAddr");
    checkBoolean(L, 2, "getMacAddr", Optional);
    checkEnd(L, 3, "getMacAddr");
    StackCheck guard(L, 2);
    int err = 0;
    std::string mac = GOsExt::getMacAddr(err, toBool(L, 2));
    lua_pushlstring(L, mac.data(), mac.size());
    pushNumber(L, err); // the native status, which the query leaves at 0
    return 2;
}

// No check for extra arguments.
int registerListenNetWork(lua_State* L) {
    checkClass(L, 1, kClass, "registerListenNetWork");
    checkHandler(L, 2, "registerListenNetWork");
    GOsExt::setCallBack(static_cast<unsigned>(toHandler(L, 2)));
    return 0;
}

int openURL(lua_State* L) {
    checkClass(L, 1, kClass, "openURL");
    checkString(L, 2, "openURL");
    checkEnd(L, 3, "openURL");
    GOsExt::openURL(toString(L, 2));
    return 0;
}

int Sleep(lua_State* L) {
    checkClass(L, 1, kClass, "Sleep");
    checkNumber(L, 2, "Sleep");
    checkEnd(L, 3, "Sleep");
    GOsExt::_Sleep(toInt(L, 2));
    return 0;
}

} // namespace

void registerGOsExt(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "getAppName", getAppName);
    function(L, "getAppVer", getAppVer);
    function(L, "getAppBuildVer", getAppBuildVer);
    function(L, "getSysVersion", getSysVersion);
    function(L, "getToken", getToken);
    function(L, "getDeviceToken", getDeviceToken);
    function(L, "getMacAddr", getMacAddr);
    function(L, "registerListenNetWork", registerListenNetWork);
    function(L, "openURL", openURL);
    function(L, "Sleep", Sleep);
    endClass(L);
}

} // namespace VELD
