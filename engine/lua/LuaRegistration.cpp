// Script names of the engine's classes and value types, registered at the global level when the
// Lua engine object creates its state. Each family has its own Lua<Family>.cpp.
#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"

namespace engine {

namespace lua {
void registerValueTypes(lua_State* L);      // LuaValues.cpp
void registerNodeClasses(lua_State* L);     // LuaNodes.cpp
void registerImageClasses(lua_State* L);    // LuaImages.cpp
void registerTextClasses(lua_State* L);     // LuaText.cpp
void registerDirectorClasses(lua_State* L); // LuaDirector.cpp
void registerActionClasses(lua_State* L);   // LuaActions.cpp
void registerEffectClasses(lua_State* L);   // LuaEffects.cpp
} // namespace lua

void registerEngineBindings(lua_State* state) {
    lua::StackCheck guard(state, 0);
    tolua_module(state, nullptr, 0);
    tolua_beginmodule(state, nullptr);
    lua::registerValueTypes(state);
    lua::registerNodeClasses(state); // Object first: every engine class derives from it
    lua::registerImageClasses(state);
    lua::registerTextClasses(state); // labels are sprites
    lua::registerDirectorClasses(state);
    lua::registerActionClasses(state);
    lua::registerEffectClasses(state);
    tolua_endmodule(state);
    lua::installCheckedCast(state);
    lua::installFastLookup(state);
}

} // namespace engine
