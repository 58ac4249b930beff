// The script module groups, registered in this order at start-up.
#include "script/GLuaExt.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

namespace VELD {

namespace {

void registerGLuaExtGroup(lua_State* L) {
    binding::beginGroup(L);
    registerDirectorExt(L);
    registerClockFunctions(L);
    registerGameLoader(L);
    binding::endGroup(L);
}

} // namespace

void registerScriptModules(lua_State* L) {
    if (!L)
        return;
    registerGLuaExtGroup(L); // 1
    registerLuax(L);         // 5
    lua_settop(L, 0);
}

} // namespace VELD
