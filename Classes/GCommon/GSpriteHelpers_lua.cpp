// The sprite helper globals: createSprite, createSpriteWithClip, createSpriteFromData, getRect,
// isTouchItem.
#include "GCommon/GSpriteHelpers.h"
#include "GCommon/widget_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

using namespace engine::lua;

// createSprite(path) -> sprite or nil, error code (-1 for nil)
int w_createSprite(lua_State* L) {
    constexpr const char* op = "createSprite";
    const char* path = checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 2);
    int err = 0;
    pushObject(L, createSprite(path, err));
    pushNumber(L, err);
    return 2;
}

// createSpriteWithClip(path[, x[, y[, w[, h]]]]) -> sprite or nil; each number defaults to -1
int w_createSpriteWithClip(lua_State* L) {
    constexpr const char* op = "createSpriteWithClip";
    const char* path = checkNullableString(L, 1, op);
    float x = optFloat(L, 2, -1, op);
    float y = optFloat(L, 3, -1, op);
    float w = optFloat(L, 4, -1, op);
    float h = optFloat(L, 5, -1, op);
    checkEnd(L, 6, op);
    StackCheck guard(L, 1);
    pushObject(L, createSpriteWithClip(path, x, y, w, h));
    return 1;
}

// createSpriteFromData(texture) -> sprite or nil, error code (-1 for nil)
int w_createSpriteFromData(lua_State* L) {
    constexpr const char* op = "createSpriteFromData";
    checkObject(L, 1, "Texture2D", op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 2);
    int err = 0;
    pushObject(L, createSpriteFromData(toObject<engine::Texture2D>(L, 1), err));
    pushNumber(L, err);
    return 2;
}

// getRect(node) -> a Rect of the script's own
int w_getRect(lua_State* L) {
    constexpr const char* op = "getRect";
    checkObject(L, 1, "Node", op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushValue(L, getRect(toObject<engine::Node>(L, 1)));
    return 1;
}

// isTouchItem(node, x, y) -> boolean
int w_isTouchItem(lua_State* L) {
    constexpr const char* op = "isTouchItem";
    checkObject(L, 1, "Node", op);
    float x = checkFloat(L, 2, op);
    float y = checkFloat(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushBool(L, isTouchItem(toObject<engine::Node>(L, 1), x, y));
    return 1;
}

} // namespace

void registerSpriteHelpers(lua_State* L) {
    function(L, "getRect", w_getRect, "(node: Node) -> Rect");
    function(L, "isTouchItem", w_isTouchItem, "(node: Node, x: number, y: number) -> boolean");
    function(L, "createSprite", w_createSprite, "(path: string) -> Sprite?, number");
    function(L, "createSpriteWithClip", w_createSpriteWithClip,
             "(path: string, x?: number, y?: number, width?: number, height?: number) -> Sprite?");
    function(L, "createSpriteFromData", w_createSpriteFromData, "(texture: Texture2D) -> Sprite?, number");
}

} // namespace VELD
