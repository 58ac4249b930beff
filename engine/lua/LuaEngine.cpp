#include "engine/lua/LuaEngine.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaHooks.h"
#include "engine/lua/LuaStack.h"
#include "engine/scene/Menu.h"

#include <string>
#include <utility>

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
    return lua::loadScriptBuffer(state, data.data(), data.size(), fileName) == 0 ? 1 : -1;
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
    if (g_handleOwner && g_handleOwner->onOwnerThread()) {
        lua::forgetObject(g_handleOwner->callState(), object, "Object");
        lua::forgetScriptRetains(object);
    }
}

} // namespace

// coroutine.resume and coroutine.wrap, wrapped so that the engine knows which coroutine runs:
// native code called from inside one must use that coroutine's stack, not the main thread's.
// The wrappers call the library's own resume (an upvalue) in protected mode, so that the entry
// is popped however the resume ends, then pass its results or its error on unchanged.
struct CoroutineTracking {
    static LuaEngine* engineOf(lua_State* L, int upvalue) {
        return static_cast<LuaEngine*>(lua_touserdata(L, lua_upvalueindex(upvalue)));
    }

    // Calls the library resume at index 1 with the coroutine and the arguments above it, with co
    // marked as running. Leaves the library's results: true and the values, or false and the error.
    static void resumeMarked(lua_State* L, LuaEngine* engine, lua_State* co) {
        engine->m_resumed.push_back(co);
        int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
        engine->m_resumed.pop_back();
        if (status != 0)
            lua_error(L); // only the resume's own argument errors get here
    }

    // coroutine.resume(co, ...); upvalues: the library resume, the engine.
    static int resume(lua_State* L) {
        lua_State* co = lua_tothread(L, 1);
        luaL_argcheck(L, co, 1, "coroutine expected");
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        resumeMarked(L, engineOf(L, 2), co);
        return lua_gettop(L);
    }

    // coroutine.wrap(f); upvalues: the library resume, the engine.
    static int wrap(lua_State* L) {
        luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
        lua_State* co = lua_newthread(L);
        lua_pushvalue(L, 1);
        lua_xmove(L, co, 1);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushcclosure(L, callWrapped, 3);
        return 1;
    }

    // The function coroutine.wrap returns; upvalues: the coroutine, the library resume, the engine.
    // Like the library's: the coroutine's results, or its error raised again with the caller's
    // position in front of a text message.
    static int callWrapped(lua_State* L) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_insert(L, 1);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 2);
        resumeMarked(L, engineOf(L, 3), lua_tothread(L, lua_upvalueindex(1)));
        if (!lua_toboolean(L, 1)) {
            lua_settop(L, 2);
            if (lua_isstring(L, 2)) {
                luaL_where(L, 1);
                lua_insert(L, 2);
                lua_concat(L, 2);
            }
            return lua_error(L);
        }
        lua_remove(L, 1);
        return lua_gettop(L);
    }
};

LuaEngine* LuaEngine::installed() {
    return dynamic_cast<LuaEngine*>(scriptEngine());
}

LuaEngine::LuaEngine() : m_state(luaL_newstate()), m_ownerThread(std::this_thread::get_id()) {
    luaL_openlibs(m_state);
    tolua_open(m_state);
    registerEngineBindings(m_state);
    installModuleSearcher();
    installCoroutineTracking();
    lua_settop(m_state, 0);
    g_handleOwner = this;
    Object::addDestructionObserver(forgetDeadObject);
}

LuaEngine::~LuaEngine() {
    if (g_handleOwner == this) {
        Object::removeDestructionObserver(forgetDeadObject);
        g_handleOwner = nullptr;
    }
    lua_close(m_state);
    lua::forgetClassMetatables();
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

void LuaEngine::installCoroutineTracking() {
    lua_getglobal(m_state, "coroutine");
    if (!lua_istable(m_state, -1)) {
        lua_pop(m_state, 1);
        return;
    }
    const std::pair<const char*, lua_CFunction> wrappers[] = {{"resume", CoroutineTracking::resume},
                                                              {"wrap", CoroutineTracking::wrap}};
    lua_getfield(m_state, -1, "resume"); // the library resume, before it is replaced
    for (const auto& wrapper : wrappers) {
        lua_pushvalue(m_state, -1);
        lua_pushlightuserdata(m_state, this);
        lua_pushcclosure(m_state, wrapper.second, 2);
        lua_setfield(m_state, -3, wrapper.first);
    }
    lua_pop(m_state, 2);
}

int LuaEngine::runString(const char* code, std::string* error, const char* fileName) {
    if (!code)
        return 0;
    lua_State* L = callState();
    int top = lua_gettop(L);
    int status = lua::loadScriptText(L, code, fileName);
    if (status == 0)
        status = lua::protectedCall(L, 0, LUA_MULTRET);
    if (status != 0 && error) {
        const char* message = lua_tostring(L, -1);
        *error = message ? message : "(error object is not a string)";
    }
    lua_settop(L, top);
    return status;
}

int LuaEngine::executeString(const char* code, const char* fileName) {
    if (!code)
        return 1;
    int status = runString(code, nullptr, fileName);
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    return status;
}

bool LuaEngine::pushFunctionByHandler(int handler) {
    lua_State* L = callState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

bool LuaEngine::callFunctionByHandler(int handler, int argumentCount, int resultCount) {
    lua_State* L = callState();
    int base = lua_gettop(L) - argumentCount;
    if (handler == 0 || !pushFunctionByHandler(handler)) {
        lua_settop(L, base);
        return false;
    }
    lua_insert(L, base + 1);
    lua::HandlerSpan span(L, base + 1);
    if (lua::protectedCall(L, argumentCount, resultCount) != 0) {
        lua_settop(L, base);
        return false;
    }
    return true;
}

int LuaEngine::executeFunctionByHandler(int handler, int argumentCount) {
    lua_State* L = callState();
    int base = lua_gettop(L) - argumentCount;
    if (handler == 0 || !pushFunctionByHandler(handler)) {
        lua_settop(L, base);
        return 0;
    }
    lua_insert(L, base + 1);
    lua::HandlerSpan span(L, base + 1);
    if (lua::protectedCall(L, argumentCount, 1) != 0) {
        const char* message = lua_tostring(L, -1);
        log("[LUA ERROR] %s", message ? message : "(error object is not a string)");
        lua_settop(L, base);
        return 0;
    }
    int result = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) // a numeric string still gives 0
        result = lua::clampSigned<int>(lua_tonumber(L, -1));
    else if (lua_type(L, -1) == LUA_TBOOLEAN)
        result = lua_toboolean(L, -1) ? 1 : 0;
    lua_settop(L, base);
    return result;
}

int LuaEngine::executeNodeEvent(Node*, int handler, const char* event) {
    lua_pushstring(callState(), event);
    return executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeLayerTouchEvent(Node*, int handler, const char* phase, float x, float y) {
    lua_State* L = callState();
    lua_pushstring(L, phase);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return executeFunctionByHandler(handler, 3);
}

int LuaEngine::executeMenuItemTap(MenuItem* item, int handler) {
    lua_State* L = callState();
    lua_pushnumber(L, item->getTag());
    lua::pushObject(L, item);
    return executeFunctionByHandler(handler, 2);
}

int LuaEngine::executeSchedule(int handler, float elapsed) {
    lua_pushnumber(callState(), elapsed);
    return executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeCallFunc(Node* node, int handler) {
    lua::pushObject(callState(), node);
    return executeFunctionByHandler(handler, 1);
}

void LuaEngine::releaseScriptHandler(int handler) {
    luaL_unref(callState(), LUA_REGISTRYINDEX, handler); // an action may die while a coroutine runs
}

} // namespace engine
