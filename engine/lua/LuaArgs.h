// The helpers every binding of the engine's own classes uses (the engine's counterpart of the
// runtime's binding header; the engine never includes the runtime's).
//   check...  raises the argument-error text ("#ferror in function '<name>'.") when the argument
//             does not fit; every check runs before any work, in argument order.
//   to...     converts without raising (signed numbers truncate, unsigned ones saturate).
//   push...   pushes a result.
// Lua errors leave a binding by longjmp: no C++ object with a destructor may be alive at a check.
//
// Engine objects (everything derived from Object) are handed to Lua as user data holding their
// Object* address, typed with the most derived registered class name, and never collected.
// Value types (Point, Size, Rect, colours) are copies owned and collected by Lua.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Types.h"
#include "engine/lua/LuaStack.h"

#include <string>
#include <type_traits>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

namespace engine {
namespace lua {

enum Presence { Required = 0, Optional = 1 };

// Raisers; they never return.
[[noreturn]] void raiseArgumentError(lua_State* L, const char* op, tolua_Error* err);
[[noreturn]] void raiseInvalidSelf(lua_State* L, const char* op);

// Argument 1 of a class-level call (Class:op()) must be the class table itself.
void checkClass(lua_State* L, const char* type, const char* op);
// User data of the type or a derived one; nil passes (and converts to nullptr).
void checkObject(lua_State* L, int index, const char* type, const char* op, Presence presence = Required);
// A value-type argument (a Point, a Size...): user data of the type; nil is rejected.
void checkValue(lua_State* L, int index, const char* type, const char* op);
void checkNumber(lua_State* L, int index, const char* op, Presence presence = Required);
void checkString(lua_State* L, int index, const char* op, Presence presence = Required);
void checkBoolean(lua_State* L, int index, const char* op, Presence presence = Required);
// A function to be kept as a handler; nil or anything else reports "[not function]".
void checkHandler(lua_State* L, int index, const char* op);
// Nothing at index or after: extra arguments are an error.
void checkEnd(lua_State* L, int index, const char* op);

// The script name of each value type.
template <class V> struct ValueType;
template <> struct ValueType<Point> { static constexpr const char* name = "Point"; };
template <> struct ValueType<Size> { static constexpr const char* name = "Size"; };
template <> struct ValueType<Rect> { static constexpr const char* name = "Rect"; };
template <> struct ValueType<Color3B> { static constexpr const char* name = "Color3B"; };
template <> struct ValueType<Color4B> { static constexpr const char* name = "Color4B"; };
template <> struct ValueType<Color4F> { static constexpr const char* name = "Color4F"; };

template <class V> void checkValue(lua_State* L, int index, const char* op) {
    checkValue(L, index, ValueType<V>::name, op);
}

// The native pointer of the user data at index; nullptr for nil.
template <class T> T* toObject(lua_State* L, int index) {
    void* address = tolua_tousertype(L, index, nullptr);
    if constexpr (std::is_base_of<Object, T>::value)
        return static_cast<T*>(static_cast<Object*>(address));
    else
        return static_cast<T*>(address);
}

// The object at index 1 of an instance call, after the checks; raises the invalid-self text for nil.
template <class T> T* checkSelf(lua_State* L, const char* op) {
    T* self = toObject<T>(L, 1);
    if (!self)
        raiseInvalidSelf(L, op);
    return self;
}

// A value-type argument that checkValue accepted; it lives as long as the Lua value does.
template <class V> const V& toValue(lua_State* L, int index) {
    return *static_cast<const V*>(tolua_tousertype(L, index, nullptr));
}

inline int toInt(lua_State* L, int index, int def = 0) {
    return lua_isnoneornil(L, index) ? def : toSigned<int>(lua_tonumber(L, index));
}
template <class T = unsigned> T toUInt(lua_State* L, int index, T def = 0) {
    return lua_isnoneornil(L, index) ? def : toUnsigned<T>(lua_tonumber(L, index));
}
inline float toFloat(lua_State* L, int index, float def = 0) {
    return lua_isnoneornil(L, index) ? def : static_cast<float>(lua_tonumber(L, index));
}
inline bool toBool(lua_State* L, int index, bool def = false) {
    return lua_isnoneornil(L, index) ? def : lua_toboolean(L, index) != 0;
}
// The string (or number as text) at index; def when absent or nil.
inline const char* toString(lua_State* L, int index, const char* def = nullptr) {
    return lua_isnoneornil(L, index) ? def : lua_tostring(L, index);
}

inline void pushNumber(lua_State* L, lua_Number value) {
    lua_pushnumber(L, value);
}
inline void pushBool(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
}
inline void pushString(lua_State* L, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
}

// An engine object as user data of its most derived registered class (see addObjectType), nil
// for nullptr; Lua never collects it.
void pushObject(lua_State* L, Object* object);
// A native object that is not an engine Object (a singleton service), as user data of the type.
void pushObject(lua_State* L, void* object, const char* type);
// Forgets the script handle on a native object that is being destroyed: the user datum Lua may
// still hold then converts to nullptr (as nil does), so a script that kept it gets the invalid-self
// error instead of reaching freed memory. type names the class (any class of its hierarchy).
void forgetObject(lua_State* L, void* address, const char* type);
// A copy of the value, owned and collected by Lua.
template <class V> void pushValue(lua_State* L, const V& value) {
    tolua_pushusertype_and_takeownership(L, new V(value), ValueType<V>::name);
}

// The collector of a Lua-owned value type (given to tolua_cclass).
template <class V> int collectValue(lua_State* L) {
    delete static_cast<V*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// Makes a registered class name known to pushObject. A class must be added after its bases; the
// most recently added class an object belongs to names it. Adding a name twice has no effect;
// the name must outlive the process (a literal).
void addObjectType(const char* name, bool (*belongs)(Object*));
template <class T> void addObjectType(const char* name) {
    addObjectType(name, [](Object* object) { return dynamic_cast<T*>(object) != nullptr; });
}
// The name pushObject gives the object ("Object" when no added class fits better).
const char* objectTypeName(Object* object);

// ---- Common shapes of instance operations bound to a member function: argument 1 is user data
// of `type`, then no argument or one; the checks, the invalid-self text and the stack guard as above.
template <class M> struct MemberOf;
template <class T, class R> struct MemberOf<R (T::*)() const> {
    using Class = T;
    using Result = R;
};
template <class T> struct MemberOf<void (T::*)()> { using Class = T; };
template <class T, class A> struct MemberOf<void (T::*)(A)> {
    using Class = T;
    using Argument = std::decay_t<A>;
};

template <class T> T* checkNoArguments(lua_State* L, const char* type, const char* op) {
    checkObject(L, 1, type, op);
    checkEnd(L, 2, op);
    return checkSelf<T>(L, op);
}

// obj:op() returning a number or a boolean.
template <auto Get> int bindGetter(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Get)>;
    auto* self = checkNoArguments<typename Info::Class>(L, type, op);
    StackCheck guard(L, 1);
    if constexpr (std::is_same<typename Info::Result, bool>::value)
        pushBool(L, (self->*Get)());
    else
        pushNumber(L, static_cast<lua_Number>((self->*Get)()));
    return 1;
}

// obj:op(v) taking a boolean or a number (converted by the parameter's type), returning nothing.
template <auto Set> int bindSetter(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Set)>;
    using A = typename Info::Argument;
    checkObject(L, 1, type, op);
    if constexpr (std::is_same<A, bool>::value)
        checkBoolean(L, 2, op);
    else
        checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<typename Info::Class>(L, op);
    StackCheck guard(L, 0);
    if constexpr (std::is_same<A, bool>::value)
        (self->*Set)(toBool(L, 2));
    else if constexpr (std::is_floating_point<A>::value)
        (self->*Set)(static_cast<A>(lua_tonumber(L, 2)));
    else if constexpr (std::is_signed<A>::value)
        (self->*Set)(toSigned<A>(lua_tonumber(L, 2)));
    else
        (self->*Set)(toUnsigned<A>(lua_tonumber(L, 2)));
    return 0;
}

// obj:op() with no result.
template <auto Do> int bindAction(lua_State* L, const char* type, const char* op) {
    auto* self = checkNoArguments<typename MemberOf<decltype(Do)>::Class>(L, type, op);
    StackCheck guard(L, 0);
    (self->*Do)();
    return 0;
}

// Registration at the global level: a class table with the type name and its base ("" for none),
// with a collector for Lua-owned value types only; then its operations.
void beginClass(lua_State* L, const char* type, const char* base, lua_CFunction collector = nullptr);
void endClass(lua_State* L);
inline void function(lua_State* L, const char* name, lua_CFunction fn) {
    tolua_function(L, name, fn);
}

} // namespace lua
} // namespace engine
