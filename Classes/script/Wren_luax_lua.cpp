// Script class luax: class-level loads whose error texts carry the module name.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "luahost/LuaBinding.h"
#include "script/Wren_luax.h"
#include "script/script_lua.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

constexpr const char* kClass = "luax";
using namespace engine::lua;
using buffer_lua::checkXBuf;

int w_luax_load_file(lua_State* L) {
    constexpr const char* op = "luax load_file";
    checkClass(L, kClass, op);
    // Only validates; the string is fetched again below. A nil path passes this check, reaches
    // Wren_luax_load_file as null and gives false rather than a Lua error.
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    bool ok = Wren_luax::sharedInst()->Wren_luax_load_file(toString(L, 2));
    pushBool(L, ok);
    return 1;
}

int w_luax_load_data(lua_State* L) {
    constexpr const char* op = "luax load_data";
    checkClass(L, kClass, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    // Wren_luax_load_data would also return false for null, but silently; testing here lets the
    // log tell a nil buffer from an empty one. The script gets false in both cases.
    if (!buffer) {
        engine::log("[luax load_data] 'bufx' is nil");
        pushBool(L, false);
        return 1;
    }
    bool ok = Wren_luax::sharedInst()->Wren_luax_load_data(buffer);
    pushBool(L, ok);
    return 1;
}

// The arguments are still checked although the load always returns false, so a wrongly typed url
// raises an error. The second argument may be left out and is then null.
int w_luax_load_http(lua_State* L) {
    constexpr const char* op = "luax load_http";
    checkClass(L, kClass, op);
    const char* url = checkNullableString(L, 2, op);
    const char* arg = optString(L, 3, nullptr, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushBool(L, Wren_luax::sharedInst()->Wren_luax_load_http(url, arg));
    return 1;
}

} // namespace

void registerLuax(lua_State* L) {
    binding::beginGroup(L);
    tolua_usertype(L, buffer_lua::kXBufType); // taken by load_data
    beginClass(L, kClass, "");
    function(L, "load_file", w_luax_load_file, "(class, path: string) -> boolean");
    function(L, "load_data", w_luax_load_data, "(class, buffer: xbuf) -> boolean");
    function(L, "load_http", w_luax_load_http, "(class, url: string, arg?: string) -> boolean");
    endClass(L);
    binding::endGroup(L);
}

} // namespace VELD
