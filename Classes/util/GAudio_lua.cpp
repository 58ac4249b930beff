// Script class GAudio: class-level sound shortcuts.
#include "luahost/LuaBinding.h"
#include "util/GAudio.h"
#include "util/util_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GAudio";
using namespace engine::lua;

// Called on the class itself, which takes index 1, so the script's own arguments start at 2. Music
// loops unless the script passes false.
int w_GAudio_playBackgroundMusic(lua_State* L) {
    constexpr const char* op = "playBackgroundMusic";
    checkClass(L, kClass, op);
    const char* path = checkNullableString(L, 2, op);
    bool loop = optBool(L, 3, true, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    GAudio::playBackgroundMusic(path, loop);
    return 0;
}

// Same argument layout as the music call, but an effect plays once unless loop is given as true. A
// path that resolves to nothing reaches the script as the number -1, not as nil.
int w_GAudio_playEffect(lua_State* L) {
    constexpr const char* op = "playEffect";
    checkClass(L, kClass, op);
    const char* path = checkNullableString(L, 2, op);
    bool loop = optBool(L, 3, false, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushNumber(L, GAudio::playEffect(path, loop));
    return 1;
}

} // namespace

void registerGAudio(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "playBackgroundMusic", w_GAudio_playBackgroundMusic, "(class, path: string, loop?: boolean)");
    function(L, "playEffect", w_GAudio_playEffect, "(class, path: string, loop?: boolean) -> number");
    endClass(L);
}

} // namespace VELD
