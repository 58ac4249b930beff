// Script class utils: class-level operations whose error texts carry the module name.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "crypto/Wren_utils.h"
#include "crypto/crypto_lua.h"
#include "luahost/LuaBinding.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

// Both the registration in registerUtils and the check of argument 1 in the wrappers use this
// name, so a change here keeps them in step. The op and log texts spell the name out themselves
// and need their own edit.
constexpr const char* kClass = "utils";
using namespace engine::lua;
using buffer_lua::checkXBuf;
using buffer_lua::pushXBuf;

int w_utils_simple_encode(lua_State* L) {
    constexpr const char* op = "utils simple_encode";
    checkClass(L, kClass, op);
    // The class table is argument 1 in a class-level call, so the script's first real argument
    // sits at index 2 and checkEnd looks at 3.
    xbuf* buffer = checkXBuf(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    // A null buffer is not a script error here: it is logged and the script gets nil, so the
    // encoder is never called with null.
    if (!buffer) {
        engine::log("[utils simple_encode] 'bufx' is invalide data");
        lua_pushnil(L);
        return 1;
    }
    pushXBuf(L, Wren_utils::sharedInst()->Wren_utils_simple_encode(buffer));
    return 1;
}

int w_utils_simple_decode(lua_State* L) {
    constexpr const char* op = "utils simple_decode";
    checkClass(L, kClass, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    // Same contract as simple_encode: null gives a log line and nil, before the decoder is
    // reached.
    if (!buffer) {
        engine::log("[utils simple_decode] 'bufx' is invalide data");
        lua_pushnil(L);
        return 1;
    }
    pushXBuf(L, Wren_utils::sharedInst()->Wren_utils_simple_decode(buffer));
    return 1;
}

int w_utils_get_md5(lua_State* L) {
    constexpr const char* op = "get_md5";
    checkClass(L, kClass, op);
    const char* path = checkNullableString(L, 2, op);
    // The remainder keeps the length within 0 to 255: 32 stays 32, 272 becomes 16 and 256 becomes
    // 0.
    int length = static_cast<int>(optUnsigned(L, 3, 32u, op) % 256);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    if (!path) {
        engine::log("[get_md5] 'path' param is nil");
        lua_pushnil(L);
        return 1;
    }
    int err = 0;
    std::string digest = Wren_utils::sharedInst()->Wren_utils_get_md5(path, &err, length);
    // err starts at 0, so only a value set by the call turns the result into nil; the digest is
    // then dropped.
    if (err != 0) {
        engine::log("[get_md5] with error.");
        lua_pushnil(L);
    } else {
        lua_pushlstring(L, digest.data(), digest.size());
    }
    return 1;
}

} // namespace

void registerUtils(lua_State* L) {
    binding::beginGroup(L);
    tolua_usertype(L, buffer_lua::kXBufType);
    beginClass(L, kClass, "");
    function(L, "simple_encode", w_utils_simple_encode, "(class, buffer: xbuf) -> xbuf?");
    function(L, "simple_decode", w_utils_simple_decode, "(class, buffer: xbuf) -> xbuf?");
    function(L, "get_md5", w_utils_get_md5, "(class, path: string, length?: number) -> string?");
    endClass(L);
    binding::endGroup(L);
}

} // namespace VELD
