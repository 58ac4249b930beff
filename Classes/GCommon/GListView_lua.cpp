// Script class GListView and the handler-kind constants.
#include "GCommon/GListView.h"
#include "GCommon/widget_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

using namespace engine::lua;
// Names the class in the checks of every wrapper below and in the registration.
constexpr const char* kClass = "GListView";

// GListView:create(width, height, mode) -> the new object, or nil (a mode other than 0 or 1).
int w_GListView_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kClass, op);
    float width = checkFloat(L, 2, op);
    float height = checkFloat(L, 3, op);
    int mode = checkInt(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, GListView::create(width, height, mode));
    return 1;
}

// This binds the class's own setPosition, so a script moves the list inside the layer while the
// layer stays where it is.
int w_GListView_setPosition(lua_State* L) {
    return bindSetter2<&GListView::setPosition>(L, kClass, "setPosition");
}
// Like setPosition, this reaches the inner list, not the layer.
int w_GListView_setAnchorPoint(lua_State* L) {
    return widget_binding::setAnchorPoint<GListView>(L, kClass);
}
// The second argument is the animated flag, handed on with the row.
int w_GListView_scrollCellToFront(lua_State* L) {
    return bindSetter2<&GListView::scrollCellToFront>(L, kClass, "scrollCellToFront");
}
int w_GListView_scrollCellToBack(lua_State* L) {
    return bindSetter2<&GListView::scrollCellToBack>(L, kClass, "scrollCellToBack");
}

// A script sets its handlers first: requests that the list makes without one get no answer.
int w_GListView_reload(lua_State* L) {
    return bindAction<&GListView::reload>(L, kClass, "reload");
}

// The row comes first, then the count: insertCellsAtRow(3, 2) means two cells at row 3, not three
// at row 2.
int w_GListView_insertCellsAtRow(lua_State* L) {
    return bindSetter2<&GListView::insertCellsAtRow>(L, kClass, "insertCellsAtRow");
}
// Takes the same order as the insertion, so deleteCellsAtRow(3, 2) undoes the example above.
int w_GListView_deleteCellsAtRow(lua_State* L) {
    return bindSetter2<&GListView::deleteCellsAtRow>(L, kClass, "deleteCellsAtRow");
}

// list:scriptFuncHandler(fn, kind): kinds outside 0..3 store nothing.
int w_GListView_scriptFuncHandler(lua_State* L) {
    constexpr const char* op = "scriptFuncHandler";
    checkObject(L, 1, kClass, op);
    checkFunction(L, 2, op);
    int kind = checkInt(L, 3, op);
    checkEnd(L, 4, op);
    GListView* self = checkSelf<GListView>(L, op);
    StackCheck guard(L, 0);
    // The range is tested before toHandler, so that no handler is made from the function for a
    // kind that would not be stored. The method repeats the test for callers from C++.
    if (kind >= FUNC_NUMBEROFCELLS && kind <= FUNC_DIDSCROLLTOROW)
        self->scriptFuncHandler(toHandler(L, 2), kind);
    return 0;
}

// list:touchBegan(touch[, event]) -> whether the list view claims the touch.
int w_GListView_touchBegan(lua_State* L) {
    constexpr const char* op = "touchBegan";
    checkObject(L, 1, kClass, op);
    checkObject(L, 2, "Touch", op);
    optObject(L, 3, "Event", op);
    checkEnd(L, 4, op);
    // The object and its arguments are checked before self is fetched, as in scriptFuncHandler.
    GListView* self = checkSelf<GListView>(L, op);
    engine::Touch* touch = toObject<engine::Touch>(L, 2);
    StackCheck guard(L, 1);
    // The touch is tested first because the method passes it on without a test of its own; without
    // one the answer is false and the list is not asked.
    pushBool(L, touch && self->touchBegan(touch, toObject<engine::Event>(L, 3)));
    return 1;
}

// Takes one argument, hence the one-value binder instead of the two-value one used above.
int w_GListView_setScrollEnable(lua_State* L) {
    return bindSetter<&GListView::setScrollEnable>(L, kClass, "setScrollEnable");
}

} // namespace

void registerGListView(lua_State* L) {
    constant(L, "FUNC_NUMBEROFCELLS", FUNC_NUMBEROFCELLS);
    constant(L, "FUNC_CELLFORROW", FUNC_CELLFORROW);
    constant(L, "FUNC_DIDCLICKCELLATROW", FUNC_DIDCLICKCELLATROW);
    constant(L, "FUNC_DIDSCROLLTOROW", FUNC_DIDSCROLLTOROW);
    addObjectType<GListView>(kClass);
    beginClass(L, kClass, "Layer");
    function(L, "create", w_GListView_create, "(class, width: number, height: number, mode: number) -> GListView?");
    function(L, "setPosition", w_GListView_setPosition, "(self, x: number, y: number)");
    function(L, "setAnchorPoint", w_GListView_setAnchorPoint, "(self, anchor: Point)");
    function(L, "scrollCellToFront", w_GListView_scrollCellToFront, "(self, row: number, animated: boolean)");
    function(L, "scrollCellToBack", w_GListView_scrollCellToBack, "(self, row: number, animated: boolean)");
    function(L, "reload", w_GListView_reload, "(self)");
    function(L, "insertCellsAtRow", w_GListView_insertCellsAtRow, "(self, row: number, count: number)");
    function(L, "deleteCellsAtRow", w_GListView_deleteCellsAtRow, "(self, row: number, count: number)");
    function(L, "scriptFuncHandler", w_GListView_scriptFuncHandler,
             "(self, handler: fun(view: GListView, protocol: ListViewProtocol), kind: number)");
    function(L, "touchBegan", w_GListView_touchBegan, "(self, touch: Touch, event?: Event) -> boolean");
    function(L, "setScrollEnable", w_GListView_setScrollEnable, "(self, enabled: boolean)");
    endClass(L);
}

} // namespace VELD
