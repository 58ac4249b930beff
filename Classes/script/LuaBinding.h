// The one helper header every script binding of the runtime uses.
//   check...  raises the argument-error text ("#ferror in function '<name>'.") when the argument
//             does not fit; every check runs before any work, in argument order.
//   to...     converts without raising (numbers truncate or saturate).
//   push...   pushes a result.
// Lua errors leave a binding by longjmp: no C++ object with a destructor may be alive at a check.
#pragma once

#include "engine/lua/LuaStack.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

namespace VELD {
namespace binding {

using engine::lua::StackCheck;

enum Presence { Required = 0, Optional = 1 };

// Raisers; they never return.
[[noreturn]] void raiseArgumentError(lua_State* L, const char* op, tolua_Error* err);
[[noreturn]] void raiseInvalidSelf(lua_State* L, const char* op);

// Argument 1 of a class-level call (Class:op()) must be the class table.
void checkClass(lua_State* L, int index, const char* type, const char* op);
// User data of the type or a derived one; nil passes (and converts to nullptr).
void checkObject(lua_State* L, int index, const char* type, const char* op, Presence presence = Required);
void checkNumber(lua_State* L, int index, const char* op, Presence presence = Required);
void checkString(lua_State* L, int index, const char* op, Presence presence = Required);
void checkBoolean(lua_State* L, int index, const char* op, Presence presence = Required);
// A function to be kept as a handler; nil or anything else reports "[not function]".
void checkHandler(lua_State* L, int index, const char* op);
// Nothing at index or after: extra arguments are an error.
void checkEnd(lua_State* L, int index, const char* op);

// The object at index 1 of an instance call; raises the invalid-self text for nil.
template <class T> T* checkSelf(lua_State* L, const char* op) {
    T* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    if (!self)
        raiseInvalidSelf(L, op);
    return self;
}

inline int toInt(lua_State* L, int index, int def = 0) {
    return lua_isnoneornil(L, index) ? def : engine::lua::toSigned<int>(lua_tonumber(L, index));
}
inline long long toInt64(lua_State* L, int index, long long def = 0) {
    return lua_isnoneornil(L, index) ? def : engine::lua::toSigned<long long>(lua_tonumber(L, index));
}
template <class T = unsigned> T toUnsigned(lua_State* L, int index, T def = 0) {
    return lua_isnoneornil(L, index) ? def : engine::lua::toUnsigned<T>(lua_tonumber(L, index));
}
inline float toFloat(lua_State* L, int index, float def = 0) {
    return lua_isnoneornil(L, index) ? def : static_cast<float>(lua_tonumber(L, index));
}
inline double toDouble(lua_State* L, int index, double def = 0) {
    return lua_isnoneornil(L, index) ? def : lua_tonumber(L, index);
}
inline bool toBool(lua_State* L, int index, bool def = false) {
    return lua_isnoneornil(L, index) ? def : lua_toboolean(L, index) != 0;
}
// The string (or number as text) at index; def when absent or nil. len, when given, gets the byte count.
const char* toString(lua_State* L, int index, const char* def = nullptr, size_t* len = nullptr);
template <class T> T* toObject(lua_State* L, int index) { return static_cast<T*>(tolua_tousertype(L, index, nullptr)); }
inline int toHandler(lua_State* L, int index) { return engine::lua::toHandler(L, index); }

inline void pushNumber(lua_State* L, lua_Number value) { lua_pushnumber(L, value); }
inline void pushBool(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
// nil for nullptr.
inline void pushString(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}
// User data of the type, nil for nullptr; Lua never collects it.
inline void pushObject(lua_State* L, void* object, const char* type) {
    if (object)
        tolua_pushusertype(L, object, type);
    else
        lua_pushnil(L);
}

// Registration: a group opens tolua++ and registers at the global level.
void beginGroup(lua_State* L);
void endGroup(lua_State* L);
// A class table with the type name and its base ("" for none), no collector; then its operations.
void beginClass(lua_State* L, const char* type, const char* base);
void endClass(lua_State* L);
inline void function(lua_State* L, const char* name, lua_CFunction fn) { tolua_function(L, name, fn); }
inline void constant(lua_State* L, const char* name, lua_Number value) { tolua_constant(L, name, value); }

} // namespace binding
} // namespace VELD
