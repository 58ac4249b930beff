// Script class GAudio: class-level sound shortcuts.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "util/GAudio.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GAudio";
using namespace binding;

int playBackgroundMusic(lua_State* L) {
    checkClass(L, 1, kClass, "playBackgroundMusic");
    checkString(L, 2, "playBackgroundMusic");
    checkBoolean(L, 3, "playBackgroundMusic", Optional);
    checkEnd(L, 4, "playBackgroundMusic");
    GAudio::playBackgroundMusic(toString(L, 2), toBool(L, 3, true));
    return 0;
}

int playEffect(lua_State* L) {
    checkClass(L, 1, kClass, "playEffect");
    checkString(L, 2, "playEffect");
    checkBoolean(L, 3, "playEffect", Optional);
    checkEnd(L, 4, "playEffect");
    pushNumber(L, GAudio::playEffect(toString(L, 2), toBool(L, 3, false)));
    return 1;
}

} // namespace

void registerGAudio(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "playBackgroundMusic", playBackgroundMusic);
    function(L, "playEffect", playEffect);
    endClass(L);
}

} // namespace VELD
