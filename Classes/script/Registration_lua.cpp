// The script module groups, registered in this order at start-up.
#include "GCommon/widget_lua.h"
#include "buffer/buffer_lua.h"
#include "clock/clock_lua.h"
#include "crypto/crypto_lua.h"
#include "files/files_lua.h"
#include "luahost/LuaBinding.h"
#include "net/net_lua.h"
#include "platform/xml/Xml_lua.h"
#include "richtext/richtext_lua.h"
#include "script/Registration.h"
#include "script/script_lua.h"
#include "sdk/sdk_lua.h"
#include "storage/storage_lua.h"
#include "util/util_lua.h"

#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"

namespace VELD {

namespace {

void registerGLuaExtGroup(lua_State* L) {
    binding::beginGroup(L);
    registerXBuf(L);
    registerProtoPack(L);
    registerGSession(L);
    registerDirectorExt(L);
    // Scripts know the engine's sprite type as a kind of node.
    engine::lua::beginClass(L, "Sprite", "Node");
    engine::lua::endClass(L);
    registerSpriteHelpers(L);
    registerClockFunctions(L);
    registerUtilFunctions(L);
    registerRc4Function(L);
    registerFileHelpers(L);
    registerGSQLiteExt(L);
    registerGTextInput(L);
    registerGAnalyse(L);
    registerGameLoader(L);
    registerGImgAsyncLoader(L);
    registerGScissorLayer(L);
    registerGOsExt(L);
    registerGAudio(L);
    registerGHttpSender(L);
    binding::endGroup(L);
}

void registerExtensionGroup(lua_State* L) {
    binding::beginGroup(L);
    engine::registerViewBindings(L);
    registerGListView(L);
    registerGTableViewDelegate(L);
    registerTableCellTouchConstants(L);
    registerGBorderViewDelegate(L);
    registerGParticle(L);
    registerGAnimateSprite(L);
    registerGStencilLayer(L);
    binding::endGroup(L);
    installLuaWidgetScript();
}

} // namespace

void registerScriptModules(lua_State* L) {
    if (!L)
        return;
    int top = lua_gettop(L);
    registerGLuaExtGroup(L);       // 1
    registerExtensionGroup(L);     // 2
    registerSDKLua(L);             // 3
    registerXmlModule(L);          // 4
    registerLuax(L);               // 5
    registerSysFile(L);            // 6
    registerUtils(L);              // 7
    registerTalkingData(L);        // 8
    registerSDKFacebookLua(L);     // 9
    registerPartyTrack(L);         // 10
    registerSDKImadtranckerLua(L); // 11
    registerSDKAdmob(L);           // 12
    registerSDKCpiLua(L);          // 13
    registerFacebookLua(L);        // 14
    engine::lua::installFastLookup(L);
    lua_settop(L, top);
}

} // namespace VELD
