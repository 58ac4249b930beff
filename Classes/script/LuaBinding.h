// The one helper header every script binding of the runtime uses. It is the engine's binding
// helper set (engine/lua/LuaArgs.h, where the error texts are built) plus what only the runtime needs.
//   check...  raises the argument-error text ("#ferror in function '<name>'.") when the argument
//             does not fit; every check runs before any work, in argument order.
//   to...     converts without raising (numbers truncate or saturate).
//   push...   pushes a result.
// Lua errors leave a binding by longjmp: no C++ object with a destructor may be alive at a check.
#pragma once

#include "engine/lua/LuaArgs.h"

namespace VELD {
namespace binding {

using engine::lua::Optional;
using engine::lua::Presence;
using engine::lua::Required;
using engine::lua::StackCheck;

using engine::lua::raiseArgumentError;
using engine::lua::raiseInvalidSelf;

using engine::lua::checkBoolean;
using engine::lua::checkEnd;
using engine::lua::checkHandler;
using engine::lua::checkNumber;
using engine::lua::checkObject;
using engine::lua::checkString;
// Argument `index` (1) of a class-level call (Class:op()) must be the class table.
void checkClass(lua_State* L, int index, const char* type, const char* op);

// The native pointer of the user data at index, nullptr for nil. T may be incomplete here.
template <class T> T* toObject(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}
// The object at index 1 of an instance call, after the checks; raises the invalid-self text for nil.
template <class T> T* checkSelf(lua_State* L, const char* op) {
    T* self = toObject<T>(L, 1);
    if (!self)
        raiseInvalidSelf(L, op);
    return self;
}
// The object of an instance call that takes nothing after self.
template <class T> T* checkSelfOnly(lua_State* L, const char* type, const char* op) {
    checkObject(L, 1, type, op);
    checkEnd(L, 2, op);
    return checkSelf<T>(L, op);
}
// The object of an instance call that takes one number after self.
template <class T> T* checkSelfAndNumber(lua_State* L, const char* type, const char* op) {
    checkObject(L, 1, type, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    return checkSelf<T>(L, op);
}

using engine::lua::toBool;
using engine::lua::toFloat;
using engine::lua::toInt;
inline long long toInt64(lua_State* L, int index, long long def = 0) {
    return lua_isnoneornil(L, index) ? def : engine::lua::toSigned<long long>(lua_tonumber(L, index));
}
template <class T = unsigned> T toUnsigned(lua_State* L, int index, T def = 0) {
    return engine::lua::toUInt<T>(L, index, def);
}
inline double toDouble(lua_State* L, int index, double def = 0) {
    return lua_isnoneornil(L, index) ? def : lua_tonumber(L, index);
}
// The string (or number as text) at index; def when absent or nil. len, when given, gets the byte count.
const char* toString(lua_State* L, int index, const char* def = nullptr, size_t* len = nullptr);
inline int toHandler(lua_State* L, int index) {
    return engine::lua::toHandler(L, index);
}

using engine::lua::pushBool;
using engine::lua::pushNumber;
// An engine object as user data of its most derived class, or a native object of the runtime as
// user data of `type`; nil for nullptr. Lua never collects either.
using engine::lua::pushObject;
// nil for nullptr.
inline void pushString(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}

// Registration: a group opens tolua++ and registers at the global level; a class is a table with
// the type name and its base ("" for none) and no collector, holding its operations.
void beginGroup(lua_State* L);
void endGroup(lua_State* L);
inline void beginClass(lua_State* L, const char* type, const char* base) {
    engine::lua::beginClass(L, type, base, nullptr);
}
using engine::lua::endClass;
using engine::lua::function;
inline void constant(lua_State* L, const char* name, lua_Number value) {
    tolua_constant(L, name, value);
}

} // namespace binding
} // namespace VELD
