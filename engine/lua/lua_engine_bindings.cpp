// Script names of the engine's classes and value types.
#include "engine/lua/LuaEngine.h"

#include "engine/base/Director.h"
#include "engine/lua/LuaStack.h"
#include "engine/scene/Menu.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

namespace engine {

void registerEngineBindings(lua_State* state) {
    tolua_usertype(state, "Object");
    tolua_usertype(state, "Node");
    tolua_usertype(state, "Scene");
    tolua_usertype(state, "Layer");
    tolua_usertype(state, "LayerColor");
    tolua_usertype(state, "Menu");
    tolua_usertype(state, "MenuItem");
    tolua_module(state, nullptr, 0);
    tolua_beginmodule(state, nullptr);
    tolua_cclass(state, "Object", "Object", "", nullptr);
    tolua_cclass(state, "Node", "Node", "Object", nullptr);
    tolua_cclass(state, "Scene", "Scene", "Node", nullptr);
    tolua_cclass(state, "Layer", "Layer", "Node", nullptr);
    tolua_cclass(state, "LayerColor", "LayerColor", "Layer", nullptr);
    tolua_cclass(state, "Menu", "Menu", "Layer", nullptr);
    tolua_cclass(state, "MenuItem", "MenuItem", "Node", nullptr);
    tolua_endmodule(state);
}

} // namespace engine
