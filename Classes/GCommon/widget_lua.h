// The widgets' script names: their registration (called in order by the registration of every
// group, script/Registration_lua.cpp), and the binding functions the script-facing widgets share
// (GBorderViewDelegate and GTableViewDelegate have the same create and cell lookup; all three
// widgets place their view the same way; several take a handler or a value type).
#pragma once

#include "engine/lua/LuaArgs.h"
#include "engine/views/TableView.h"

namespace VELD {

// Group 1: the sprite helper globals (createSprite, getRect, ...), classes GTextInput,
// GImgAsyncLoader and GScissorLayer.
void registerSpriteHelpers(lua_State* L);
void registerGTextInput(lua_State* L);
void registerGImgAsyncLoader(lua_State* L);
void registerGScissorLayer(lua_State* L);

// Group 2 (the extension group), in the order of its rows, after the engine's view classes
// (engine::registerViewBindings).
void registerGListView(lua_State* L);
void registerGTableViewDelegate(lua_State* L);
void registerTableCellTouchConstants(lua_State* L);
void registerGBorderViewDelegate(lua_State* L);
void registerGParticle(lua_State* L);
void registerGAnimateSprite(lua_State* L);
void registerGStencilLayer(lua_State* L);
// Installs the widgets' calls into Lua (WidgetScript.h), once group 2 is registered.
void installLuaWidgetScript();

namespace widget_binding {

using namespace engine::lua;

// T:create(direction, Size[, container or nil]) -> the new object, or nil.
template <class T> int create(lua_State* L, const char* type) {
    constexpr const char* op = "create";
    checkClass(L, type, op);
    int direction = checkInt(L, 2, op);
    const engine::Size& size = checkValue<engine::Size>(L, 3, op);
    optObject(L, 4, "Node", op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, T::create(direction, size, toObject<engine::Node>(L, 4)));
    return 1;
}

// obj:setAnchorPoint(Point) of the view.
template <class T> int setAnchorPoint(lua_State* L, const char* type) {
    constexpr const char* op = "setAnchorPoint";
    checkObject(L, 1, type, op);
    const engine::Point& point = checkValue<engine::Point>(L, 2, op);
    checkEnd(L, 3, op);
    T* self = checkSelf<T>(L, op);
    StackCheck guard(L, 0);
    self->setAnchorPoint(point);
    return 0;
}

// obj:op(V) taking a value type (a Rect, a colour...), returning nothing.
template <auto Set> int bindValueSetter(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Set)>;
    checkObject(L, 1, type, op);
    const typename Info::Argument& value = checkValue<typename Info::Argument>(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<typename Info::Class>(L, op);
    StackCheck guard(L, 0);
    (self->*Set)(value);
    return 0;
}

// obj:op(fn): a new handler replaces the stored one.
template <class T, void (T::*Set)(int)> int setHandler(lua_State* L, const char* type, const char* op) {
    checkObject(L, 1, type, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    T* self = checkSelf<T>(L, op);
    StackCheck guard(L, 0);
    (self->*Set)(toHandler(L, 2));
    return 0;
}

// obj:cellAtIndex(index) -> the cell, or nil.
template <class T> int cellAtIndex(lua_State* L, const char* type) {
    constexpr const char* op = "cellAtIndex";
    checkObject(L, 1, type, op);
    unsigned index = checkUnsigned(L, 2, op);
    checkEnd(L, 3, op);
    T* self = checkSelf<T>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->cellAtIndex(index));
    return 1;
}

} // namespace widget_binding
} // namespace VELD
