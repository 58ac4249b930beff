// Script classes Facebook, Admob, SDKCpi, SDKFacebook, SDKIMAdTracker, SDKPartyTrack and
// TalkingData, one registration group each. Every operation is class-level; several argument-error
// texts name the native operation or the class rather than the Lua name.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "sdk/SocialBridges.h"

#include <initializer_list>

namespace VELD {

namespace {

using namespace binding;

// Facebook

constexpr const char* kFacebook = "Facebook";

// login, logout and loadUserInfo: one handler, kept and never called.
template <void (_facebook::*Operation)(int)> int facebookHandlerOperation(lua_State* L, const char* op) {
    checkClass(L, 1, kFacebook, op);
    checkHandler(L, 2, op);
    checkEnd(L, 3, op);
    (_facebook::sharedInst()->*Operation)(toHandler(L, 2));
    return 0;
}

int facebookLogin(lua_State* L) {
    return facebookHandlerOperation<&_facebook::login>(L, "login");
}
int facebookLogout(lua_State* L) {
    return facebookHandlerOperation<&_facebook::logout>(L, "logout");
}
int facebookLoadUserInfo(lua_State* L) {
    return facebookHandlerOperation<&_facebook::loadUserInfo>(L, "loadUserInfo");
}

// share and feed: a handler and five texts.
template <void (_facebook::*Operation)(int, const char*, const char*, const char*, const char*, const char*)>
int facebookPostOperation(lua_State* L, const char* op) {
    checkClass(L, 1, kFacebook, op);
    checkHandler(L, 2, op);
    for (int i = 3; i <= 7; ++i)
        checkString(L, i, op);
    checkEnd(L, 8, op);
    (_facebook::sharedInst()->*Operation)(toHandler(L, 2), toString(L, 3), toString(L, 4), toString(L, 5),
                                          toString(L, 6), toString(L, 7));
    return 0;
}

int facebookShare(lua_State* L) {
    return facebookPostOperation<&_facebook::share>(L, "share");
}
int facebookFeed(lua_State* L) {
    return facebookPostOperation<&_facebook::feed>(L, "feed");
}

int facebookInvite(lua_State* L) {
    checkClass(L, 1, kFacebook, "invite");
    checkHandler(L, 2, "invite");
    checkString(L, 3, "invite");
    checkEnd(L, 4, "invite");
    _facebook::sharedInst()->invites(toHandler(L, 2), toString(L, 3));
    return 0;
}

int facebookIsLogin(lua_State* L) {
    checkClass(L, 1, kFacebook, "isLogin");
    checkEnd(L, 2, "isLogin");
    StackCheck guard(L, 1);
    pushBool(L, _facebook::sharedInst()->isLogin());
    return 1;
}

// Admob

int admobPing(lua_State* L) {
    constexpr const char* op = "admob pingwithconversionid";
    checkClass(L, 1, "Admob", op);
    checkString(L, 2, op);
    checkString(L, 3, op);
    checkString(L, 4, op);
    checkBoolean(L, 5, op);
    checkEnd(L, 6, op);
    Admob::shardinstance()->pingWithConversionId(toString(L, 2), toString(L, 3), toString(L, 4), toBool(L, 5));
    return 0;
}

// SDKCpi

int cpiConnect(lua_State* L) {
    checkClass(L, 1, "SDKCpi", "cpi_connect");
    checkString(L, 2, "cpi_connect");
    checkString(L, 3, "cpi_connect");
    checkBoolean(L, 4, "cpi_connect");
    checkEnd(L, 5, "cpi_connect");
    SDKCpi::sharedInst()->cpi_connect(toString(L, 2), toString(L, 3), toBool(L, 4));
    return 0;
}

// SDKFacebook

int facebookPublish(lua_State* L) {
    checkClass(L, 1, "SDKFacebook", "publishfacebook");
    checkString(L, 2, "publishfacebook");
    checkBoolean(L, 3, "publishfacebook");
    checkEnd(L, 4, "publishfacebook");
    SDKFacebook::sharedInst()->publishinstall(toString(L, 2), toBool(L, 3));
    return 0;
}

// SDKIMAdTracker

constexpr const char* kTracker = "SDKIMAdTracker";

int trackerInitWithKey(lua_State* L) {
    checkClass(L, 1, kTracker, "SDKIMAdTracker");
    checkString(L, 2, "SDKIMAdTracker");
    checkEnd(L, 3, "SDKIMAdTracker");
    SDKImadTracker::shardinstance()->initwithkey(toString(L, 2));
    return 0;
}

// Up to three further arguments are accepted and not examined.
int trackerStartSession(lua_State* L) {
    checkClass(L, 1, kTracker, "SDKIMAdTracker startSession");
    checkEnd(L, 5, "SDKIMAdTracker startSession");
    SDKImadTracker::shardinstance()->startSession();
    return 0;
}

int trackerEndSession(lua_State* L) {
    checkClass(L, 1, kTracker, "SDKIMAdTracker endSession");
    checkEnd(L, 5, "SDKIMAdTracker endSession");
    SDKImadTracker::shardinstance()->endSession();
    return 0;
}

// SDKPartyTrack

int partyTrackSend(lua_State* L) {
    checkClass(L, 1, "SDKPartyTrack", "partytrack_send");
    checkNumber(L, 2, "partytrack_send");
    checkString(L, 3, "partytrack_send");
    checkEnd(L, 4, "partytrack_send");
    SDKPartyTrack::shardinstance()->partytrack_send(toInt(L, 2), toString(L, 3));
    return 0;
}

// TalkingData

constexpr const char* kTalkingData = "TalkingData";

// set, Connect and converted: two texts each.
template <void (SDKTalkingData::*Operation)(const char*, const char*)>
int talkingDataOperation(lua_State* L, const char* op) {
    checkClass(L, 1, kTalkingData, op);
    checkString(L, 2, op);
    checkString(L, 3, op);
    checkEnd(L, 4, op);
    (SDKTalkingData::sharedInst()->*Operation)(toString(L, 2), toString(L, 3));
    return 0;
}

int talkingDataSet(lua_State* L) {
    return talkingDataOperation<&SDKTalkingData::setTalkingData>(L, "setTalkingData");
}
int talkingDataConnect(lua_State* L) {
    return talkingDataOperation<&SDKTalkingData::tapjoyConnect>(L, "tapjoyConnect");
}
int talkingDataConverted(lua_State* L) {
    return talkingDataOperation<&SDKTalkingData::convertedTalkingDataAppCpa>(L, "convertedTalkingDataAppCpa");
}

// One class in a group of its own.
void registerBridgeClass(lua_State* L, const char* type, std::initializer_list<luaL_Reg> operations) {
    beginGroup(L);
    beginClass(L, type, "");
    for (const luaL_Reg& operation : operations)
        function(L, operation.name, operation.func);
    endClass(L);
    endGroup(L);
}

} // namespace

void registerTalkingData(lua_State* L) {
    registerBridgeClass(
        L, kTalkingData,
        {{"set", talkingDataSet}, {"Connect", talkingDataConnect}, {"converted", talkingDataConverted}});
}

void registerSDKFacebookLua(lua_State* L) {
    registerBridgeClass(L, "SDKFacebook", {{"publish", facebookPublish}});
}

void registerPartyTrack(lua_State* L) {
    registerBridgeClass(L, "SDKPartyTrack", {{"partytrack_send", partyTrackSend}});
}

void registerSDKImadtranckerLua(lua_State* L) {
    registerBridgeClass(L, kTracker,
                        {{"initwithkey", trackerInitWithKey},
                         {"startSession", trackerStartSession},
                         {"endSession", trackerEndSession}});
}

void registerSDKAdmob(lua_State* L) {
    registerBridgeClass(L, "Admob", {{"pingwithconvertid", admobPing}});
}

void registerSDKCpiLua(lua_State* L) {
    registerBridgeClass(L, "SDKCpi", {{"cpi_connect", cpiConnect}});
}

void registerFacebookLua(lua_State* L) {
    registerBridgeClass(L, kFacebook,
                        {{"login", facebookLogin},
                         {"logout", facebookLogout},
                         {"loadUserInfo", facebookLoadUserInfo},
                         {"share", facebookShare},
                         {"invite", facebookInvite},
                         {"isLogin", facebookIsLogin},
                         {"feed", facebookFeed}});
}

} // namespace VELD
