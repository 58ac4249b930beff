// Script classes of the scene graph: Object, Node, Scene, Layer, LayerColor, Menu, MenuItem.
#include "engine/base/Director.h"
#include "engine/lua/LuaArgs.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace lua {

namespace {

// Gives Lua scripts the scene tree: they create nodes, link and move them, run actions on them and
// attach Lua functions to them. A wrapper checks its stack indices, takes self, opens a StackCheck
// for the values it will return and calls the engine. Nodes and actions travel as engine objects,
// anchor points, sizes and colours as values, and Lua functions as handler numbers passed to the
// node. registerNodeClasses arranges the wrappers in a class tree rooted at Object, using the same
// names as the checks.
constexpr const char* kObject = "Object";
constexpr const char* kNode = "Node";
constexpr const char* kScene = "Scene";
constexpr const char* kLayer = "Layer";
constexpr const char* kLayerColor = "LayerColor";
constexpr const char* kMenu = "Menu";
constexpr const char* kMenuItem = "MenuItem";

// ---- Object

int object_retain(lua_State* L) {
    return bindAction<&Object::retain>(L, kObject, "retain");
}
int object_release(lua_State* L) {
    return bindAction<&Object::release>(L, kObject, "release");
}
int object_retainCount(lua_State* L) {
    return bindGetter<&Object::retainCount>(L, kObject, "retainCount");
}

// ---- Node: creation and tree

// X:create() for the classes made without arguments.
template <class T, T* (*Create)()> int createNoArguments(lua_State* L, const char* type) {
    checkClass(L, type, "create");
    checkEnd(L, 2, "create");
    StackCheck guard(L, 1);
    pushObject(L, Create());
    return 1;
}

int node_create(lua_State* L) {
    return createNoArguments<Node, Node::create>(L, kNode);
}
int scene_create(lua_State* L) {
    return createNoArguments<Scene, Scene::create>(L, kScene);
}
int layer_create(lua_State* L) {
    return createNoArguments<Layer, Layer::create>(L, kLayer);
}
int menu_create(lua_State* L) {
    return createNoArguments<Menu, Menu::create>(L, kMenu);
}
int menuItem_create(lua_State* L) {
    return createNoArguments<MenuItem, MenuItem::create>(L, kMenuItem);
}

int node_addChild(lua_State* L) {
    constexpr const char* op = "addChild";
    checkObject(L, 1, kNode, op);
    checkObject(L, 2, kNode, op); // nil is refused (and logged) by the node
    checkNumber(L, 3, op, Optional);
    checkNumber(L, 4, op, Optional);
    checkEnd(L, 5, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    Node* child = toObject<Node>(L, 2);
    if (lua_isnone(L, 3))
        self->addChild(child);
    else if (lua_isnone(L, 4))
        self->addChild(child, toInt(L, 3));
    else
        self->addChild(child, toInt(L, 3), toInt(L, 4));
    return 0;
}

int node_removeChild(lua_State* L) {
    constexpr const char* op = "removeChild";
    checkObject(L, 1, kNode, op);
    checkObject(L, 2, kNode, op);
    checkBoolean(L, 3, op);
    checkEnd(L, 4, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeChild(toObject<Node>(L, 2), toBool(L, 3));
    return 0;
}

int node_removeChildByTag(lua_State* L) {
    constexpr const char* op = "removeChildByTag";
    checkObject(L, 1, kNode, op);
    checkNumber(L, 2, op);
    checkBoolean(L, 3, op);
    checkEnd(L, 4, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeChildByTag(toInt(L, 2), toBool(L, 3));
    return 0;
}

int node_removeFromParentAndCleanup(lua_State* L) {
    constexpr const char* op = "removeFromParentAndCleanup";
    checkObject(L, 1, kNode, op);
    checkBoolean(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeFromParentAndCleanup(toBool(L, 2));
    return 0;
}

int node_removeAllChildrenWithCleanup(lua_State* L) {
    constexpr const char* op = "removeAllChildrenWithCleanup";
    checkObject(L, 1, kNode, op);
    checkBoolean(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeAllChildrenWithCleanup(toBool(L, 2));
    return 0;
}

int node_getParent(lua_State* L) {
    Node* self = checkNoArguments<Node>(L, kNode, "getParent");
    StackCheck guard(L, 1);
    pushObject(L, self->getParent());
    return 1;
}

int node_getChildByTag(lua_State* L) {
    constexpr const char* op = "getChildByTag";
    checkObject(L, 1, kNode, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->getChildByTag(toInt(L, 2)));
    return 1;
}

int node_getChildrenCount(lua_State* L) {
    return bindGetter<&Node::getChildrenCount>(L, kNode, "getChildrenCount");
}

// A new array each call, so the script may keep it while the tree changes.
int node_getChildren(lua_State* L) {
    Node* self = checkNoArguments<Node>(L, kNode, "getChildren");
    StackCheck guard(L, 1);
    const std::vector<Node*>& children = self->getChildren();
    lua_createtable(L, static_cast<int>(children.size()), 0);
    for (size_t i = 0; i < children.size(); ++i) {
        pushObject(L, children[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// ---- Node: transform and state

int node_setPosition(lua_State* L) {
    constexpr const char* op = "setPosition";
    checkObject(L, 1, kNode, op);
    checkNumber(L, 2, op);
    checkNumber(L, 3, op);
    checkEnd(L, 4, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->setPosition(toFloat(L, 2), toFloat(L, 3));
    return 0;
}

int node_getPosition(lua_State* L) {
    Node* self = checkNoArguments<Node>(L, kNode, "getPosition");
    StackCheck guard(L, 2);
    pushNumber(L, self->getPosition().x);
    pushNumber(L, self->getPosition().y);
    return 2;
}

int node_setAnchorPoint(lua_State* L) {
    constexpr const char* op = "setAnchorPoint";
    checkObject(L, 1, kNode, op);
    checkValue<Point>(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->setAnchorPoint(toValue<Point>(L, 2));
    return 0;
}

int node_getAnchorPoint(lua_State* L) {
    Node* self = checkNoArguments<Node>(L, kNode, "getAnchorPoint");
    StackCheck guard(L, 1);
    pushValue(L, self->getAnchorPoint());
    return 1;
}

int node_setContentSize(lua_State* L) {
    constexpr const char* op = "setContentSize";
    checkObject(L, 1, kNode, op);
    checkValue<Size>(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->setContentSize(toValue<Size>(L, 2));
    return 0;
}

int node_getContentSize(lua_State* L) {
    Node* self = checkNoArguments<Node>(L, kNode, "getContentSize");
    StackCheck guard(L, 1);
    pushValue(L, self->getContentSize());
    return 1;
}

int node_setVisible(lua_State* L) {
    return bindSetter<&Node::setVisible>(L, kNode, "setVisible");
}
int node_isVisible(lua_State* L) {
    return bindGetter<&Node::isVisible>(L, kNode, "isVisible");
}
int node_setTag(lua_State* L) {
    return bindSetter<&Node::setTag>(L, kNode, "setTag");
}
int node_getTag(lua_State* L) {
    return bindGetter<&Node::getTag>(L, kNode, "getTag");
}
int node_setZOrder(lua_State* L) {
    return bindSetter<&Node::setZOrder>(L, kNode, "setZOrder");
}
int node_getZOrder(lua_State* L) {
    return bindGetter<&Node::getZOrder>(L, kNode, "getZOrder");
}
int node_setScale(lua_State* L) {
    return bindSetter<&Node::setScale>(L, kNode, "setScale");
}
int node_getScale(lua_State* L) {
    return bindGetter<&Node::getScale>(L, kNode, "getScale");
}
int node_setScaleX(lua_State* L) {
    return bindSetter<&Node::setScaleX>(L, kNode, "setScaleX");
}
int node_getScaleX(lua_State* L) {
    return bindGetter<&Node::getScaleX>(L, kNode, "getScaleX");
}
int node_setScaleY(lua_State* L) {
    return bindSetter<&Node::setScaleY>(L, kNode, "setScaleY");
}
int node_getScaleY(lua_State* L) {
    return bindGetter<&Node::getScaleY>(L, kNode, "getScaleY");
}
int node_setRotation(lua_State* L) {
    return bindSetter<&Node::setRotation>(L, kNode, "setRotation");
}
int node_getRotation(lua_State* L) {
    return bindGetter<&Node::getRotation>(L, kNode, "getRotation");
}
int node_isRunning(lua_State* L) {
    return bindGetter<&Node::isRunning>(L, kNode, "isRunning");
}

// ---- Node: geometry

int node_boundingBox(lua_State* L) {
    Node* self = checkNoArguments<Node>(L, kNode, "boundingBox");
    StackCheck guard(L, 1);
    pushValue(L, self->boundingBox());
    return 1;
}

template <Point (Node::*Convert)(const Point&) const> int convertPoint(lua_State* L, const char* op) {
    // Both directions share this body. The template parameter fixes the signature, a const member
    // from Point to Point, and op has to come along as text because a name cannot be taken from a
    // member pointer. Swapping the two members in the callers below would still compile.
    checkObject(L, 1, kNode, op);
    checkValue<Point>(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Convert)(toValue<Point>(L, 2)));
    return 1;
}

int node_convertToNodeSpace(lua_State* L) {
    return convertPoint<&Node::convertToNodeSpace>(L, "convertToNodeSpace");
}
int node_convertToWorldSpace(lua_State* L) {
    return convertPoint<&Node::convertToWorldSpace>(L, "convertToWorldSpace");
}

// ---- Node: script handler

int node_registerScriptHandler(lua_State* L) {
    constexpr const char* op = "registerScriptHandler";
    checkObject(L, 1, kNode, op);
    checkHandler(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->registerScriptHandler(toHandler(L, 2));
    return 0;
}

int node_unregisterScriptHandler(lua_State* L) {
    return bindAction<&Node::unregisterScriptHandler>(L, kNode, "unregisterScriptHandler");
}

// ---- Layer

int layer_setTouchEnabled(lua_State* L) {
    return bindSetter<&Layer::setTouchEnabled>(L, kLayer, "setTouchEnabled");
}

int layer_isTouchEnabled(lua_State* L) {
    return bindGetter<&Layer::isTouchEnabled>(L, kLayer, "isTouchEnabled");
}

int layer_registerScriptTouchHandler(lua_State* L) {
    constexpr const char* op = "registerScriptTouchHandler";
    checkObject(L, 1, kLayer, op);
    checkHandler(L, 2, op);
    checkEnd(L, 3, op);
    Layer* self = checkSelf<Layer>(L, op);
    StackCheck guard(L, 0);
    self->registerScriptTouchHandler(toHandler(L, 2));
    return 0;
}

int layer_unregisterScriptTouchHandler(lua_State* L) {
    return bindAction<&Layer::unregisterScriptTouchHandler>(L, kLayer, "unregisterScriptTouchHandler");
}

// ---- LayerColor

// LayerColor:create(Color4B[, width, height]): without a size, the window's.
int layerColor_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kLayerColor, op);
    checkValue<Color4B>(L, 2, op);
    Presence sized = lua_gettop(L) < 3 ? Optional : Required;
    checkNumber(L, 3, op, sized);
    checkNumber(L, 4, op, sized);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    const Color4B& color = toValue<Color4B>(L, 2);
    pushObject(L,
               sized == Required ? LayerColor::create(color, toFloat(L, 3), toFloat(L, 4)) : LayerColor::create(color));
    return 1;
}

int layerColor_setColor(lua_State* L) {
    constexpr const char* op = "setColor";
    checkObject(L, 1, kLayerColor, op);
    checkValue<Color3B>(L, 2, op);
    checkEnd(L, 3, op);
    LayerColor* self = checkSelf<LayerColor>(L, op);
    StackCheck guard(L, 0);
    self->setColor(toValue<Color3B>(L, 2));
    return 0;
}

int layerColor_getColor(lua_State* L) {
    LayerColor* self = checkNoArguments<LayerColor>(L, kLayerColor, "getColor");
    StackCheck guard(L, 1);
    pushValue(L, self->getColor());
    return 1;
}

int layerColor_setOpacity(lua_State* L) {
    return bindSetter<&LayerColor::setOpacity>(L, kLayerColor, "setOpacity");
}

int layerColor_getOpacity(lua_State* L) {
    return bindGetter<&LayerColor::getOpacity>(L, kLayerColor, "getOpacity");
}

// ---- Menu and MenuItem

int menu_setEnabled(lua_State* L) {
    return bindSetter<&Menu::setEnabled>(L, kMenu, "setEnabled");
}

int menu_isEnabled(lua_State* L) {
    return bindGetter<&Menu::isEnabled>(L, kMenu, "isEnabled");
}

int menuItem_setEnabled(lua_State* L) {
    return bindSetter<&MenuItem::setEnabled>(L, kMenuItem, "setEnabled");
}

int menuItem_isEnabled(lua_State* L) {
    return bindGetter<&MenuItem::isEnabled>(L, kMenuItem, "isEnabled");
}

int menuItem_registerScriptTapHandler(lua_State* L) {
    constexpr const char* op = "registerScriptTapHandler";
    checkObject(L, 1, kMenuItem, op);
    checkHandler(L, 2, op);
    checkEnd(L, 3, op);
    MenuItem* self = checkSelf<MenuItem>(L, op);
    StackCheck guard(L, 0);
    self->registerScriptTapHandler(toHandler(L, 2));
    return 0;
}

int menuItem_unregisterScriptTapHandler(lua_State* L) {
    return bindAction<&MenuItem::unregisterScriptTapHandler>(L, kMenuItem, "unregisterScriptTapHandler");
}

} // namespace

void registerNodeClasses(lua_State* L) {
    addObjectType<Object>(kObject);
    addObjectType<Node>(kNode);
    addObjectType<Scene>(kScene);
    addObjectType<Layer>(kLayer);
    addObjectType<LayerColor>(kLayerColor);
    addObjectType<Menu>(kMenu);
    addObjectType<MenuItem>(kMenuItem);

    beginClass(L, kObject, "");
    function(L, "retain", object_retain);
    function(L, "release", object_release);
    function(L, "retainCount", object_retainCount);
    endClass(L);

    beginClass(L, kNode, kObject);
    function(L, "create", node_create);
    function(L, "addChild", node_addChild);
    function(L, "removeChild", node_removeChild);
    function(L, "removeChildByTag", node_removeChildByTag);
    function(L, "removeFromParentAndCleanup", node_removeFromParentAndCleanup);
    function(L, "removeAllChildrenWithCleanup", node_removeAllChildrenWithCleanup);
    function(L, "getParent", node_getParent);
    function(L, "getChildByTag", node_getChildByTag);
    function(L, "getChildrenCount", node_getChildrenCount);
    function(L, "getChildren", node_getChildren);
    function(L, "setPosition", node_setPosition);
    function(L, "getPosition", node_getPosition);
    function(L, "setAnchorPoint", node_setAnchorPoint);
    function(L, "getAnchorPoint", node_getAnchorPoint);
    function(L, "setContentSize", node_setContentSize);
    function(L, "getContentSize", node_getContentSize);
    function(L, "setVisible", node_setVisible);
    function(L, "isVisible", node_isVisible);
    function(L, "setTag", node_setTag);
    function(L, "getTag", node_getTag);
    function(L, "setZOrder", node_setZOrder);
    function(L, "getZOrder", node_getZOrder);
    function(L, "setScale", node_setScale);
    function(L, "getScale", node_getScale);
    function(L, "setScaleX", node_setScaleX);
    function(L, "getScaleX", node_getScaleX);
    function(L, "setScaleY", node_setScaleY);
    function(L, "getScaleY", node_getScaleY);
    function(L, "setRotation", node_setRotation);
    function(L, "getRotation", node_getRotation);
    function(L, "isRunning", node_isRunning);
    function(L, "boundingBox", node_boundingBox);
    function(L, "convertToNodeSpace", node_convertToNodeSpace);
    function(L, "convertToWorldSpace", node_convertToWorldSpace);
    function(L, "registerScriptHandler", node_registerScriptHandler);
    function(L, "unregisterScriptHandler", node_unregisterScriptHandler);
    endClass(L);

    beginClass(L, kScene, kNode);
    function(L, "create", scene_create);
    endClass(L);

    beginClass(L, kLayer, kNode);
    function(L, "create", layer_create);
    function(L, "setTouchEnabled", layer_setTouchEnabled);
    function(L, "isTouchEnabled", layer_isTouchEnabled);
    function(L, "registerScriptTouchHandler", layer_registerScriptTouchHandler);
    function(L, "unregisterScriptTouchHandler", layer_unregisterScriptTouchHandler);
    endClass(L);

    beginClass(L, kLayerColor, kLayer);
    function(L, "create", layerColor_create);
    function(L, "setColor", layerColor_setColor);
    function(L, "getColor", layerColor_getColor);
    function(L, "setOpacity", layerColor_setOpacity);
    function(L, "getOpacity", layerColor_getOpacity);
    endClass(L);

    beginClass(L, kMenu, kLayer);
    function(L, "create", menu_create);
    function(L, "setEnabled", menu_setEnabled);
    function(L, "isEnabled", menu_isEnabled);
    endClass(L);

    beginClass(L, kMenuItem, kNode);
    function(L, "create", menuItem_create);
    function(L, "setEnabled", menuItem_setEnabled);
    function(L, "isEnabled", menuItem_isEnabled);
    function(L, "registerScriptTapHandler", menuItem_registerScriptTapHandler);
    function(L, "unregisterScriptTapHandler", menuItem_unregisterScriptTapHandler);
    endClass(L);
}

} // namespace lua
} // namespace engine
