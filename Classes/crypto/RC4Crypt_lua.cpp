// The global script function Rc4: RC4 under the pass phrase.
#include "crypto/RC4Crypt.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

namespace VELD {

namespace {

using namespace binding;

int lua_Rc4(lua_State* L) {
    checkString(L, 1, "Rc4");
    checkNumber(L, 2, "Rc4");
    checkEnd(L, 3, "Rc4");
    StackCheck guard(L, 1);
    size_t available = 0;
    const char* data = toString(L, 1, nullptr, &available);
    int length = toInt(L, 2);
    if (length > 0 && static_cast<size_t>(length) > available)
        length = static_cast<int>(available); // never read past the script's string
    std::string result = Rc4Buffer(data, length);
    lua_pushstring(L, result.c_str()); // up to its first zero byte
    return 1;
}

} // namespace

void registerRc4Function(lua_State* L) {
    function(L, "Rc4", lua_Rc4);
}

} // namespace VELD
