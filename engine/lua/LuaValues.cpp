// Script value types: Point, Size, Rect, Color3B, Color4B, Color4F. Made by calling the class
// (Point(x, y), or Point() for zeros), owned and collected by Lua, fields readable and writable.
#include "engine/lua/LuaArgs.h"

#include <cstdint>

namespace engine {
namespace lua {

namespace {

// Field numbers: floats narrow, colour bytes saturate to 0..255.
template <class F> F fieldFromNumber(lua_Number value);
template <> float fieldFromNumber<float>(lua_Number value) {
    return static_cast<float>(value);
}
template <> uint8_t fieldFromNumber<uint8_t>(lua_Number value) {
    return clampUnsigned<uint8_t>(value);
}

template <class V, class F, F V::*Member> F& member(V& value) {
    return value.*Member;
}
float& rectX(Rect& r) {
    return r.origin.x;
}
float& rectY(Rect& r) {
    return r.origin.y;
}
float& rectWidth(Rect& r) {
    return r.size.width;
}
float& rectHeight(Rect& r) {
    return r.size.height;
}

template <class V, class F, F& (*Ref)(V&), const char* Name> int getField(lua_State* L) {
    V* self = checkSelf<V>(L, Name);
    StackCheck guard(L, 1);
    pushNumber(L, Ref(*self));
    return 1;
}

template <class V, class F, F& (*Ref)(V&), const char* Name> int setField(lua_State* L) {
    checkNumber(L, 2, Name);
    V* self = checkSelf<V>(L, Name);
    StackCheck guard(L, 0);
    Ref(*self) = fieldFromNumber<F>(lua_tonumber(L, 2));
    return 0;
}

template <class V, class F, F& (*Ref)(V&), const char* Name> void field(lua_State* L) {
    variable(L, Name, getField<V, F, Ref, Name>, setField<V, F, Ref, Name>, "number");
}

// The class call: argument 1 is the class table, then either no numbers or all `count` of them.
template <class V> void checkConstruction(lua_State* L, int count) {
    const char* op = ValueType<V>::name;
    checkClass(L, op, op);
    if (lua_gettop(L) >= 2)
        for (int i = 0; i < count; ++i)
            checkNumber(L, 2 + i, op);
    checkEnd(L, 2 + count, op);
}

int newPoint(lua_State* L) {
    checkConstruction<Point>(L, 2);
    StackCheck guard(L, 1);
    pushValue(L, Point(toFloat(L, 2), toFloat(L, 3)));
    return 1;
}

int newSize(lua_State* L) {
    checkConstruction<Size>(L, 2);
    StackCheck guard(L, 1);
    pushValue(L, Size(toFloat(L, 2), toFloat(L, 3)));
    return 1;
}

int newRect(lua_State* L) {
    checkConstruction<Rect>(L, 4);
    StackCheck guard(L, 1);
    pushValue(L, Rect(toFloat(L, 2), toFloat(L, 3), toFloat(L, 4), toFloat(L, 5)));
    return 1;
}

int newColor3B(lua_State* L) {
    checkConstruction<Color3B>(L, 3);
    StackCheck guard(L, 1);
    pushValue(L, Color3B(toUnsigned<uint8_t>(L, 2), toUnsigned<uint8_t>(L, 3), toUnsigned<uint8_t>(L, 4)));
    return 1;
}

int newColor4B(lua_State* L) {
    checkConstruction<Color4B>(L, 4);
    StackCheck guard(L, 1);
    pushValue(L, Color4B(toUnsigned<uint8_t>(L, 2), toUnsigned<uint8_t>(L, 3), toUnsigned<uint8_t>(L, 4),
                         toUnsigned<uint8_t>(L, 5)));
    return 1;
}

int newColor4F(lua_State* L) {
    checkConstruction<Color4F>(L, 4);
    StackCheck guard(L, 1);
    pushValue(L, Color4F(toFloat(L, 2), toFloat(L, 3), toFloat(L, 4), toFloat(L, 5)));
    return 1;
}

constexpr char kX[] = "x";
constexpr char kY[] = "y";
constexpr char kWidth[] = "width";
constexpr char kHeight[] = "height";
constexpr char kR[] = "r";
constexpr char kG[] = "g";
constexpr char kB[] = "b";
constexpr char kA[] = "a";

// signature: of the class call, which tolua++ makes as Class[".call"](Class, ...) for Class(...).
template <class V> void beginValueClass(lua_State* L, lua_CFunction construct, const char* signature) {
    beginClass(L, ValueType<V>::name, "", collectValue<V>);
    function(L, ".call", construct, signature); // tolua++'s place for it; the class's __call reaches it directly
}

// Class(...) calls the constructor straight from the script, not through tolua++'s class-call
// event (a C function that calls Class[".call"] in turn): the constructor's caller is then the
// script, so an argument error carries the script's file and line, as every binding's does. The
// class table gets a metatable of its own for that: a copy of tolua++'s common one, with __call
// set to the class's ".call".
void callConstructorDirectly(lua_State* L, const char* type) {
    StackCheck guard(L, 0);
    luaL_getmetatable(L, type); // the class table
    lua_newtable(L);
    if (lua_getmetatable(L, -2)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -5);
        }
        if (lua_getmetatable(L, -1)) // the common one's own chain, should it have one
            lua_setmetatable(L, -3);
        lua_pop(L, 1);
    }
    lua_pushliteral(L, ".call");
    lua_rawget(L, -3);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

template <class V> void endValueClass(lua_State* L) {
    endClass(L);
    callConstructorDirectly(L, ValueType<V>::name);
}

} // namespace

void registerValueTypes(lua_State* L) {
    beginValueClass<Point>(L, newPoint, "(class, x: number, y: number) -> Point; (class) -> Point");
    field<Point, float, member<Point, float, &Point::x>, kX>(L);
    field<Point, float, member<Point, float, &Point::y>, kY>(L);
    endValueClass<Point>(L);

    beginValueClass<Size>(L, newSize, "(class, width: number, height: number) -> Size; (class) -> Size");
    field<Size, float, member<Size, float, &Size::width>, kWidth>(L);
    field<Size, float, member<Size, float, &Size::height>, kHeight>(L);
    endValueClass<Size>(L);

    beginValueClass<Rect>(L, newRect,
                          "(class, x: number, y: number, width: number, height: number) -> Rect; (class) -> Rect");
    field<Rect, float, rectX, kX>(L);
    field<Rect, float, rectY, kY>(L);
    field<Rect, float, rectWidth, kWidth>(L);
    field<Rect, float, rectHeight, kHeight>(L);
    endValueClass<Rect>(L);

    beginValueClass<Color3B>(L, newColor3B, "(class, r: number, g: number, b: number) -> Color3B; (class) -> Color3B");
    field<Color3B, uint8_t, member<Color3B, uint8_t, &Color3B::r>, kR>(L);
    field<Color3B, uint8_t, member<Color3B, uint8_t, &Color3B::g>, kG>(L);
    field<Color3B, uint8_t, member<Color3B, uint8_t, &Color3B::b>, kB>(L);
    endValueClass<Color3B>(L);

    beginValueClass<Color4B>(L, newColor4B,
                             "(class, r: number, g: number, b: number, a: number) -> Color4B; (class) -> Color4B");
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::r>, kR>(L);
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::g>, kG>(L);
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::b>, kB>(L);
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::a>, kA>(L);
    endValueClass<Color4B>(L);

    beginValueClass<Color4F>(L, newColor4F,
                             "(class, r: number, g: number, b: number, a: number) -> Color4F; (class) -> Color4F");
    field<Color4F, float, member<Color4F, float, &Color4F::r>, kR>(L);
    field<Color4F, float, member<Color4F, float, &Color4F::g>, kG>(L);
    field<Color4F, float, member<Color4F, float, &Color4F::b>, kB>(L);
    field<Color4F, float, member<Color4F, float, &Color4F::a>, kA>(L);
    endValueClass<Color4F>(L);
}

} // namespace lua
} // namespace engine
