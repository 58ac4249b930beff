// Script value types: Point, Size, Rect, Color3B, Color4B, Color4F. Made by calling the class
// (Point(x, y), or Point() for zeros), owned and collected by Lua, fields readable and writable.
#include "engine/lua/LuaArgs.h"

#include <cstdint>

namespace engine {
namespace lua {

namespace {

// Field numbers: floats narrow, colour bytes saturate to 0..255.
template <class F> F fieldFromNumber(lua_Number value);
// The general template has no body, so a field of a type other than float or uint8_t fails to
// build until its conversion is written. Narrowing shows in scripts: 0.1 stored in a float field
// reads back as about 0.100000001.
template <> float fieldFromNumber<float>(lua_Number value) {
    return static_cast<float>(value);
}
// Assigning 300 stores 255 and assigning -5 stores 0. A bare cast would not do, since converting a
// double outside the range of the target type is undefined in C++.
template <> uint8_t fieldFromNumber<uint8_t>(lua_Number value) {
    return clampUnsigned<uint8_t>(value);
}

// Turns a pointer to member into a function of the form F&(V&), the one shape getField and
// setField accept, so direct members and the nested ones of Rect share the same code.
template <class V, class F, F V::*Member> F& member(V& value) {
    return value.*Member;
}
// The numbers of a Rect lie inside its origin and size, which a single pointer to member cannot
// reach, so these four accessors are written by hand.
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

// Every argument is a template parameter, so each field gets a plain C function of its own and
// needs no upvalue. checkOnlySelf would not fit: tolua++ calls a getter with the key as a second
// argument.
template <class V, class F, F& (*Ref)(V&), const char* Name> int getField(lua_State* L) {
    V* self = checkSelf<V>(L, Name);
    StackCheck guard(L, 1);
    pushNumber(L, Ref(*self));
    return 1;
}

// tolua++ calls this with the object in slot 1 and the assigned value in slot 2. The number is
// checked before the object is touched, so a rejected value leaves the field as it was.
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
    // For Point, count is 2: Point() has only slot 1 and skips the loop, Point(3, 4) passes slots
    // 2 and 3, and Point(3) fails at slot 3. Nothing may follow in slot 4.
    if (lua_gettop(L) >= 2)
        for (int i = 0; i < count; ++i)
            checkNumber(L, 2 + i, op);
    checkEnd(L, 2 + count, op);
}

int newPoint(lua_State* L) {
    checkConstruction<Point>(L, 2);
    StackCheck guard(L, 1);
    // Numbers start at slot 2, behind the class table. After a call without numbers these slots
    // are absent and read as zero.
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

// Called without numbers this gives zero for alpha as well, so Color4B() is fully transparent.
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

// Named arrays, because a string literal is not allowed as a template argument, while an array
// with static storage is. Classes with equal field names share them.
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
    function(L, ".call", construct, signature);
}

} // namespace

void registerValueTypes(lua_State* L) {
    beginValueClass<Point>(L, newPoint, "(class, x: number, y: number) -> Point; (class) -> Point");
    field<Point, float, member<Point, float, &Point::x>, kX>(L);
    field<Point, float, member<Point, float, &Point::y>, kY>(L);
    endClass(L);

    beginValueClass<Size>(L, newSize, "(class, width: number, height: number) -> Size; (class) -> Size");
    field<Size, float, member<Size, float, &Size::width>, kWidth>(L);
    field<Size, float, member<Size, float, &Size::height>, kHeight>(L);
    endClass(L);

    beginValueClass<Rect>(L, newRect,
                          "(class, x: number, y: number, width: number, height: number) -> Rect; (class) -> Rect");
    field<Rect, float, rectX, kX>(L);
    field<Rect, float, rectY, kY>(L);
    field<Rect, float, rectWidth, kWidth>(L);
    field<Rect, float, rectHeight, kHeight>(L);
    endClass(L);

    beginValueClass<Color3B>(L, newColor3B, "(class, r: number, g: number, b: number) -> Color3B; (class) -> Color3B");
    field<Color3B, uint8_t, member<Color3B, uint8_t, &Color3B::r>, kR>(L);
    field<Color3B, uint8_t, member<Color3B, uint8_t, &Color3B::g>, kG>(L);
    field<Color3B, uint8_t, member<Color3B, uint8_t, &Color3B::b>, kB>(L);
    endClass(L);

    beginValueClass<Color4B>(L, newColor4B,
                             "(class, r: number, g: number, b: number, a: number) -> Color4B; (class) -> Color4B");
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::r>, kR>(L);
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::g>, kG>(L);
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::b>, kB>(L);
    field<Color4B, uint8_t, member<Color4B, uint8_t, &Color4B::a>, kA>(L);
    endClass(L);

    beginValueClass<Color4F>(L, newColor4F,
                             "(class, r: number, g: number, b: number, a: number) -> Color4F; (class) -> Color4F");
    field<Color4F, float, member<Color4F, float, &Color4F::r>, kR>(L);
    field<Color4F, float, member<Color4F, float, &Color4F::g>, kG>(L);
    field<Color4F, float, member<Color4F, float, &Color4F::b>, kB>(L);
    field<Color4F, float, member<Color4F, float, &Color4F::a>, kA>(L);
    endClass(L);
}

} // namespace lua
} // namespace engine
