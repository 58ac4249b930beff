// Script class GameLoader: every operation is class-level.
#include "buffer/xbuf.h"
#include "script/GameLoader.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include <algorithm>
#include <climits>

namespace VELD {

namespace {

constexpr const char* kClass = "GameLoader";
using namespace binding;

int executeFile(lua_State* L) {
    checkClass(L, 1, kClass, "executeFile");
    checkString(L, 2, "executeFile");
    checkBoolean(L, 3, "executeFile", Optional);
    checkEnd(L, 4, "executeFile");
    // The file runs in this call, so the stack is not checked here.
    pushBool(L, GameLoader::executeFile(toString(L, 2), toBool(L, 3, false)) != 0);
    return 1;
}

int executeFile_Async(lua_State* L) {
    checkClass(L, 1, kClass, "executeFile_Async");
    checkString(L, 2, "executeFile_Async");
    checkHandler(L, 3, "executeFile_Async");
    checkBoolean(L, 4, "executeFile_Async");
    checkEnd(L, 5, "executeFile_Async");
    StackCheck guard(L, 0);
    int handler = toHandler(L, 3);
    GameLoader::sharedGameLoader()->executeFile_Async(toString(L, 2), handler, toBool(L, 4));
    return 0;
}

int executeString(lua_State* L) {
    checkClass(L, 1, kClass, "executeString");
    checkObject(L, 2, "xbuf", "executeString");
    checkBoolean(L, 3, "executeString", Optional);
    checkEnd(L, 4, "executeString");
    // The text runs in this call, so the stack is not checked here.
    xbuf* buffer = toObject<xbuf>(L, 2);
    const char* code = buffer ? reinterpret_cast<const char*>(buffer->getData()) : nullptr;
    int len = buffer ? static_cast<int>(std::min<uint32_t>(buffer->getLen(), INT_MAX)) : 0;
    pushBool(L, GameLoader::executeString(code, len, toBool(L, 3, true)));
    return 1;
}

} // namespace

void registerGameLoader(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "executeFile", executeFile);
    function(L, "executeFile_Async", executeFile_Async);
    function(L, "executeString", executeString);
    endClass(L);
}

} // namespace VELD
