#include "script/LuaBinding.h"

#include <cstdlib>

namespace VELD {
namespace binding {

void raiseArgumentError(lua_State* L, const char* op, tolua_Error* err) {
    // The text stays on the Lua stack (safe from the collector) while tolua++ expands it.
    lua_pushfstring(L, "#ferror in function '%s'.", op);
    tolua_error(L, lua_tostring(L, -1), err);
    abort(); // tolua_error does not return
}

void raiseInvalidSelf(lua_State* L, const char* op) {
    lua_pushfstring(L, "invalid 'self' in function '%s'", op);
    tolua_error(L, lua_tostring(L, -1), nullptr);
    abort();
}

void checkClass(lua_State* L, int index, const char* type, const char* op) {
    tolua_Error err;
    if (!tolua_isusertable(L, index, type, 0, &err))
        raiseArgumentError(L, op, &err);
}

void checkObject(lua_State* L, int index, const char* type, const char* op, Presence presence) {
    tolua_Error err;
    if (!tolua_isusertype(L, index, type, presence, &err))
        raiseArgumentError(L, op, &err);
}

void checkNumber(lua_State* L, int index, const char* op, Presence presence) {
    tolua_Error err;
    if (!tolua_isnumber(L, index, presence, &err))
        raiseArgumentError(L, op, &err);
}

void checkString(lua_State* L, int index, const char* op, Presence presence) {
    tolua_Error err;
    if (!tolua_isstring(L, index, presence, &err))
        raiseArgumentError(L, op, &err);
}

void checkBoolean(lua_State* L, int index, const char* op, Presence presence) {
    tolua_Error err;
    if (!tolua_isboolean(L, index, presence, &err))
        raiseArgumentError(L, op, &err);
}

void checkHandler(lua_State* L, int index, const char* op) {
    tolua_Error err;
    if (!engine::lua::isHandler(L, index, &err))
        raiseArgumentError(L, op, &err);
}

void checkEnd(lua_State* L, int index, const char* op) {
    tolua_Error err;
    if (!tolua_isnoobj(L, index, &err))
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
    tolua_beginmodule(L, nullptr);
}

void endGroup(lua_State* L) { tolua_endmodule(L); }

void beginClass(lua_State* L, const char* type, const char* base) {
    tolua_usertype(L, type);
    tolua_cclass(L, type, type, base, nullptr);
    tolua_beginmodule(L, type);
}

void endClass(lua_State* L) { tolua_endmodule(L); }

} // namespace binding
} // namespace VELD
