// The cell-touch states as script constants (the unsorted table view has no class of its own).
#include "GCommon/GUnsortTableView.h"
#include "GCommon/widget_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

void registerTableCellTouchConstants(lua_State* L) {
    engine::lua::constant(L, "TABLECELL_SELECTED", TABLECELL_SELECTED);
    engine::lua::constant(L, "TABLECELL_UNSELECTED", TABLECELL_UNSELECTED);
    engine::lua::constant(L, "TABLECELL_MOVED", TABLECELL_MOVED);
    engine::lua::constant(L, "TABLECELL_ACTIVTED", TABLECELL_ACTIVTED);
}

} // namespace VELD
