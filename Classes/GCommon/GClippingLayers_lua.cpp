// Script classes GScissorLayer (< LayerColor) and GStencilLayer (< Layer).
#include "GCommon/GClippingLayers.h"
#include "GCommon/widget_lua.h"

namespace VELD {

namespace {

using namespace engine::lua;
// The wrappers and the registration below share these two names, so the class name in argument
// checks stays the one scripts see.
constexpr const char* kScissor = "GScissorLayer";
constexpr const char* kStencil = "GStencilLayer";

// GScissorLayer:create(width, height)
int w_GScissorLayer_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kScissor, op);
    // A colon call puts the class itself at index 1, so the arguments start at 2; with two of
    // them, index 4 is the first that must be empty.
    float width = checkFloat(L, 2, op);
    float height = checkFloat(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, GScissorLayer::create(width, height));
    return 1;
}

// GStencilLayer:create(Color4B, width, height)
int w_GStencilLayer_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kStencil, op);
    // The colour takes index 2, which moves the sizes to 3 and 4 and the end check to 5.
    const engine::Color4B& color = checkValue<engine::Color4B>(L, 2, op);
    float width = checkFloat(L, 3, op);
    float height = checkFloat(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, GStencilLayer::create(color, width, height));
    return 1;
}

// Pieces already made keep their colour: a colour set between two holes shows only in the pieces
// that the second hole makes.
int w_GStencilLayer_setStencilColor(lua_State* L) {
    return widget_binding::bindValueSetter<&GStencilLayer::setStencilColor>(L, kStencil, "setStencilColor");
}
int w_GStencilLayer_addStencilRegion(lua_State* L) {
    return widget_binding::bindValueSetter<&GStencilLayer::addStencilRegion>(L, kStencil, "addStencilRegion");
}
// The pieces made by create and by cutting are not drawn until this call makes them children, so a
// script needs it even for a cover without holes.
int w_GStencilLayer_fresh(lua_State* L) {
    return bindAction<&GStencilLayer::fresh>(L, kStencil, "fresh");
}

} // namespace

void registerGScissorLayer(lua_State* L) {
    addObjectType<GScissorLayer>(kScissor);
    beginClass(L, kScissor, "LayerColor");
    function(L, "create", w_GScissorLayer_create, "(class, width: number, height: number) -> GScissorLayer");
    endClass(L);
}

void registerGStencilLayer(lua_State* L) {
    addObjectType<GStencilLayer>(kStencil);
    beginClass(L, kStencil, "Layer");
    function(L, "create", w_GStencilLayer_create,
             "(class, color: Color4B, width: number, height: number) -> GStencilLayer");
    function(L, "setStencilColor", w_GStencilLayer_setStencilColor, "(self, color: Color4B)");
    function(L, "addStencilRegion", w_GStencilLayer_addStencilRegion, "(self, region: Rect)");
    function(L, "fresh", w_GStencilLayer_fresh, "(self)");
    endClass(L);
}

} // namespace VELD
