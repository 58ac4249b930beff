// Script class utils: class-level operations whose error texts carry the module name.
#include "buffer/xbuf.h"
#include "crypto/Wren_utils.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include "engine/base/Log.h"

namespace VELD {

namespace {

constexpr const char* kClass = "utils";
constexpr const char* kBuffer = "xbuf";
using namespace binding;

int simple_encode(lua_State* L) {
    checkClass(L, 1, kClass, "utils simple_encode");
    checkObject(L, 2, kBuffer, "utils simple_encode");
    checkEnd(L, 3, "utils simple_encode");
    xbuf* buffer = toObject<xbuf>(L, 2);
    if (!buffer) {
        engine::log("[utils simple_encode] 'bufx' is invalide data");
        lua_pushnil(L);
        return 1;
    }
    pushObject(L, Wren_utils::sharedInst()->Wren_utils_simple_encode(buffer), kBuffer);
    return 1;
}

int simple_decode(lua_State* L) {
    checkClass(L, 1, kClass, "utils simple_decode");
    checkObject(L, 2, kBuffer, "utils simple_decode");
    checkEnd(L, 3, "utils simple_decode");
    xbuf* buffer = toObject<xbuf>(L, 2);
    if (!buffer) {
        engine::log("[utils simple_decode] 'bufx' is invalide data");
        lua_pushnil(L);
        return 1;
    }
    pushObject(L, Wren_utils::sharedInst()->Wren_utils_simple_decode(buffer), kBuffer);
    return 1;
}

int get_md5(lua_State* L) {
    checkClass(L, 1, kClass, "get_md5");
    checkString(L, 2, "get_md5");
    checkNumber(L, 3, "get_md5", Optional);
    checkEnd(L, 4, "get_md5");
    StackCheck guard(L, 1);
    const char* path = toString(L, 2);
    int length = static_cast<int>(toUnsigned<unsigned>(L, 3, 32) % 256);
    if (!path) {
        engine::log("[get_md5] 'path' param is nil");
        lua_pushnil(L);
        return 1;
    }
    int err = 0;
    std::string digest = Wren_utils::sharedInst()->Wren_utils_get_md5(path, &err, length);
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
    beginGroup(L);
    tolua_usertype(L, kBuffer);
    beginClass(L, kClass, "");
    function(L, "simple_encode", simple_encode);
    function(L, "simple_decode", simple_decode);
    function(L, "get_md5", get_md5);
    endClass(L);
    endGroup(L);
}

} // namespace VELD
