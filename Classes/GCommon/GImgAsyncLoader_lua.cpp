// Script class GImgAsyncLoader, a singleton.
#include "GCommon/GImgAsyncLoader.h"
#include "GCommon/widget_lua.h"
#include "files/FileHelpers.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

using namespace engine::lua;
constexpr const char* kClass = "GImgAsyncLoader";

// Called on the class, not on an object: scripts get the one loader here and have no create
// function.
int w_GImgAsyncLoader_sharedInst(lua_State* L) {
    constexpr const char* op = "sharedInst";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, GImgAsyncLoader::sharedInst());
    return 1;
}

// loader:op(path, fn) -> -1 when the file does not exist (nothing loads), else 0. The handler is
// taken first, as the loader has always done.
template <void (GImgAsyncLoader::*Load)(const char*, int)> int load(lua_State* L, const char* op) {
    checkObject(L, 1, kClass, op);
    const char* path = checkNullableString(L, 2, op);
    checkFunction(L, 3, op);
    checkEnd(L, 4, op);
    GImgAsyncLoader* self = checkSelf<GImgAsyncLoader>(L, op);
    StackCheck guard(L, 1);
    int handler = toHandler(L, 3);
    // Here 0 means that the file is there, so any other result takes the -1 way out before the
    // loader is asked.
    if (isFileExist(path) != 0) {
        pushNumber(L, -1);
        return 1;
    }
    (self->*Load)(path, handler);
    // A 0 says only that the load was asked for; a later failure shows just as a handler that is
    // not called. For a sheet loaded already, the handler has run before the script sees this 0.
    pushNumber(L, 0);
    return 1;
}

// The loader method is a template argument, so both script functions share one set of checks and
// differ only in the method and the name.
int w_GImgAsyncLoader_addImageAsync(lua_State* L) {
    return load<&GImgAsyncLoader::addImageAsync>(L, "addImageAsync");
}
int w_GImgAsyncLoader_addSpriteFramesWithFileAsync(lua_State* L) {
    return load<&GImgAsyncLoader::addSpriteFramesWithFileAsync>(L, "addSpriteFramesWithFileAsync");
}

} // namespace

void registerGImgAsyncLoader(lua_State* L) {
    addObjectType<GImgAsyncLoader>(kClass, ScriptOwnership::Singleton);
    beginClass(L, kClass, "Object");
    function(L, "sharedInst", w_GImgAsyncLoader_sharedInst, "(class) -> GImgAsyncLoader");
    function(L, "addImageAsync", w_GImgAsyncLoader_addImageAsync,
             "(self, path: string, handler: fun(name: string)) -> number");
    function(L, "addSpriteFramesWithFileAsync", w_GImgAsyncLoader_addSpriteFramesWithFileAsync,
             "(self, sheet: string, handler: fun(name: string)) -> number");
    endClass(L);
}

} // namespace VELD
