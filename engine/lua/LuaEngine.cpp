#include "engine/lua/LuaEngine.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaStack.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Menu.h"

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <tolua++.h>

namespace engine {

namespace {

// Leaves the compiled chunk (and returns 1), an error message (and returns -1), or nothing
// (and returns 0) on the stack. Kept apart from the searcher so that no C++ object is alive when
// the searcher raises its Lua error.
int loadModuleChunk(lua_State* state, const char* fileName) {
    std::string data;
    if (!FileUtils::sharedFileUtils()->getFileData(fileName, data)) {
        log("can not get file data of %s", fileName);
        return 0;
    }
    return luaL_loadbuffer(state, data.data(), data.size(), fileName) == 0 ? 1 : -1;
}

int moduleSearcher(lua_State* state) {
    const char* moduleName = luaL_checkstring(state, 1);
    lua_pushfstring(state, "%s.lua", moduleName);
    const char* fileName = lua_tostring(state, -1);
    int loaded = loadModuleChunk(state, fileName);
    if (loaded == 0)
        return 0;
    if (loaded < 0)
        return luaL_error(state, "error loading module %s from file %s :\n\t%s", moduleName, fileName,
                          lua_tostring(state, -1));
    return 1;
}

// The engine whose state holds script handles on engine objects; GL thread only.
LuaEngine* g_handleOwner = nullptr;

// A script that kept a handle on an object that has died gets nil-like user data, not freed memory.
void forgetDeadObject(Object* object) {
    if (g_handleOwner && g_handleOwner->onOwnerThread())
        lua::forgetObject(g_handleOwner->getLuaState(), object, "Object");
}

} // namespace

LuaEngine* LuaEngine::installed() {
    return dynamic_cast<LuaEngine*>(scriptEngine());
}

LuaEngine::LuaEngine() : m_state(luaL_newstate()), m_ownerThread(std::this_thread::get_id()) {
    luaL_openlibs(m_state);
    tolua_open(m_state);
    registerEngineBindings(m_state);
    installModuleSearcher();
    lua_settop(m_state, 0);
    g_handleOwner = this;
    Object::setDestructionObserver(forgetDeadObject);
}

LuaEngine::~LuaEngine() {
    if (g_handleOwner == this) {
        Object::setDestructionObserver(nullptr);
        g_handleOwner = nullptr;
    }
    lua_close(m_state);
}

void LuaEngine::installModuleSearcher() {
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "loaders");
    if (lua_istable(m_state, -1)) {
        // Shift the entries from the second on up by one, then put ours second.
        for (int i = static_cast<int>(lua_objlen(m_state, -1)); i >= 2; --i) {
            lua_rawgeti(m_state, -1, i);
            lua_rawseti(m_state, -2, i + 1);
        }
        lua_pushcfunction(m_state, moduleSearcher);
        lua_rawseti(m_state, -2, 2);
    }
    lua_pop(m_state, 2);
}

int LuaEngine::executeString(const char* code) {
    if (!code)
        return 1;
    int top = lua_gettop(m_state);
    int status = luaL_loadstring(m_state, code);
    if (status == 0)
        status = lua_pcall(m_state, 0, LUA_MULTRET, 0);
    lua_settop(m_state, top);
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    return status;
}

bool LuaEngine::pushFunctionByHandler(int handler) {
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, handler);
    if (lua_isfunction(m_state, -1))
        return true;
    lua_pop(m_state, 1);
    return false;
}

int LuaEngine::executeFunctionByHandler(int handler, int argumentCount) {
    if (handler == 0 || !pushFunctionByHandler(handler)) {
        lua_pop(m_state, argumentCount);
        return 0;
    }
    int functionIndex = lua_gettop(m_state) - argumentCount;
    lua_insert(m_state, functionIndex);
    if (lua_pcall(m_state, argumentCount, 1, 0) != 0) {
        const char* message = lua_tostring(m_state, -1);
        log("[LUA ERROR] %s", message ? message : "(error object is not a string)");
        lua_settop(m_state, 0);
        return 0;
    }
    int result = 0;
    if (lua_type(m_state, -1) == LUA_TNUMBER) // a numeric string still gives 0
        result = lua::toSigned<int>(lua_tonumber(m_state, -1));
    else if (lua_type(m_state, -1) == LUA_TBOOLEAN)
        result = lua_toboolean(m_state, -1) ? 1 : 0;
    lua_pop(m_state, 1);
    return result;
}

int LuaEngine::executeNodeEvent(Node*, int handler, const char* event) {
    lua_pushstring(m_state, event);
    return executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeLayerTouchEvent(Node*, int handler, const char* phase, float x, float y) {
    lua_pushstring(m_state, phase);
    lua_pushnumber(m_state, x);
    lua_pushnumber(m_state, y);
    return executeFunctionByHandler(handler, 3);
}

int LuaEngine::executeMenuItemTap(MenuItem* item, int handler) {
    lua_pushnumber(m_state, item->getTag());
    lua::pushObject(m_state, item);
    return executeFunctionByHandler(handler, 2);
}

int LuaEngine::executeSchedule(int handler, float elapsed) {
    lua_pushnumber(m_state, elapsed);
    return executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeCallFunc(Node* node, int handler) {
    lua::pushObject(m_state, node);
    return executeFunctionByHandler(handler, 1);
}

void LuaEngine::releaseScriptHandler(int handler) {
    luaL_unref(m_state, LUA_REGISTRYINDEX, handler);
}

} // namespace engine
