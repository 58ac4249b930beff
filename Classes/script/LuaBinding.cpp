#include "script/LuaBinding.h"

namespace VELD {
namespace binding {

void checkClass(lua_State* L, int index, const char* type, const char* op) {
    tolua_Error err;
    if (!tolua_isusertable(L, index, type, 0, &err))
        raiseArgumentError(L, op, &err);
}

const char* toString(lua_State* L, int index, const char* def, size_t* len) {
    if (lua_isnoneornil(L, index)) {
        if (len)
            *len = 0;
        return def;
    }
    return lua_tolstring(L, index, len);
}

void beginGroup(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    // A null name selects the global table, which stays on the Lua stack until endGroup pops it,
    // so the two calls must be paired.
    tolua_beginmodule(L, nullptr);
}

void endGroup(lua_State* L) {
    tolua_endmodule(L);
}

} // namespace binding
} // namespace VELD
