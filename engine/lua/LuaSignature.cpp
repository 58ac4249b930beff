#include "engine/lua/LuaSignature.h"

#include "engine/lua/LuaStack.h"

#include <tolua++.h>

namespace engine {
namespace lua {

namespace {

// The registry key of the signature table: function -> light user data (the literal's address).
// Its keys are weak, so a function a script drops is collected as before.
char g_signaturesKey;
// Room for the runtime's functions from the start: growing the table there costs more than the stores.
constexpr int kExpectedFunctions = 1024;

// Pushes the signature table; made on first use when create is set, else nil when there is none.
void pushSignatures(lua_State* L, bool create) {
    lua_pushlightuserdata(L, &g_signaturesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1) || !create)
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, kExpectedFunctions);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &g_signaturesKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Signs table[accessors][name] (a field's getter or setter table), when there is one.
void signAccessor(lua_State* L, int table, const char* accessors, const char* name, const char* type) {
    lua_pushstring(L, accessors);
    lua_rawget(L, table);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1))
            setSignature(L, -1, type);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace

void setSignature(lua_State* L, int index, const char* signature) {
    index = absoluteIndex(L, index);
    StackCheck guard(L, 0);
    pushSignatures(L, true);
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, const_cast<char*>(signature)); // read back as const
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

const char* signatureOf(lua_State* L, int index) {
    index = absoluteIndex(L, index);
    StackCheck guard(L, 0);
    pushSignatures(L, false);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    const char* signature = static_cast<const char*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return signature;
}

void function(lua_State* L, const char* name, lua_CFunction fn, const char* signature) {
    StackCheck guard(L, 0);
    lua_pushstring(L, name);
    lua_pushcfunction(L, fn);
    setSignature(L, -1, signature);
    lua_rawset(L, -3);
}

void functions(lua_State* L, const FunctionEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i)
        function(L, entries[i].name, entries[i].function, entries[i].signature);
}

void variable(lua_State* L, const char* name, lua_CFunction getter, lua_CFunction setter, const char* type) {
    StackCheck guard(L, 0);
    tolua_variable(L, name, getter, setter);
    const int table = lua_gettop(L);
    signAccessor(L, table, ".get", name, type);
    signAccessor(L, table, ".set", name, type);
}

} // namespace lua
} // namespace engine
