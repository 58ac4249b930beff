// Script class GTableViewDelegate.
#include "GCommon/GTableViewDelegate.h"
#include "GCommon/widget_lua.h"

namespace VELD {

namespace {

using namespace widget_binding;
using Delegate = GTableViewDelegate;
// Shared by the type registration, the class table and the wrappers, so that the name cannot
// differ between them.
constexpr const char* kClass = "GTableViewDelegate";

int w_GTableViewDelegate_create(lua_State* L) {
    return create<Delegate>(L, kClass);
}
int w_GTableViewDelegate_reloadData(lua_State* L) {
    return bindAction<&Delegate::reloadData>(L, kClass, "reloadData");
}
// Reaches the two-float overload of the delegate, so a script that positions the object moves the
// inner table view while the layer stays where it is.
int w_GTableViewDelegate_setPosition(lua_State* L) {
    return bindSetter2<&Delegate::setPosition>(L, kClass, "setPosition");
}
int w_GTableViewDelegate_setAnchorPoint(lua_State* L) {
    return setAnchorPoint<Delegate>(L, kClass);
}
int w_GTableViewDelegate_scriptFuncTableCellTouched(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncTableCellTouched>(L, kClass, "scriptFuncTableCellTouched");
}
// One size serves every cell: the delegate asks this handler without passing an index.
int w_GTableViewDelegate_scriptFuncCellSizeForTable(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncCellSizeForTable>(L, kClass, "scriptFuncCellSizeForTable");
}
// The handler gets a cell, its index and whether the cell is new, and has to return the cell to
// show.
int w_GTableViewDelegate_scriptFuncTableCellAtIndex(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncTableCellAtIndex>(L, kClass, "scriptFuncTableCellAtIndex");
}
// Without this handler the table counts zero cells, whatever the other handlers would answer.
int w_GTableViewDelegate_scriptFuncNumberOfCells(lua_State* L) {
    return setHandler<Delegate, &Delegate::scriptFuncNumberOfCells>(L, kClass, "scriptFuncNumberOfCells");
}
// This call and the next two speak to the view only. Counts and contents still come from the
// handlers, so the script has to keep its own data in step with them.
int w_GTableViewDelegate_updateCellAtIndex(lua_State* L) {
    return bindSetter<&Delegate::updateCellAtIndex>(L, kClass, "updateCellAtIndex");
}
int w_GTableViewDelegate_insertCellAtIndex(lua_State* L) {
    return bindSetter<&Delegate::insertCellAtIndex>(L, kClass, "insertCellAtIndex");
}
int w_GTableViewDelegate_removeCellAtIndex(lua_State* L) {
    return bindSetter<&Delegate::removeCellAtIndex>(L, kClass, "removeCellAtIndex");
}
int w_GTableViewDelegate_cellAtIndex(lua_State* L) {
    return cellAtIndex<Delegate>(L, kClass);
}

} // namespace

void registerGTableViewDelegate(lua_State* L) {
    addObjectType<Delegate>(kClass);
    beginClass(L, kClass, "Layer");
    function(L, "create", w_GTableViewDelegate_create,
             "(class, direction: number, viewSize: Size, container?: Node) -> GTableViewDelegate?");
    function(L, "reloadData", w_GTableViewDelegate_reloadData, "(self)");
    function(L, "setPosition", w_GTableViewDelegate_setPosition, "(self, x: number, y: number)");
    function(L, "setAnchorPoint", w_GTableViewDelegate_setAnchorPoint, "(self, anchor: Point)");
    function(L, "scriptFuncTableCellTouched", w_GTableViewDelegate_scriptFuncTableCellTouched,
             "(self, handler: fun(cell: TableViewCell))");
    function(L, "scriptFuncCellSizeForTable", w_GTableViewDelegate_scriptFuncCellSizeForTable,
             "(self, handler: fun(): (number, number))");
    function(L, "scriptFuncTableCellAtIndex", w_GTableViewDelegate_scriptFuncTableCellAtIndex,
             "(self, handler: fun(cell: TableViewCell, index: number, isNew: boolean): TableViewCell)");
    function(L, "scriptFuncNumberOfCells", w_GTableViewDelegate_scriptFuncNumberOfCells,
             "(self, handler: fun(): number)");
    function(L, "updateCellAtIndex", w_GTableViewDelegate_updateCellAtIndex, "(self, index: number)");
    function(L, "insertCellAtIndex", w_GTableViewDelegate_insertCellAtIndex, "(self, index: number)");
    function(L, "removeCellAtIndex", w_GTableViewDelegate_removeCellAtIndex, "(self, index: number)");
    function(L, "cellAtIndex", w_GTableViewDelegate_cellAtIndex, "(self, index: number) -> TableViewCell?");
    endClass(L);
}

} // namespace VELD
