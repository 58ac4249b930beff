// The verbs every script binding uses, the engine's and the runtime's alike:
//   check...  takes a required argument, raising the argument-error text ("#ferror in function
//             '<op>'.") when it does not fit;
//   opt...    takes an argument that may be absent, giving the default then (a present argument
//             must fit, as for check...);
//   to...     converts a value already checked, without raising;
//   push...   pushes a result.
// `op` is the operation's Lua name, written once per binding function and always the last
// parameter. Checks run before any work, in argument order; the error texts are built in
// LuaArgs.cpp and nowhere else. A Lua error leaves a binding by longjmp: no C++ object with a
// destructor may be alive at a check.
//
// Engine objects (everything derived from Object) are handed to Lua as user data holding their
// address, typed with the most derived registered class, never collected. Value types (Point,
// Size, Rect, colours) are copies owned and collected by Lua.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Types.h"
#include "engine/lua/LuaSignature.h"
#include "engine/lua/LuaStack.h"

#include <cstddef>
#include <string>
#include <type_traits>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

namespace engine {
namespace lua {

// ---- Raisers; they never return.
[[noreturn]] void raiseArgumentError(lua_State* L, const char* op, tolua_Error* err);
[[noreturn]] void raiseInvalidSelf(lua_State* L, const char* op);

// Number arguments convert with clampSigned / clampUnsigned (LuaStack.h).

// ---- Checks.
// Argument 1 of a class-level call (Class:op()) must be the class table itself.
void checkClass(lua_State* L, const char* type, const char* op);
// User data of the type or one derived from it; nil passes (toObject then gives nullptr).
void checkObject(lua_State* L, int index, const char* type, const char* op);
// checkNumber for anything but a number: a numeric string converts, the rest raises.
lua_Number checkConvertedNumber(lua_State* L, int index, const char* op);
inline lua_Number checkNumber(lua_State* L, int index, const char* op) {
    return lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) : checkConvertedNumber(L, index, op);
}
inline int checkInt(lua_State* L, int index, const char* op) {
    return clampSigned<int>(checkNumber(L, index, op));
}
inline long long checkInt64(lua_State* L, int index, const char* op) {
    return clampSigned<long long>(checkNumber(L, index, op));
}
template <class T = unsigned> T checkUnsigned(lua_State* L, int index, const char* op) {
    return clampUnsigned<T>(checkNumber(L, index, op));
}
inline float checkFloat(lua_State* L, int index, const char* op) {
    return static_cast<float>(checkNumber(L, index, op));
}
bool checkBool(lua_State* L, int index, const char* op);
// The string (a number counts, as its text); len, when given, gets the byte count. Never null:
// nil is refused, unlike tolua++'s own check.
const char* checkString(lua_State* L, int index, const char* op, size_t* len = nullptr);
// The same, but nil passes as nullptr (tolua++'s rule), for operations that give a result of
// their own for a missing text.
const char* checkNullableString(lua_State* L, int index, const char* op, size_t* len = nullptr);
// A function to be kept as a handler (taken with toHandler once every check has passed); nil or
// anything else reports the type "[not function]".
void checkFunction(lua_State* L, int index, const char* op);
// Nothing at index or after: extra arguments are an error.
[[noreturn]] void raiseExtraArgument(lua_State* L, int index, const char* op);
inline void checkEnd(lua_State* L, int index, const char* op) {
    if (lua_gettop(L) >= index)
        raiseExtraArgument(L, index, op);
}

// ---- Optional arguments: absent gives the default; nil counts as absent for objects, texts and
// booleans (tolua++ lets nil through for those), and is refused for numbers.
void optObject(lua_State* L, int index, const char* type, const char* op);
lua_Number optNumber(lua_State* L, int index, lua_Number def, const char* op);
inline int optInt(lua_State* L, int index, int def, const char* op) {
    return lua_isnone(L, index) ? def : checkInt(L, index, op);
}
inline long long optInt64(lua_State* L, int index, long long def, const char* op) {
    return lua_isnone(L, index) ? def : checkInt64(L, index, op);
}
template <class T = unsigned> T optUnsigned(lua_State* L, int index, T def, const char* op) {
    return lua_isnone(L, index) ? def : checkUnsigned<T>(L, index, op);
}
inline float optFloat(lua_State* L, int index, float def, const char* op) {
    return lua_isnone(L, index) ? def : checkFloat(L, index, op);
}
bool optBool(lua_State* L, int index, bool def, const char* op);
const char* optString(lua_State* L, int index, const char* def, const char* op, size_t* len = nullptr);

// ---- Conversions of checked values.
// The native pointer of the user data at index; nullptr for nil or none.
template <class T> T* toObject(lua_State* L, int index) {
    // User data holds the object's address; anything else (nil, none) is tolua++'s to answer.
    void* address = lua_type(L, index) == LUA_TUSERDATA ? *static_cast<void**>(lua_touserdata(L, index))
                                                        : tolua_tousertype(L, index, nullptr);
    if constexpr (std::is_base_of<Object, T>::value)
        return static_cast<T*>(static_cast<Object*>(address));
    else
        return static_cast<T*>(address);
}
inline lua_Number toNumber(lua_State* L, int index) {
    return lua_tonumber(L, index);
}
inline int toInt(lua_State* L, int index) {
    return clampSigned<int>(lua_tonumber(L, index));
}
inline long long toInt64(lua_State* L, int index) {
    return clampSigned<long long>(lua_tonumber(L, index));
}
template <class T = unsigned> T toUnsigned(lua_State* L, int index) {
    return clampUnsigned<T>(lua_tonumber(L, index));
}
inline float toFloat(lua_State* L, int index) {
    return static_cast<float>(lua_tonumber(L, index));
}
inline bool toBool(lua_State* L, int index) {
    return lua_toboolean(L, index) != 0;
}
// The string at index (numbers as their text); nullptr for anything else.
inline const char* toString(lua_State* L, int index, size_t* len = nullptr) {
    return lua_tolstring(L, index, len);
}
// Keeps the function at index in the registry and returns the new handler (> 0).
inline int toHandler(lua_State* L, int index) {
    lua_pushvalue(L, index);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// ---- Self.
// The object at index 1 of an instance call, once every check has passed; raises the
// invalid-self text for nil.
template <class T> T* checkSelf(lua_State* L, const char* op) {
    T* self = toObject<T>(L, 1);
    if (!self)
        raiseInvalidSelf(L, op);
    return self;
}
// The object of an instance call that takes nothing after self.
template <class T> T* checkOnlySelf(lua_State* L, const char* type, const char* op) {
    checkObject(L, 1, type, op);
    checkEnd(L, 2, op);
    return checkSelf<T>(L, op);
}

// ---- Value types.
template <class V> struct ValueType;
template <> struct ValueType<Point> { static constexpr const char* name = "Point"; };
template <> struct ValueType<Size> { static constexpr const char* name = "Size"; };
template <> struct ValueType<Rect> { static constexpr const char* name = "Rect"; };
template <> struct ValueType<Color3B> { static constexpr const char* name = "Color3B"; };
template <> struct ValueType<Color4B> { static constexpr const char* name = "Color4B"; };
template <> struct ValueType<Color4F> { static constexpr const char* name = "Color4F"; };

// A value-type argument (a Point, a Size...): user data of the type; nil is refused. The
// reference lives as long as the Lua value does.
// A value-type argument that checkValue accepted.
template <class V> const V& toValue(lua_State* L, int index) {
    return *static_cast<const V*>(tolua_tousertype(L, index, nullptr));
}
void checkValue(lua_State* L, int index, const char* type, const char* op);
template <class V> const V& checkValue(lua_State* L, int index, const char* op) {
    checkValue(L, index, ValueType<V>::name, op);
    return toValue<V>(L, index);
}
// A copy of the value, owned and collected by Lua.
template <class V> void pushValue(lua_State* L, const V& value) {
    tolua_pushusertype_and_takeownership(L, new V(value), ValueType<V>::name);
}
// The collector of a Lua-owned value type (given to beginClass).
template <class V> int collectValue(lua_State* L) {
    delete static_cast<V*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// ---- Results.
inline void pushNumber(lua_State* L, lua_Number value) {
    lua_pushnumber(L, value);
}
inline void pushBool(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
}
// nil for nullptr.
inline void pushString(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}
inline void pushString(lua_State* L, const char* data, size_t length) {
    lua_pushlstring(L, data, length);
}
inline void pushString(lua_State* L, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
}
// An engine object as user data of its most derived registered class (see addObjectType), nil
// for nullptr; Lua never collects it.
void pushObject(lua_State* L, Object* object);
// A native object that is not an engine Object (a pooled buffer, a singleton service), as user
// data of the type; nil for nullptr.
void pushObject(lua_State* L, void* object, const char* type);

// ---- Object lifetimes.
// Retains and releases made by scripts: a script may release only what it retained. A release
// without a retain of its own is logged ("release of an object the script does not own: <class>")
// and ignored; singletons ignore both. forgetScriptRetains drops the count of a dying object.
void scriptRetain(Object* object);
void scriptRelease(Object* object);
void forgetScriptRetains(Object* object);

// Forgets the script handle on a native object that is being destroyed or is going back to its
// pool: the user datum Lua may still hold then converts to nullptr (as nil does), so a script
// that kept it gets the invalid-self error instead of reaching freed or reused memory. type
// names the class (any class of its hierarchy). Works from any coroutine's state.
void forgetObject(lua_State* L, void* address, const char* type);

// An object lent to a script for one call: pushLent pushes it as pushObject does, endLoan makes
// its user datum convert to nullptr (the invalid-self error for a script that kept it) but keeps
// it in its class's table, so the next pushLent gives the same datum again instead of making one.
// An object whose address may be reused is forgotten (forgetObject) before its memory goes.
void pushLent(lua_State* L, void* object, const char* type);
void endLoan(lua_State* L, void* object, const char* type);

// How scripts may hold an object of a class: counted (retain and release pair up; a release the
// script never retained is refused) or a singleton (both are ignored).
enum class ScriptOwnership { Counted, Singleton };

// Makes a registered class name known to pushObject, to the cast check and to retain/release. A
// class must be added after its bases; the most recently added class an object belongs to names
// it. Adding a name twice has no effect; the name must outlive the process (a literal).
void addObjectType(const char* name, bool (*belongs)(Object*), ScriptOwnership ownership);
template <class T> void addObjectType(const char* name, ScriptOwnership ownership = ScriptOwnership::Counted) {
    addObjectType(
        name, [](Object* object) { return dynamic_cast<T*>(object) != nullptr; }, ownership);
}
// Whether the most derived added class of the object is a singleton.
bool isScriptSingleton(Object* object);
// Makes method lookup on every class registered so far fast, with tolua++'s answers (LuaLookup.cpp):
// on an object of a class whose inheritance chain has no fields, and which has no peer (no field a
// script put on it), the VM looks the key up in the class tables itself, with no C call; an object
// with a peer, and one of a class with fields, gets a C lookup that reads the peer first. Safe to
// call again after more classes are registered; classes already done are left alone.
void installFastLookup(lua_State* L);
// Takes the peer (the fields scripts put on it) off the user datum an object has, if it has one:
// for an object going back to its pool, whose next user gets the same datum.
void dropPeer(lua_State* L, void* object, const char* type);
// Forgets the class metatables the checks remember; the Lua engine calls it when its state closes.
void forgetClassMetatables();

// Replaces tolua.cast with one that refuses to give an object a class it does not have: a cast to
// the object's own class or a base goes through as before; to a derived class only when the
// engine's type registry confirms the native object is one; otherwise the object comes back with
// its true class (so the next instance check reports it) and anything that is not one of our
// objects gives nil.
void installCheckedCast(lua_State* L);
// The name pushObject gives the object ("Object" when no added class fits better).
const char* objectTypeName(Object* object);

// ---- Common shapes of instance operations bound to a member function: argument 1 is user data
// of `type`, then no argument or one; the checks, the invalid-self text and the stack guard.
template <class M> struct MemberOf;
template <class T, class R> struct MemberOf<R (T::*)() const> {
    using Class = T;
    using Result = R;
};
template <class T, class R> struct MemberOf<R (T::*)()> {
    using Class = T;
    using Result = R;
};
template <class T> struct MemberOf<void (T::*)()> { using Class = T; };
template <class T, class A> struct MemberOf<void (T::*)(A)> {
    using Class = T;
    using Argument = std::decay_t<A>;
};
template <class T, class A, class B> struct MemberOf<void (T::*)(A, B)> {
    using Class = T;
    using First = std::decay_t<A>;
    using Second = std::decay_t<B>;
};

// An argument of a bound member function: a boolean, or a number converted by the parameter's type.
template <class A> A checkArgument(lua_State* L, int index, const char* op) {
    if constexpr (std::is_same<A, bool>::value)
        return checkBool(L, index, op);
    else if constexpr (std::is_floating_point<A>::value)
        return static_cast<A>(checkNumber(L, index, op));
    else if constexpr (std::is_signed<A>::value)
        return clampSigned<A>(checkNumber(L, index, op));
    else
        return clampUnsigned<A>(checkNumber(L, index, op));
}

// obj:op() returning a number or a boolean (a reader that consumes counts too).
template <auto Get> int bindGetter(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Get)>;
    auto* self = checkOnlySelf<typename Info::Class>(L, type, op);
    StackCheck guard(L, 1);
    if constexpr (std::is_same<typename Info::Result, bool>::value)
        pushBool(L, (self->*Get)());
    else
        pushNumber(L, static_cast<lua_Number>((self->*Get)()));
    return 1;
}

// obj:op() returning a value type (a Point, a Size, a colour...), pushed as a copy owned by Lua.
template <auto Get> int bindValueGetter(lua_State* L, const char* type, const char* op) {
    auto* self = checkOnlySelf<typename MemberOf<decltype(Get)>::Class>(L, type, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}

// obj:op() returning an engine object, nil for none.
template <auto Get> int bindObjectGetter(lua_State* L, const char* type, const char* op) {
    auto* self = checkOnlySelf<typename MemberOf<decltype(Get)>::Class>(L, type, op);
    StackCheck guard(L, 1);
    pushObject(L, (self->*Get)());
    return 1;
}

// obj:op(v) taking a boolean or a number (converted by the parameter's type), returning nothing.
template <auto Set> int bindSetter(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Set)>;
    using A = typename Info::Argument;
    checkObject(L, 1, type, op);
    A value = checkArgument<A>(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<typename Info::Class>(L, op);
    StackCheck guard(L, 0);
    (self->*Set)(value);
    return 0;
}

// obj:op(a, b) taking two booleans or numbers, returning nothing.
template <auto Set> int bindSetter2(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Set)>;
    checkObject(L, 1, type, op);
    typename Info::First first = checkArgument<typename Info::First>(L, 2, op);
    typename Info::Second second = checkArgument<typename Info::Second>(L, 3, op);
    checkEnd(L, 4, op);
    auto* self = checkSelf<typename Info::Class>(L, op);
    StackCheck guard(L, 0);
    (self->*Set)(first, second);
    return 0;
}

// obj:op() with no result.
template <auto Do> int bindAction(lua_State* L, const char* type, const char* op) {
    auto* self = checkOnlySelf<typename MemberOf<decltype(Do)>::Class>(L, type, op);
    StackCheck guard(L, 0);
    (self->*Do)();
    return 0;
}

// ---- Registration at the global level: a class table with the type name and its base ("" for
// none), with a collector for Lua-owned value types only; then its operations, each with its
// signature (function and variable, LuaSignature.h).
void beginClass(lua_State* L, const char* type, const char* base, lua_CFunction collector = nullptr);
void endClass(lua_State* L);
inline void constant(lua_State* L, const char* name, lua_Number value) {
    tolua_constant(L, name, value);
}

} // namespace lua
} // namespace engine
