// Global script functions of the general utilities.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "util/GUtils.h"

#include "engine/base/Object.h"
#include "engine/lua/LuaArgs.h"
#include "engine/scene/Menu.h"

namespace VELD {

namespace {

using namespace binding;

int lua_strHexToDec(lua_State* L) {
    checkString(L, 1, "strHexToDec");
    checkEnd(L, 2, "strHexToDec");
    pushNumber(L, strHexToDec(toString(L, 1)));
    return 1;
}

int lua_getUtf8Char(lua_State* L) {
    checkString(L, 1, "getUtf8Char");
    checkEnd(L, 2, "getUtf8Char");
    StackCheck guard(L, 1);
    lua_newtable(L);
    const char* text = toString(L, 1);
    if (!text)
        return 1;
    // Text with no lead byte at all (the empty string) is kept at index 0.
    int index = caltUtf8Len(text) == 0 ? 0 : 1;
    for (const std::string& piece : splitUtf8Chars(text)) {
        lua_pushlstring(L, piece.data(), piece.size());
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int lua_makeColor3(lua_State* L) {
    checkNumber(L, 1, "makeColor3");
    checkEnd(L, 2, "makeColor3");
    StackCheck guard(L, 1);
    engine::lua::pushValue(L, makeColor3(toInt(L, 1)));
    return 1;
}

int lua_getMenuItem(lua_State* L) {
    checkObject(L, 1, "Node", "getMenuItem");
    checkNumber(L, 2, "getMenuItem");
    checkEnd(L, 3, "getMenuItem");
    StackCheck guard(L, 1);
    auto* menu = dynamic_cast<engine::Menu*>(engine::lua::toObject<engine::Node>(L, 1));
    engine::MenuItem* item = getMenuItem(menu, toInt(L, 2));
    if (item)
        engine::lua::pushObject(L, item);
    else
        lua_pushnil(L);
    return 1;
}

int lua_getFr(lua_State* L) {
    checkEnd(L, 1, "getFr");
    pushString(L, getFr());
    return 1;
}

int lua_Utf8ToAnsi(lua_State* L) {
    checkString(L, 1, "_Utf8ToAnsi");
    checkEnd(L, 2, "_Utf8ToAnsi");
    lua_pushliteral(L, ""); // no conversion on this platform
    return 1;
}

int lua_pushAutoReleasePool(lua_State* L) {
    checkEnd(L, 1, "pushAutoReleasePool");
    engine::PoolManager::sharedPoolManager()->push();
    return 0;
}

int lua_popAutoReleasePool(lua_State* L) {
    checkEnd(L, 1, "popAutoReleasePool");
    engine::PoolManager::sharedPoolManager()->pop();
    return 0;
}

int lua_getRand(lua_State* L) {
    checkNumber(L, 1, "getRand");
    checkEnd(L, 2, "getRand");
    pushNumber(L, getRand(toInt(L, 1)));
    return 1;
}

int lua_int64Add(lua_State* L) {
    checkString(L, 1, "int64Add");
    checkString(L, 2, "int64Add");
    checkNumber(L, 3, "int64Add", Optional);
    checkEnd(L, 4, "int64Add");
    StackCheck guard(L, 1);
    std::string sum = int64Add(parseInt64(toString(L, 1)), parseInt64(toString(L, 2)), toInt(L, 3, 0));
    lua_pushlstring(L, sum.data(), sum.size());
    return 1;
}

int lua_getMd5(lua_State* L) {
    checkString(L, 1, "getMd5");
    checkNumber(L, 2, "getMd5");
    checkEnd(L, 3, "getMd5");
    StackCheck guard(L, 1);
    std::string digest = getMd5(toString(L, 1), toInt(L, 2));
    lua_pushlstring(L, digest.data(), digest.size());
    return 1;
}

int lua_getTextSize(lua_State* L) {
    checkString(L, 1, "getTextSize");
    checkNumber(L, 2, "getTextSize");
    checkNumber(L, 3, "getTextSize");
    checkNumber(L, 4, "getTextSize");
    checkEnd(L, 5, "getTextSize");
    StackCheck guard(L, 2);
    engine::Size size(toFloat(L, 3), toFloat(L, 4));
    getTextSize(toString(L, 1), toInt(L, 2), size);
    pushNumber(L, size.width);
    pushNumber(L, size.height);
    return 2;
}

// openHttpUrl and setAutoLockScreen take no notice of extra arguments.
int lua_openHttpUrl(lua_State* L) {
    checkString(L, 1, "openHttpUrl");
    openHttpUrl(toString(L, 1));
    return 0;
}

int lua_setAutoLockScreen(lua_State* L) {
    checkBoolean(L, 1, "setAutoLockScreen");
    setAutoLockScreen(toBool(L, 1));
    return 0;
}

int lua_abLog(lua_State* L) {
    checkString(L, 1, "abLog", Optional);
    checkEnd(L, 2, "abLog");
    if (const char* text = toString(L, 1))
        abLog(text);
    return 0;
}

} // namespace

void registerUtilFunctions(lua_State* L) {
    function(L, "getMenuItem", lua_getMenuItem);
    function(L, "strHexToDec", lua_strHexToDec);
    function(L, "getUtf8Char", lua_getUtf8Char);
    function(L, "makeColor3", lua_makeColor3);
    function(L, "getFr", lua_getFr);
    function(L, "_Utf8ToAnsi", lua_Utf8ToAnsi);
    function(L, "pushAutoReleasePool", lua_pushAutoReleasePool);
    function(L, "popAutoReleasePool", lua_popAutoReleasePool);
    function(L, "getRand", lua_getRand);
    function(L, "int64Add", lua_int64Add);
    function(L, "getMd5", lua_getMd5);
    function(L, "getTextSize", lua_getTextSize);
    function(L, "openHttpUrl", lua_openHttpUrl);
    function(L, "setAutoLockScreen", lua_setAutoLockScreen);
    function(L, "abLog", lua_abLog);
}

} // namespace VELD
