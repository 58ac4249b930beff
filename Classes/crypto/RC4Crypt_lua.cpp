// The global script function Rc4: RC4 under the pass phrase.
#include "crypto/RC4Crypt.h"
#include "crypto/crypto_lua.h"
#include "luahost/LuaBinding.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

using namespace engine::lua;

int w_Rc4(lua_State* L) {
    constexpr const char* op = "Rc4";
    size_t available = 0;
    const char* data = checkNullableString(L, 1, op, &available);
    int length = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    if (length > 0 && static_cast<size_t>(length) > available)
        length = static_cast<int>(available); // never read past the script's string
    std::string result = Rc4Buffer(data, length);
    lua_pushstring(L, result.c_str()); // up to its first zero byte
    return 1;
}

} // namespace

void registerRc4Function(lua_State* L) {
    function(L, "Rc4", w_Rc4, "(data: string, length: number) -> string");
}

} // namespace VELD
