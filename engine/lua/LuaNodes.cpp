// Script classes of the scene graph: Object, Node, Scene, Layer, LayerColor, Menu, MenuItem.
#include "engine/actions/Action.h"
#include "engine/base/Director.h"
#include "engine/lua/LuaArgs.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace lua {

namespace {

constexpr const char* kObject = "Object";
constexpr const char* kNode = "Node";
constexpr const char* kScene = "Scene";
constexpr const char* kLayer = "Layer";
constexpr const char* kLayerColor = "LayerColor";
constexpr const char* kMenu = "Menu";
constexpr const char* kMenuItem = "MenuItem";

// ---- Object

int w_Object_retain(lua_State* L) {
    Object* self = checkOnlySelf<Object>(L, kObject, "retain");
    StackCheck guard(L, 0);
    scriptRetain(self);
    return 0;
}
int w_Object_release(lua_State* L) {
    Object* self = checkOnlySelf<Object>(L, kObject, "release");
    StackCheck guard(L, 0);
    scriptRelease(self);
    return 0;
}
int w_Object_retainCount(lua_State* L) {
    return bindGetter<&Object::retainCount>(L, kObject, "retainCount");
}

// ---- Node: creation and tree

// X:create() for the classes made without arguments.
template <class T, T* (*Create)()> int createNoArguments(lua_State* L, const char* type) {
    constexpr const char* op = "create";
    checkClass(L, type, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, Create());
    return 1;
}

int w_Node_create(lua_State* L) {
    return createNoArguments<Node, Node::create>(L, kNode);
}
int w_Scene_create(lua_State* L) {
    return createNoArguments<Scene, Scene::create>(L, kScene);
}
int w_Layer_create(lua_State* L) {
    return createNoArguments<Layer, Layer::create>(L, kLayer);
}
int w_Menu_create(lua_State* L) {
    return createNoArguments<Menu, Menu::create>(L, kMenu);
}
int w_MenuItem_create(lua_State* L) {
    return createNoArguments<MenuItem, MenuItem::create>(L, kMenuItem);
}

int w_Node_addChild(lua_State* L) {
    constexpr const char* op = "addChild";
    checkObject(L, 1, kNode, op);
    checkObject(L, 2, kNode, op); // nil is refused (and logged) by the node
    bool hasZ = !lua_isnone(L, 3), hasTag = !lua_isnone(L, 4);
    int z = optInt(L, 3, 0, op);
    int tag = optInt(L, 4, 0, op);
    checkEnd(L, 5, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    Node* child = toObject<Node>(L, 2);
    if (!hasZ)
        self->addChild(child);
    else if (!hasTag)
        self->addChild(child, z);
    else
        self->addChild(child, z, tag);
    return 0;
}

int w_Node_removeChild(lua_State* L) {
    constexpr const char* op = "removeChild";
    checkObject(L, 1, kNode, op);
    checkObject(L, 2, kNode, op);
    checkBool(L, 3, op);
    checkEnd(L, 4, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeChild(toObject<Node>(L, 2), toBool(L, 3));
    return 0;
}

int w_Node_removeChildByTag(lua_State* L) {
    constexpr const char* op = "removeChildByTag";
    checkObject(L, 1, kNode, op);
    checkNumber(L, 2, op);
    checkBool(L, 3, op);
    checkEnd(L, 4, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeChildByTag(toInt(L, 2), toBool(L, 3));
    return 0;
}

int w_Node_removeFromParentAndCleanup(lua_State* L) {
    constexpr const char* op = "removeFromParentAndCleanup";
    checkObject(L, 1, kNode, op);
    checkBool(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeFromParentAndCleanup(toBool(L, 2));
    return 0;
}

int w_Node_removeAllChildrenWithCleanup(lua_State* L) {
    constexpr const char* op = "removeAllChildrenWithCleanup";
    checkObject(L, 1, kNode, op);
    checkBool(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->removeAllChildrenWithCleanup(toBool(L, 2));
    return 0;
}

int w_Node_getParent(lua_State* L) {
    Node* self = checkOnlySelf<Node>(L, kNode, "getParent");
    StackCheck guard(L, 1);
    pushObject(L, self->getParent());
    return 1;
}

int w_Node_getChildByTag(lua_State* L) {
    constexpr const char* op = "getChildByTag";
    checkObject(L, 1, kNode, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->getChildByTag(toInt(L, 2)));
    return 1;
}

int w_Node_getChildrenCount(lua_State* L) {
    return bindGetter<&Node::getChildrenCount>(L, kNode, "getChildrenCount");
}

// A new array each call, so the script may keep it while the tree changes.
int w_Node_getChildren(lua_State* L) {
    Node* self = checkOnlySelf<Node>(L, kNode, "getChildren");
    StackCheck guard(L, 1);
    const std::vector<Ref<Node>>& children = self->getChildren();
    lua_createtable(L, static_cast<int>(children.size()), 0);
    for (size_t i = 0; i < children.size(); ++i) {
        pushObject(L, children[i].get());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// ---- Node: transform and state

int w_Node_setPosition(lua_State* L) {
    constexpr const char* op = "setPosition";
    checkObject(L, 1, kNode, op);
    const float x = checkFloat(L, 2, op); // each number read once, by its check
    const float y = checkFloat(L, 3, op);
    checkEnd(L, 4, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->setPosition(x, y);
    return 0;
}

int w_Node_getPosition(lua_State* L) {
    Node* self = checkOnlySelf<Node>(L, kNode, "getPosition");
    StackCheck guard(L, 2);
    pushNumber(L, self->getPosition().x);
    pushNumber(L, self->getPosition().y);
    return 2;
}

int w_Node_setAnchorPoint(lua_State* L) {
    constexpr const char* op = "setAnchorPoint";
    checkObject(L, 1, kNode, op);
    checkValue<Point>(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->setAnchorPoint(toValue<Point>(L, 2));
    return 0;
}

int w_Node_getAnchorPoint(lua_State* L) {
    Node* self = checkOnlySelf<Node>(L, kNode, "getAnchorPoint");
    StackCheck guard(L, 1);
    pushValue(L, self->getAnchorPoint());
    return 1;
}

int w_Node_setContentSize(lua_State* L) {
    constexpr const char* op = "setContentSize";
    checkObject(L, 1, kNode, op);
    checkValue<Size>(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->setContentSize(toValue<Size>(L, 2));
    return 0;
}

int w_Node_getContentSize(lua_State* L) {
    Node* self = checkOnlySelf<Node>(L, kNode, "getContentSize");
    StackCheck guard(L, 1);
    pushValue(L, self->getContentSize());
    return 1;
}

int w_Node_setVisible(lua_State* L) {
    return bindSetter<&Node::setVisible>(L, kNode, "setVisible");
}
int w_Node_isVisible(lua_State* L) {
    return bindGetter<&Node::isVisible>(L, kNode, "isVisible");
}
int w_Node_setTag(lua_State* L) {
    return bindSetter<&Node::setTag>(L, kNode, "setTag");
}
int w_Node_getTag(lua_State* L) {
    return bindGetter<&Node::getTag>(L, kNode, "getTag");
}
int w_Node_setZOrder(lua_State* L) {
    return bindSetter<&Node::setZOrder>(L, kNode, "setZOrder");
}
int w_Node_getZOrder(lua_State* L) {
    return bindGetter<&Node::getZOrder>(L, kNode, "getZOrder");
}
int w_Node_setScale(lua_State* L) {
    return bindSetter<&Node::setScale>(L, kNode, "setScale");
}
int w_Node_getScale(lua_State* L) {
    return bindGetter<&Node::getScale>(L, kNode, "getScale");
}
int w_Node_setScaleX(lua_State* L) {
    return bindSetter<&Node::setScaleX>(L, kNode, "setScaleX");
}
int w_Node_getScaleX(lua_State* L) {
    return bindGetter<&Node::getScaleX>(L, kNode, "getScaleX");
}
int w_Node_setScaleY(lua_State* L) {
    return bindSetter<&Node::setScaleY>(L, kNode, "setScaleY");
}
int w_Node_getScaleY(lua_State* L) {
    return bindGetter<&Node::getScaleY>(L, kNode, "getScaleY");
}
int w_Node_setRotation(lua_State* L) {
    return bindSetter<&Node::setRotation>(L, kNode, "setRotation");
}
int w_Node_getRotation(lua_State* L) {
    return bindGetter<&Node::getRotation>(L, kNode, "getRotation");
}
int w_Node_isRunning(lua_State* L) {
    return bindGetter<&Node::isRunning>(L, kNode, "isRunning");
}

// ---- Node: geometry

int w_Node_boundingBox(lua_State* L) {
    Node* self = checkOnlySelf<Node>(L, kNode, "boundingBox");
    StackCheck guard(L, 1);
    pushValue(L, self->boundingBox());
    return 1;
}

template <Point (Node::*Convert)(const Point&) const> int convertPoint(lua_State* L, const char* op) {
    checkObject(L, 1, kNode, op);
    checkValue<Point>(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Convert)(toValue<Point>(L, 2)));
    return 1;
}

int w_Node_convertToNodeSpace(lua_State* L) {
    return convertPoint<&Node::convertToNodeSpace>(L, "convertToNodeSpace");
}
int w_Node_convertToWorldSpace(lua_State* L) {
    return convertPoint<&Node::convertToWorldSpace>(L, "convertToWorldSpace");
}

// ---- Node: actions

int w_Node_runAction(lua_State* L) {
    constexpr const char* op = "runAction";
    checkObject(L, 1, kNode, op);
    checkObject(L, 2, "Action", op); // nil is refused (and logged) by the node
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->runAction(toObject<Action>(L, 2)));
    return 1;
}

int w_Node_stopAction(lua_State* L) {
    constexpr const char* op = "stopAction";
    checkObject(L, 1, kNode, op);
    checkObject(L, 2, "Action", op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->stopAction(toObject<Action>(L, 2));
    return 0;
}

// Draws the node now into the current target: a render texture between begin and endToLua.
int w_Node_visit(lua_State* L) {
    return bindAction<&Node::visit>(L, kNode, "visit");
}

int w_Node_stopAllActions(lua_State* L) {
    return bindAction<&Node::stopAllActions>(L, kNode, "stopAllActions");
}
int w_Node_stopActionByTag(lua_State* L) {
    return bindSetter<&Node::stopActionByTag>(L, kNode, "stopActionByTag");
}
int w_Node_numberOfRunningActions(lua_State* L) {
    return bindGetter<&Node::numberOfRunningActions>(L, kNode, "numberOfRunningActions");
}

int w_Node_getActionByTag(lua_State* L) {
    constexpr const char* op = "getActionByTag";
    checkObject(L, 1, kNode, op);
    int tag = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->getActionByTag(tag));
    return 1;
}

// ---- Node: script handler

int w_Node_registerScriptHandler(lua_State* L) {
    constexpr const char* op = "registerScriptHandler";
    checkObject(L, 1, kNode, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    Node* self = checkSelf<Node>(L, op);
    StackCheck guard(L, 0);
    self->registerScriptHandler(toHandler(L, 2));
    return 0;
}

int w_Node_unregisterScriptHandler(lua_State* L) {
    return bindAction<&Node::unregisterScriptHandler>(L, kNode, "unregisterScriptHandler");
}

// ---- Layer

int w_Layer_setTouchEnabled(lua_State* L) {
    return bindSetter<&Layer::setTouchEnabled>(L, kLayer, "setTouchEnabled");
}

int w_Layer_isTouchEnabled(lua_State* L) {
    return bindGetter<&Layer::isTouchEnabled>(L, kLayer, "isTouchEnabled");
}

int w_Layer_registerScriptTouchHandler(lua_State* L) {
    constexpr const char* op = "registerScriptTouchHandler";
    checkObject(L, 1, kLayer, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    Layer* self = checkSelf<Layer>(L, op);
    StackCheck guard(L, 0);
    self->registerScriptTouchHandler(toHandler(L, 2));
    return 0;
}

int w_Layer_unregisterScriptTouchHandler(lua_State* L) {
    return bindAction<&Layer::unregisterScriptTouchHandler>(L, kLayer, "unregisterScriptTouchHandler");
}

// ---- LayerColor

// LayerColor:create(Color4B[, width, height]): without a size, the window's.
int w_LayerColor_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kLayerColor, op);
    const Color4B& color = checkValue<Color4B>(L, 2, op);
    bool sized = lua_gettop(L) >= 3;
    float width = sized ? checkFloat(L, 3, op) : 0;
    float height = sized ? checkFloat(L, 4, op) : 0;
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, sized ? LayerColor::create(color, width, height) : LayerColor::create(color));
    return 1;
}

int w_LayerColor_setColor(lua_State* L) {
    constexpr const char* op = "setColor";
    checkObject(L, 1, kLayerColor, op);
    checkValue<Color3B>(L, 2, op);
    checkEnd(L, 3, op);
    LayerColor* self = checkSelf<LayerColor>(L, op);
    StackCheck guard(L, 0);
    self->setColor(toValue<Color3B>(L, 2));
    return 0;
}

int w_LayerColor_getColor(lua_State* L) {
    LayerColor* self = checkOnlySelf<LayerColor>(L, kLayerColor, "getColor");
    StackCheck guard(L, 1);
    pushValue(L, self->getColor());
    return 1;
}

int w_LayerColor_setOpacity(lua_State* L) {
    return bindSetter<&LayerColor::setOpacity>(L, kLayerColor, "setOpacity");
}

int w_LayerColor_getOpacity(lua_State* L) {
    return bindGetter<&LayerColor::getOpacity>(L, kLayerColor, "getOpacity");
}

// ---- Menu and MenuItem

int w_Menu_setEnabled(lua_State* L) {
    return bindSetter<&Menu::setEnabled>(L, kMenu, "setEnabled");
}

int w_Menu_isEnabled(lua_State* L) {
    return bindGetter<&Menu::isEnabled>(L, kMenu, "isEnabled");
}

int w_MenuItem_setEnabled(lua_State* L) {
    return bindSetter<&MenuItem::setEnabled>(L, kMenuItem, "setEnabled");
}

int w_MenuItem_isEnabled(lua_State* L) {
    return bindGetter<&MenuItem::isEnabled>(L, kMenuItem, "isEnabled");
}

int w_MenuItem_registerScriptTapHandler(lua_State* L) {
    constexpr const char* op = "registerScriptTapHandler";
    checkObject(L, 1, kMenuItem, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    MenuItem* self = checkSelf<MenuItem>(L, op);
    StackCheck guard(L, 0);
    self->registerScriptTapHandler(toHandler(L, 2));
    return 0;
}

int w_MenuItem_unregisterScriptTapHandler(lua_State* L) {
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
    function(L, "retain", w_Object_retain, "(self)");
    function(L, "release", w_Object_release, "(self)");
    function(L, "retainCount", w_Object_retainCount, "(self) -> number");
    endClass(L);

    beginClass(L, kNode, kObject);
    function(L, "create", w_Node_create, "(class) -> Node");
    function(L, "addChild", w_Node_addChild, "(self, child: Node, z?: number, tag?: number)");
    function(L, "removeChild", w_Node_removeChild, "(self, child: Node, cleanup: boolean)");
    function(L, "removeChildByTag", w_Node_removeChildByTag, "(self, tag: number, cleanup: boolean)");
    function(L, "removeFromParentAndCleanup", w_Node_removeFromParentAndCleanup, "(self, cleanup: boolean)");
    function(L, "removeAllChildrenWithCleanup", w_Node_removeAllChildrenWithCleanup, "(self, cleanup: boolean)");
    function(L, "getParent", w_Node_getParent, "(self) -> Node?");
    function(L, "getChildByTag", w_Node_getChildByTag, "(self, tag: number) -> Node?");
    function(L, "getChildrenCount", w_Node_getChildrenCount, "(self) -> number");
    function(L, "getChildren", w_Node_getChildren, "(self) -> table");
    function(L, "setPosition", w_Node_setPosition, "(self, x: number, y: number)");
    function(L, "getPosition", w_Node_getPosition, "(self) -> x: number, y: number");
    function(L, "setAnchorPoint", w_Node_setAnchorPoint, "(self, anchor: Point)");
    function(L, "getAnchorPoint", w_Node_getAnchorPoint, "(self) -> Point");
    function(L, "setContentSize", w_Node_setContentSize, "(self, size: Size)");
    function(L, "getContentSize", w_Node_getContentSize, "(self) -> Size");
    function(L, "setVisible", w_Node_setVisible, "(self, visible: boolean)");
    function(L, "isVisible", w_Node_isVisible, "(self) -> boolean");
    function(L, "setTag", w_Node_setTag, "(self, tag: number)");
    function(L, "getTag", w_Node_getTag, "(self) -> number");
    function(L, "setZOrder", w_Node_setZOrder, "(self, z: number)");
    function(L, "getZOrder", w_Node_getZOrder, "(self) -> number");
    function(L, "setScale", w_Node_setScale, "(self, scale: number)");
    function(L, "getScale", w_Node_getScale, "(self) -> number");
    function(L, "setScaleX", w_Node_setScaleX, "(self, scaleX: number)");
    function(L, "getScaleX", w_Node_getScaleX, "(self) -> number");
    function(L, "setScaleY", w_Node_setScaleY, "(self, scaleY: number)");
    function(L, "getScaleY", w_Node_getScaleY, "(self) -> number");
    function(L, "setRotation", w_Node_setRotation, "(self, degrees: number)");
    function(L, "getRotation", w_Node_getRotation, "(self) -> number");
    function(L, "isRunning", w_Node_isRunning, "(self) -> boolean");
    function(L, "boundingBox", w_Node_boundingBox, "(self) -> Rect");
    function(L, "convertToNodeSpace", w_Node_convertToNodeSpace, "(self, point: Point) -> Point");
    function(L, "convertToWorldSpace", w_Node_convertToWorldSpace, "(self, point: Point) -> Point");
    function(L, "runAction", w_Node_runAction, "(self, action: Action) -> Action?");
    function(L, "stopAction", w_Node_stopAction, "(self, action: Action)");
    function(L, "stopAllActions", w_Node_stopAllActions, "(self)");
    function(L, "visit", w_Node_visit, "(self)");
    function(L, "stopActionByTag", w_Node_stopActionByTag, "(self, tag: number)");
    function(L, "getActionByTag", w_Node_getActionByTag, "(self, tag: number) -> Action?");
    function(L, "numberOfRunningActions", w_Node_numberOfRunningActions, "(self) -> number");
    function(L, "registerScriptHandler", w_Node_registerScriptHandler, "(self, handler: fun(event: string))");
    function(L, "unregisterScriptHandler", w_Node_unregisterScriptHandler, "(self)");
    endClass(L);

    beginClass(L, kScene, kNode);
    function(L, "create", w_Scene_create, "(class) -> Scene");
    endClass(L);

    beginClass(L, kLayer, kNode);
    function(L, "create", w_Layer_create, "(class) -> Layer");
    function(L, "setTouchEnabled", w_Layer_setTouchEnabled, "(self, enabled: boolean)");
    function(L, "isTouchEnabled", w_Layer_isTouchEnabled, "(self) -> boolean");
    function(L, "registerScriptTouchHandler", w_Layer_registerScriptTouchHandler,
             "(self, handler: fun(phase: string, x: number, y: number): boolean)");
    function(L, "unregisterScriptTouchHandler", w_Layer_unregisterScriptTouchHandler, "(self)");
    endClass(L);

    beginClass(L, kLayerColor, kLayer);
    function(
        L, "create", w_LayerColor_create,
        "(class, color: Color4B) -> LayerColor; (class, color: Color4B, width: number, height: number) -> LayerColor");
    function(L, "setColor", w_LayerColor_setColor, "(self, color: Color3B)");
    function(L, "getColor", w_LayerColor_getColor, "(self) -> Color3B");
    function(L, "setOpacity", w_LayerColor_setOpacity, "(self, opacity: number)");
    function(L, "getOpacity", w_LayerColor_getOpacity, "(self) -> number");
    endClass(L);

    beginClass(L, kMenu, kLayer);
    function(L, "create", w_Menu_create, "(class) -> Menu");
    function(L, "setEnabled", w_Menu_setEnabled, "(self, enabled: boolean)");
    function(L, "isEnabled", w_Menu_isEnabled, "(self) -> boolean");
    endClass(L);

    beginClass(L, kMenuItem, kNode);
    function(L, "create", w_MenuItem_create, "(class) -> MenuItem");
    function(L, "setEnabled", w_MenuItem_setEnabled, "(self, enabled: boolean)");
    function(L, "isEnabled", w_MenuItem_isEnabled, "(self) -> boolean");
    function(L, "registerScriptTapHandler", w_MenuItem_registerScriptTapHandler,
             "(self, handler: fun(tag: number, item: MenuItem))");
    function(L, "unregisterScriptTapHandler", w_MenuItem_unregisterScriptTapHandler, "(self)");
    endClass(L);
}

} // namespace lua
} // namespace engine
