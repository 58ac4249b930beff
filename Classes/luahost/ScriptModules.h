// The registration functions of the script module groups, called in order by registerScriptModules.
#pragma once

struct lua_State;

namespace VELD {

// Group 1 (GLuaExt), in the order of its rows.
void registerXBuf(lua_State* L);
void registerProtoPack(lua_State* L);
void registerGSession(lua_State* L);
void registerDirectorExt(lua_State* L);
void registerSpriteHelpers(lua_State* L);
void registerClockFunctions(lua_State* L);
void registerUtilFunctions(lua_State* L);
void registerRc4Function(lua_State* L);
void registerFileHelpers(lua_State* L);
void registerGSQLiteExt(lua_State* L);
void registerGTextInput(lua_State* L);
void registerGAnalyse(lua_State* L);
void registerGameLoader(lua_State* L);
void registerGImgAsyncLoader(lua_State* L);
void registerGScissorLayer(lua_State* L);
void registerGOsExt(lua_State* L);
void registerGAudio(lua_State* L);
void registerGHttpSender(lua_State* L);

// Group 2 (the extension group), in the order of its rows; the engine's view classes come first
// (engine::registerViewBindings). Installs the widgets' Lua calls.
void installLuaWidgetScript();
void registerGListView(lua_State* L);
void registerGTableViewDelegate(lua_State* L);
void registerTableCellTouchConstants(lua_State* L);
void registerGBorderViewDelegate(lua_State* L);
void registerGParticle(lua_State* L);
void registerGAnimateSprite(lua_State* L);
void registerGStencilLayer(lua_State* L);

// Group 3 (SDKLua): the channel type constants and class SDK.
void registerSDKLua(lua_State* L);

// Group 5 (ILuaLuax).
void registerLuax(lua_State* L);

// Group 6 (ILuaFile).
void registerSysFile(lua_State* L);

// Group 7 (ILuaUtils).
void registerUtils(lua_State* L);

// Groups 8 to 14: the social and tracking bridges, one class each.
void registerTalkingData(lua_State* L);
void registerSDKFacebookLua(lua_State* L);
void registerPartyTrack(lua_State* L);
void registerSDKImadtranckerLua(lua_State* L);
void registerSDKAdmob(lua_State* L);
void registerSDKCpiLua(lua_State* L);
void registerFacebookLua(lua_State* L);

} // namespace VELD
