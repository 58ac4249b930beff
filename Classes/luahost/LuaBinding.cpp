#include "luahost/LuaBinding.h"

#include "luahost/GLuaExt.h"

#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"

namespace VELD {
namespace binding {

void beginGroup(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
}

void endGroup(lua_State* L) {
    tolua_endmodule(L);
}

void forgetHandle(void* address, const char* type) {
    engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
    if (luaEngine && luaEngine->onOwnerThread())
        engine::lua::forgetObject(luaEngine->callState(), address, type);
}

void endLoan(void* address, const char* type) {
    engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
    if (luaEngine && luaEngine->onOwnerThread())
        engine::lua::endLoan(luaEngine->callState(), address, type);
}

} // namespace binding
} // namespace VELD
