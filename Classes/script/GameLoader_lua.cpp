// Script class GameLoader: every operation is class-level; and the handler call of a finished
// asynchronous load.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "luahost/LuaBinding.h"
#include "script/GameLoader.h"
#include "script/script_lua.h"

#include "engine/lua/LuaArgs.h"

#include <algorithm>
#include <climits>

namespace VELD {

namespace {

constexpr const char* kClass = "GameLoader";
using namespace engine::lua;
using buffer_lua::checkXBuf;

// Reached from GameLoader's loaded event. The lambda pushes one argument and returns 1 to match;
// the name goes through c_str(), so it ends at its first zero byte. The handler's integer result
// is ignored.
void callLoaded(int handler, const std::string& name) {
    binding::callHandler(handler, [&](lua_State* L) {
        pushString(L, name.c_str());
        return 1;
    });
}

constexpr GameLoaderEvents kScriptEvents = {callLoaded};

// Slot 1 holds the class, so script arguments start at slot 2. isCrypt defaults to false here but
// to true in executeString.
int w_GameLoader_executeFile(lua_State* L) {
    constexpr const char* op = "executeFile";
    checkClass(L, kClass, op);
    const char* path = checkNullableString(L, 2, op);
    bool isCrypt = optBool(L, 3, false, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushBool(L, GameLoader::executeFile(path, isCrypt) != 0);
    return 1;
}

int w_GameLoader_executeFile_Async(lua_State* L) {
    constexpr const char* op = "executeFile_Async";
    checkClass(L, kClass, op);
    const char* path = checkNullableString(L, 2, op);
    checkFunction(L, 3, op);
    bool isCrypt = checkBool(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 0);
    // Taken only once the checks above have passed, so a call rejected for a bad argument never
    // gets as far as making a handler number.
    int handler = toHandler(L, 3);
    GameLoader::sharedGameLoader()->executeFile_Async(path, handler, isCrypt);
    return 0;
}

int w_GameLoader_executeString(lua_State* L) {
    constexpr const char* op = "executeString";
    checkClass(L, kClass, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    bool isCrypt = optBool(L, 3, true, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    // A nil buffer becomes null code with length 0, which executeString answers with false.
    const char* code = buffer ? reinterpret_cast<const char*>(buffer->getData()) : nullptr;
    // The buffer length is unsigned and the parameter is a signed int, so it is capped: 3000000000
    // becomes 2147483647 instead of turning negative.
    int len = buffer ? static_cast<int>(std::min<uint32_t>(buffer->getLen(), INT_MAX)) : 0;
    pushBool(L, GameLoader::executeString(code, len, isCrypt));
    return 1;
}

} // namespace

void registerGameLoader(lua_State* L) {
    GameLoader::setEvents(kScriptEvents);
    beginClass(L, kClass, "");
    function(L, "executeFile", w_GameLoader_executeFile, "(class, path: string, isCrypt?: boolean) -> boolean");
    function(L, "executeFile_Async", w_GameLoader_executeFile_Async,
             "(class, path: string, handler: fun(name: string), isCrypt: boolean)");
    function(L, "executeString", w_GameLoader_executeString, "(class, buffer: xbuf, isCrypt?: boolean) -> boolean");
    endClass(L);
}

} // namespace VELD
