// The channel SDK's and the social and tracking bridges' script classes: their registration, called in
// order by the registration of every group (script/Registration_lua.cpp).
#pragma once

struct lua_State;

namespace VELD {

// Group 3 (SDKLua): the channel type constants and class SDK.
void registerSDKLua(lua_State* L);
// Groups 8 to 14: the social and tracking bridges, one class each.
void registerTalkingData(lua_State* L);
void registerSDKFacebookLua(lua_State* L);
void registerPartyTrack(lua_State* L);
void registerSDKImadtranckerLua(lua_State* L);
void registerSDKAdmob(lua_State* L);
void registerSDKCpiLua(lua_State* L);
void registerFacebookLua(lua_State* L);

} // namespace VELD
