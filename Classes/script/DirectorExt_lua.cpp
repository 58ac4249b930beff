// Script class DirectorExt: every operation is class-level; and the calls of the tick and
// activation handlers.
#include "luahost/LuaBinding.h"
#include "script/DirectorExt.h"
#include "script/script_lua.h"

#include "engine/lua/LuaArgs.h"
#include "engine/scene/Scene.h"

namespace VELD {

namespace {

// Registration and the checkClass calls share this constant, so the name that scripts see and the
// name that is checked stay the same.
constexpr const char* kClass = "DirectorExt";
using namespace engine::lua;

void callDue(int handler) {
    // The 0 is the number of arguments pushed: tick and activation handlers are called without
    // any.
    binding::callHandler(handler, [](lua_State*) { return 0; });
}

constexpr DirectorExtEvents kScriptEvents = {callDue};

int w_DirectorExt_getMainScene(lua_State* L) {
    constexpr const char* op = "getMainScene";
    // Index 1 holds the class, so a script's own arguments start at index 2. An operation without
    // arguments therefore passes 2 to checkEnd, and one with a single argument passes 3.
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    // The number given to the guard equals the number of values the function returns; keep the two
    // in step when changing a wrapper.
    StackCheck guard(L, 1);
    pushObject(L, DirectorExt::getMainScene());
    return 1;
}

// Width and height go back as two separate results, width first, not as a table. The returned
// count has to match the 2 that both callers give their StackCheck.
int pushSize(lua_State* L, const engine::Size& size) {
    pushNumber(L, size.width);
    pushNumber(L, size.height);
    return 2;
}

int w_DirectorExt_getWinSize(lua_State* L) {
    constexpr const char* op = "getWinSize";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 2);
    engine::Size size;
    DirectorExt::getWinSize(size);
    return pushSize(L, size);
}

int w_DirectorExt_getScreenSize(lua_State* L) {
    constexpr const char* op = "getScreenSize";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 2);
    engine::Size size;
    DirectorExt::getScreenSize(size);
    return pushSize(L, size);
}

int w_DirectorExt_isPad(lua_State* L) {
    constexpr const char* op = "isPad";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushBool(L, DirectorExt::isPad());
    return 1;
}

int w_DirectorExt_getScaleFactor(lua_State* L) {
    constexpr const char* op = "getScaleFactor";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushNumber(L, DirectorExt::getScaleFactor());
    return 1;
}

int w_DirectorExt_setScaleFactor(lua_State* L) {
    constexpr const char* op = "setScaleFactor";
    checkClass(L, kClass, op);
    float factor = optFloat(L, 2, 0, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    DirectorExt::setScaleFactor(factor);
    return 0;
}

int w_DirectorExt_registerTickHandle(lua_State* L) {
    constexpr const char* op = "registerTickHandle";
    checkClass(L, kClass, op);
    checkFunction(L, 2, op);
    // When the interval is left out it is 0, which makes the handler due in every tick pass.
    unsigned interval = optUnsigned(L, 3, 0u, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    // The function is turned into a handler number only after the argument checks above.
    int handler = toHandler(L, 2);
    DirectorExt::registerTickHandle(handler, interval);
    // The script has to keep this number: unregisterTickHandle takes it, not the function, to find
    // the handle.
    pushNumber(L, handler);
    return 1;
}

int w_DirectorExt_unregisterTickHandle(lua_State* L) {
    constexpr const char* op = "unregisterTickHandle";
    checkClass(L, kClass, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    DirectorExt::unregisterTickHandle(toInt(L, 2));
    return 0;
}

int w_DirectorExt_registerOnActive(lua_State* L) {
    constexpr const char* op = "registerOnActive";
    checkClass(L, kClass, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    // There is one slot for this event, so a second registration replaces the first handler.
    DirectorExt::registerOnActive(toHandler(L, 2));
    return 0;
}

int w_DirectorExt_registerUnActive(lua_State* L) {
    constexpr const char* op = "registerUnActive";
    checkClass(L, kClass, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    // This slot is separate from the one for registerOnActive; setting either leaves the other
    // alone.
    DirectorExt::registerUnActive(toHandler(L, 2));
    return 0;
}

int w_DirectorExt_releaseRes(lua_State* L) {
    constexpr const char* op = "releaseRes";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 0);
    // Covers tick handles only: both activation handlers stay registered. A tick handler may call
    // this, since the running pass then deletes the handles at its end.
    DirectorExt::releaseRes();
    return 0;
}

} // namespace

void registerDirectorExt(lua_State* L) {
    DirectorExt::setEvents(kScriptEvents);
    beginClass(L, kClass, "");
    function(L, "getMainScene", w_DirectorExt_getMainScene, "(class) -> Scene?");
    function(L, "getWinSize", w_DirectorExt_getWinSize, "(class) -> width: number, height: number");
    function(L, "getScreenSize", w_DirectorExt_getScreenSize, "(class) -> width: number, height: number");
    function(L, "isPad", w_DirectorExt_isPad, "(class) -> boolean");
    function(L, "getScaleFactor", w_DirectorExt_getScaleFactor, "(class) -> number");
    function(L, "setScaleFactor", w_DirectorExt_setScaleFactor, "(class, factor?: number)");
    function(L, "registerTickHandle", w_DirectorExt_registerTickHandle,
             "(class, handler: fun(), interval?: number) -> number");
    function(L, "unregisterTickHandle", w_DirectorExt_unregisterTickHandle, "(class, handle: number)");
    function(L, "registerOnActive", w_DirectorExt_registerOnActive, "(class, handler: fun())");
    function(L, "registerUnActive", w_DirectorExt_registerUnActive, "(class, handler: fun())");
    function(L, "releaseRes", w_DirectorExt_releaseRes, "(class)");
    endClass(L);
}

} // namespace VELD
