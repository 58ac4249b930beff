// Script class GBorderViewDelegate.
#include "GCommon/GBorderView.h"
#include "GCommon/widget_lua.h"

namespace VELD {

namespace {

using namespace widget_binding;
using Delegate = GBorderViewDelegate;
// Used for registering the class and for checking self in the wrappers, so both see the same name.
constexpr const char* kClass = "GBorderViewDelegate";

int w_GBorderViewDelegate_create(lua_State* L) {
    return create<Delegate>(L, kClass);
}
int w_GBorderViewDelegate_reloadData(lua_State* L) {
    // The method is a template argument, so a wrapper for a method without arguments or result
    // needs no code of its own.
    return bindAction<&Delegate::reloadData>(L, kClass, "reloadData");
}
int w_GBorderViewDelegate_setPosition(lua_State* L) {
    // Moves the view inside the layer, as Delegate::setPosition() does, not the layer.
    return bindSetter2<&Delegate::setPosition>(L, kClass, "setPosition");
}
int w_GBorderViewDelegate_setAnchorPoint(lua_State* L) {
    return setAnchorPoint<Delegate>(L, kClass);
}

// A node the view refuses (nil, the view or one of its ancestors, a node with a parent) is ignored.
int w_GBorderViewDelegate_setContainer(lua_State* L) {
    constexpr const char* op = "setContainer";
    checkObject(L, 1, kClass, op);
    // Checks that the argument is a node at all. Whether the view accepts that node is decided
    // later, without a script error.
    checkObject(L, 2, "Node", op);
    checkEnd(L, 3, op);
    Delegate* self = checkSelf<Delegate>(L, op);
    // Nothing is left on the stack for the script, in line with the return of 0.
    StackCheck guard(L, 0);
    // A nil arrives as a null pointer, which Delegate::setContainer() drops, so the present
    // container stays.
    self->setContainer(toObject<engine::Node>(L, 2));
    return 0;
}

int w_GBorderViewDelegate_getContainer(lua_State* L) {
    Delegate* self = checkOnlySelf<Delegate>(L, kClass, "getContainer");
    StackCheck guard(L, 1);
    // One value goes back to the script, as the guard above expects.
    pushObject(L, self->getContainer());
    return 1;
}

int w_GBorderViewDelegate_setContainerPos(lua_State* L) {
    // Places the container directly and at once. setContentOffset() is the one that can animate.
    return bindSetter2<&Delegate::setContainerPos>(L, kClass, "setContainerPos");
}

// setContentSize(width, height), or a Size as nodes take it.
int w_GBorderViewDelegate_setContentSize(lua_State* L) {
    constexpr const char* op = "setContentSize";
    checkObject(L, 1, kClass, op);
    engine::Size size;
    // The type of the second argument picks the form: setContentSize(300, 800) takes the first
    // branch. lua_type() doesn't convert, so a numeric string such as "300" isn't taken for a
    // number and is checked as a Size.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        size.width = checkFloat(L, 2, op);
        size.height = checkFloat(L, 3, op);
        // Two numbers end the arguments at index 4, a single Size ends them at 3, so each branch
        // has its own check for extra ones.
        checkEnd(L, 4, op);
    } else {
        size = checkValue<engine::Size>(L, 2, op);
        checkEnd(L, 3, op);
    }
    // Fetched after the arguments have been checked, so a wrong call changes nothing.
    Delegate* self = checkSelf<Delegate>(L, op);
    StackCheck guard(L, 0);
    self->setContentSize(size);
    return 0;
}

int w_GBorderViewDelegate_setContentOffset(lua_State* L) {
    constexpr const char* op = "setContentOffset";
    checkObject(L, 1, kClass, op);
    const engine::Point& offset = checkValue<engine::Point>(L, 2, op);
    // Left out, the content jumps to the offset without an animation.
    bool animated = optBool(L, 3, false, op);
    checkEnd(L, 4, op);
    Delegate* self = checkSelf<Delegate>(L, op);
    StackCheck guard(L, 0);
    self->setContentOffset(offset, animated);
    return 0;
}

int w_GBorderViewDelegate_setBounceable(lua_State* L) {
    return bindSetter<&Delegate::setBounceable>(L, kClass, "setBounceable");
}
// The delegate only stores the handler number. It is used later, in notifyTouched(), for the four
// kinds of cell touch alike.
int w_GBorderViewDelegate_scriptFuncTableCellTouched(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncTableCellTouched>(L, kClass, "scriptFuncTableCellTouched");
}
int w_GBorderViewDelegate_scriptFuncCellSizeForTable(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncCellSizeForTable>(L, kClass, "scriptFuncCellSizeForTable");
}
// The handler gets a cell, its index and whether the cell is new, and has to return the cell to be
// shown.
int w_GBorderViewDelegate_scriptFuncTableCellAtIndex(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncTableCellAtIndex>(L, kClass, "scriptFuncTableCellAtIndex");
}
// Without this handler the panel has no cells, and a negative answer counts as 0.
int w_GBorderViewDelegate_scriptFuncNumberOfCells(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncNumberOfCells>(L, kClass, "scriptFuncNumberOfCells");
}
int w_GBorderViewDelegate_forbidScroll(lua_State* L) {
    return bindAction<&Delegate::forbidScroll>(L, kClass, "forbidScroll");
}
// Undoes forbidScroll(), so that dragging moves the content again.
int w_GBorderViewDelegate_allowScroll(lua_State* L) {
    return bindAction<&Delegate::allowScroll>(L, kClass, "allowScroll");
}
// Looks the cell up in the view as it is now. The cell handler isn't asked to make one.
int w_GBorderViewDelegate_cellAtIndex(lua_State* L) {
    return cellAtIndex<Delegate>(L, kClass);
}

} // namespace

void registerGBorderViewDelegate(lua_State* L) {
    addObjectType<Delegate>(kClass);
    beginClass(L, kClass, "Layer");
    function(L, "create", w_GBorderViewDelegate_create,
             "(class, direction: number, viewSize: Size, container?: Node) -> GBorderViewDelegate?");
    function(L, "reloadData", w_GBorderViewDelegate_reloadData, "(self)");
    function(L, "setPosition", w_GBorderViewDelegate_setPosition, "(self, x: number, y: number)");
    function(L, "setContainer", w_GBorderViewDelegate_setContainer, "(self, container: Node)");
    function(L, "setContainerPos", w_GBorderViewDelegate_setContainerPos, "(self, x: number, y: number)");
    function(L, "setContentSize", w_GBorderViewDelegate_setContentSize,
             "(self, width: number, height: number); (self, size: Size)");
    function(L, "getContainer", w_GBorderViewDelegate_getContainer, "(self) -> Node?");
    function(L, "setAnchorPoint", w_GBorderViewDelegate_setAnchorPoint, "(self, anchor: Point)");
    function(L, "scriptFuncTableCellTouched", w_GBorderViewDelegate_scriptFuncTableCellTouched,
             "(self, handler: fun(cell: TableViewCell, state: number, point: Point))");
    function(L, "scriptFuncCellSizeForTable", w_GBorderViewDelegate_scriptFuncCellSizeForTable,
             "(self, handler: fun(): (number, number))");
    function(L, "scriptFuncTableCellAtIndex", w_GBorderViewDelegate_scriptFuncTableCellAtIndex,
             "(self, handler: fun(cell: TableViewCell, index: number, isNew: boolean): TableViewCell)");
    function(L, "scriptFuncNumberOfCells", w_GBorderViewDelegate_scriptFuncNumberOfCells,
             "(self, handler: fun(): number)");
    function(L, "forbidScroll", w_GBorderViewDelegate_forbidScroll, "(self)");
    function(L, "allowScroll", w_GBorderViewDelegate_allowScroll, "(self)");
    function(L, "cellAtIndex", w_GBorderViewDelegate_cellAtIndex, "(self, index: number) -> TableViewCell?");
    function(L, "setContentOffset", w_GBorderViewDelegate_setContentOffset,
             "(self, offset: Point, animated?: boolean)");
    function(L, "setBounceable", w_GBorderViewDelegate_setBounceable, "(self, bounceable: boolean)");
    endClass(L);
}

} // namespace VELD
