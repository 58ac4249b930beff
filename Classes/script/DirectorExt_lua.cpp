// Script class DirectorExt: every operation is class-level.
#include "script/DirectorExt.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include "engine/scene/Scene.h"

namespace VELD {

namespace {

constexpr const char* kClass = "DirectorExt";
using namespace binding;

int getMainScene(lua_State* L) {
    checkClass(L, 1, kClass, "getMainScene");
    checkEnd(L, 2, "getMainScene");
    StackCheck guard(L, 1);
    pushObject(L, DirectorExt::getMainScene());
    return 1;
}

int pushSize(lua_State* L, const engine::Size& size) {
    pushNumber(L, size.width);
    pushNumber(L, size.height);
    return 2;
}

int getWinSize(lua_State* L) {
    checkClass(L, 1, kClass, "getWinSize");
    checkEnd(L, 2, "getWinSize");
    StackCheck guard(L, 2);
    engine::Size size;
    DirectorExt::getWinSize(size);
    return pushSize(L, size);
}

int getScreenSize(lua_State* L) {
    checkClass(L, 1, kClass, "getScreenSize");
    checkEnd(L, 2, "getScreenSize");
    StackCheck guard(L, 2);
    engine::Size size;
    DirectorExt::getScreenSize(size);
    return pushSize(L, size);
}

int isPad(lua_State* L) {
    checkClass(L, 1, kClass, "isPad");
    checkEnd(L, 2, "isPad");
    pushBool(L, DirectorExt::isPad());
    return 1;
}

int getScaleFactor(lua_State* L) {
    checkClass(L, 1, kClass, "getScaleFactor");
    checkEnd(L, 2, "getScaleFactor");
    pushNumber(L, DirectorExt::getScaleFactor());
    return 1;
}

int setScaleFactor(lua_State* L) {
    checkClass(L, 1, kClass, "setScaleFactor");
    checkNumber(L, 2, "setScaleFactor", Optional);
    checkEnd(L, 3, "setScaleFactor");
    DirectorExt::setScaleFactor(toFloat(L, 2, 0));
    return 0;
}

int registerTickHandle(lua_State* L) {
    checkClass(L, 1, kClass, "registerTickHandle");
    checkHandler(L, 2, "registerTickHandle");
    checkNumber(L, 3, "registerTickHandle", Optional);
    checkEnd(L, 4, "registerTickHandle");
    StackCheck guard(L, 1);
    int handler = toHandler(L, 2);
    DirectorExt::registerTickHandle(handler, toUnsigned(L, 3, 0u));
    pushNumber(L, handler);
    return 1;
}

int unregisterTickHandle(lua_State* L) {
    checkClass(L, 1, kClass, "unregisterTickHandle");
    checkNumber(L, 2, "unregisterTickHandle");
    checkEnd(L, 3, "unregisterTickHandle");
    DirectorExt::unregisterTickHandle(toInt(L, 2));
    return 0;
}

int registerOnActive(lua_State* L) {
    checkClass(L, 1, kClass, "registerOnActive");
    checkHandler(L, 2, "registerOnActive");
    checkEnd(L, 3, "registerOnActive");
    DirectorExt::registerOnActive(toHandler(L, 2));
    return 0;
}

int registerUnActive(lua_State* L) {
    checkClass(L, 1, kClass, "registerUnActive");
    checkHandler(L, 2, "registerUnActive");
    checkEnd(L, 3, "registerUnActive");
    DirectorExt::registerUnActive(toHandler(L, 2));
    return 0;
}

int releaseRes(lua_State* L) {
    checkClass(L, 1, kClass, "releaseRes");
    checkEnd(L, 2, "releaseRes");
    DirectorExt::releaseRes();
    return 0;
}

} // namespace

void registerDirectorExt(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "getMainScene", getMainScene);
    function(L, "getWinSize", getWinSize);
    function(L, "getScreenSize", getScreenSize);
    function(L, "isPad", isPad);
    function(L, "getScaleFactor", getScaleFactor);
    function(L, "setScaleFactor", setScaleFactor);
    function(L, "registerTickHandle", registerTickHandle);
    function(L, "unregisterTickHandle", unregisterTickHandle);
    function(L, "registerOnActive", registerOnActive);
    function(L, "registerUnActive", registerUnActive);
    function(L, "releaseRes", releaseRes);
    endClass(L);
}

} // namespace VELD
