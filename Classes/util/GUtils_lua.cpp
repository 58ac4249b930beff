// Global script functions of the general utilities.
#include "luahost/LuaBinding.h"
#include "util/GUtils.h"
#include "util/util_lua.h"

#include "engine/base/Object.h"
#include "engine/lua/LuaArgs.h"
#include "engine/scene/Menu.h"

namespace VELD {

namespace {

using namespace engine::lua;

// Nil is accepted and gives 0, because strHexToDec reads null that way.
int w_strHexToDec(lua_State* L) {
    constexpr const char* op = "strHexToDec";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushNumber(L, strHexToDec(toString(L, 1)));
    return 1;
}

// Returns a table with one character per entry, counted from 1: "aé" gives "a" at 1 and "é" at 2.
// Nil gives an empty table, while the empty string gives a table with "" at index 0.
int w_getUtf8Char(lua_State* L) {
    constexpr const char* op = "getUtf8Char";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    lua_newtable(L);
    const char* text = toString(L, 1);
    if (!text)
        return 1;
    // Text with no lead byte at all (the empty string) is kept at index 0.
    int index = caltUtf8Len(text) == 0 ? 0 : 1;
    for (const std::string& piece : splitUtf8Chars(text)) {
        lua_pushlstring(L, piece.data(), piece.size());
        // The piece is on top of the stack and the table just below it, hence -2. The call pops
        // the piece, so the table is on top again for the next round and for the return.
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int w_makeColor3(lua_State* L) {
    constexpr const char* op = "makeColor3";
    checkNumber(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    // The colour is passed to the script through the pushValue overload for engine values, not as
    // a packed number.
    engine::lua::pushValue(L, makeColor3(toInt(L, 1)));
    return 1;
}

int w_getMenuItem(lua_State* L) {
    constexpr const char* op = "getMenuItem";
    checkObject(L, 1, "Node", op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    // The argument check accepts any Node, so the cast decides whether it is a menu. Another kind
    // of node becomes null here, getMenuItem passes the null on, and the script receives nil.
    auto* menu = dynamic_cast<engine::Menu*>(engine::lua::toObject<engine::Node>(L, 1));
    engine::MenuItem* item = getMenuItem(menu, toInt(L, 2));
    if (item)
        engine::lua::pushObject(L, item);
    else
        lua_pushnil(L);
    return 1;
}

int w_getFr(lua_State* L) {
    checkEnd(L, 1, "getFr");
    StackCheck guard(L, 1);
    pushString(L, getFr());
    return 1;
}

// The argument is still checked, but the result is the empty string whatever the text.
int w__Utf8ToAnsi(lua_State* L) {
    constexpr const char* op = "_Utf8ToAnsi";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    lua_pushliteral(L, ""); // no conversion on this platform
    return 1;
}

// Acts on the pool manager shared with native code, so a script has to match each push with one
// popAutoReleasePool call.
int w_pushAutoReleasePool(lua_State* L) {
    checkEnd(L, 1, "pushAutoReleasePool");
    StackCheck guard(L, 0);
    engine::PoolManager::sharedPoolManager()->push();
    return 0;
}

int w_popAutoReleasePool(lua_State* L) {
    checkEnd(L, 1, "popAutoReleasePool");
    StackCheck guard(L, 0);
    engine::PoolManager::sharedPoolManager()->pop();
    return 0;
}

// Follows getRand's range: 10 gives 0 to 9, and a script that wants 1 to 10 has to add 1 itself.
int w_getRand(lua_State* L) {
    constexpr const char* op = "getRand";
    checkNumber(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushNumber(L, getRand(toInt(L, 1)));
    return 1;
}

// Operands and result travel as decimal text because a Lua number held as a double is exact only
// up to 2^53. "9007199254740992" plus "1" comes back as "9007199254740993", which a double cannot
// hold.
int w_int64Add(lua_State* L) {
    constexpr const char* op = "int64Add";
    const char* a = checkNullableString(L, 1, op);
    const char* b = checkNullableString(L, 2, op);
    // Without a third argument the operation is 0, an addition; 1 subtracts b from a. A nil
    // operand counts as 0.
    int operation = optInt(L, 3, 0, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    std::string sum = int64Add(parseInt64(a), parseInt64(b), operation);
    lua_pushlstring(L, sum.data(), sum.size());
    return 1;
}

int w_getMd5(lua_State* L) {
    constexpr const char* op = "getMd5";
    checkNullableString(L, 1, op);
    // The number is required from the script even though it does not change the digest.
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    std::string digest = getMd5(toString(L, 1), toInt(L, 2));
    lua_pushlstring(L, digest.data(), digest.size());
    return 1;
}

int w_getTextSize(lua_State* L) {
    constexpr const char* op = "getTextSize";
    checkNullableString(L, 1, op);
    checkNumber(L, 2, op);
    checkNumber(L, 3, op);
    checkNumber(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 2);
    // The script's third and fourth arguments seed the size. getTextSize leaves it as it is, so
    // the same width and height go back as the two results.
    engine::Size size(toFloat(L, 3), toFloat(L, 4));
    getTextSize(toString(L, 1), toInt(L, 2), size);
    pushNumber(L, size.width);
    pushNumber(L, size.height);
    return 2;
}

// openHttpUrl and setAutoLockScreen take no notice of extra arguments.
int w_openHttpUrl(lua_State* L) {
    checkNullableString(L, 1, "openHttpUrl");
    StackCheck guard(L, 0);
    openHttpUrl(toString(L, 1));
    return 0;
}

int w_setAutoLockScreen(lua_State* L) {
    // The flag has to be given: there is no default here, unlike the optional arguments elsewhere
    // in these bindings.
    checkBool(L, 1, "setAutoLockScreen");
    StackCheck guard(L, 0);
    setAutoLockScreen(toBool(L, 1));
    return 0;
}

int w_abLog(lua_State* L) {
    constexpr const char* op = "abLog";
    const char* text = optString(L, 1, nullptr, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 0);
    // A missing text writes no line at all, whereas calling the native abLog with null would still
    // append a timestamp with empty text.
    if (text)
        abLog(text);
    return 0;
}

} // namespace

void registerUtilFunctions(lua_State* L) {
    function(L, "getMenuItem", w_getMenuItem, "(menu: Node, tag: number) -> MenuItem?");
    function(L, "strHexToDec", w_strHexToDec, "(text: string) -> number");
    function(L, "getUtf8Char", w_getUtf8Char, "(text: string) -> table");
    function(L, "makeColor3", w_makeColor3, "(rgb: number) -> Color3B");
    function(L, "getFr", w_getFr, "() -> string");
    function(L, "_Utf8ToAnsi", w__Utf8ToAnsi, "(text: string) -> string");
    function(L, "pushAutoReleasePool", w_pushAutoReleasePool, "()");
    function(L, "popAutoReleasePool", w_popAutoReleasePool, "()");
    function(L, "getRand", w_getRand, "(n: number) -> number");
    function(L, "int64Add", w_int64Add, "(a: string, b: string, operation?: number) -> string");
    function(L, "getMd5", w_getMd5, "(text: string, length: number) -> string");
    function(L, "getTextSize", w_getTextSize,
             "(text: string, fontSize: number, width: number, height: number) -> width: number, height: number");
    function(L, "openHttpUrl", w_openHttpUrl, "(url: string, ...)");
    function(L, "setAutoLockScreen", w_setAutoLockScreen, "(autoLock: boolean, ...)");
    function(L, "abLog", w_abLog, "(text?: string)");
}

} // namespace VELD
