// Script class luax: class-level loads whose error texts carry the module name.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "script/Wren_luax.h"

#include "engine/base/Log.h"

namespace VELD {

namespace {

constexpr const char* kClass = "luax";
using namespace binding;

int load_file(lua_State* L) {
    checkClass(L, 1, kClass, "luax load_file");
    checkString(L, 2, "luax load_file");
    checkEnd(L, 3, "luax load_file");
    // The script it runs may leave anything on the stack; the result is pushed after it.
    bool ok = Wren_luax::sharedInst()->Wren_luax_load_file(toString(L, 2));
    pushBool(L, ok);
    return 1;
}

int load_data(lua_State* L) {
    checkClass(L, 1, kClass, "luax load_data");
    checkObject(L, 2, "xbuf", "luax load_data");
    checkEnd(L, 3, "luax load_data");
    xbuf* buffer = toObject<xbuf>(L, 2);
    if (!buffer) {
        engine::log("[luax load_data] 'bufx' is nil");
        pushBool(L, false);
        return 1;
    }
    // As for load_file, the result goes on top of whatever the script left.
    bool ok = Wren_luax::sharedInst()->Wren_luax_load_data(buffer);
    pushBool(L, ok);
    return 1;
}

int load_http(lua_State* L) {
    checkClass(L, 1, kClass, "luax load_http");
    checkString(L, 2, "luax load_http");
    checkString(L, 3, "luax load_http", Optional);
    checkEnd(L, 4, "luax load_http");
    pushBool(L, Wren_luax::sharedInst()->Wren_luax_load_http(toString(L, 2), toString(L, 3)));
    return 1;
}

} // namespace

void registerLuax(lua_State* L) {
    beginGroup(L);
    tolua_usertype(L, "xbuf"); // taken by load_data
    beginClass(L, kClass, "");
    function(L, "load_file", load_file);
    function(L, "load_data", load_data);
    function(L, "load_http", load_http);
    endClass(L);
    endGroup(L);
}

} // namespace VELD
