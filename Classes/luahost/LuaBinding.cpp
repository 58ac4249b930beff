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

lua_State* ownerThreadState() {
    engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
    return luaEngine && luaEngine->onOwnerThread() ? luaEngine->callState() : nullptr;
}

} // namespace binding
} // namespace VELD
