// Script classes Facebook, Admob, SDKCpi, SDKFacebook, SDKIMAdTracker, SDKPartyTrack and
// TalkingData, one registration group each. Every operation is class-level; several argument-error
// texts name the native operation or the class rather than the Lua name.
#include "luahost/LuaBinding.h"
#include "sdk/SocialBridges.h"
#include "sdk/sdk_lua.h"

#include "engine/lua/LuaArgs.h"

#include <initializer_list>

namespace VELD {

namespace {

using namespace engine::lua;

// Facebook

constexpr const char* kFacebook = "Facebook";

// login, logout and loadUserInfo: one handler, kept and never called.
template <void (_facebook::*Operation)(int)> int facebookHandlerOperation(lua_State* L, const char* op) {
    // Argument 1 is the class, so the script function is at 2 and position 3 must be empty. All
    // checks come before sharedInst, so a wrong call never reaches the bridge.
    checkClass(L, kFacebook, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    // The guard's number matches the return value in each wrapper: 1 in isLogin, 0 in the others.
    StackCheck guard(L, 0);
    (_facebook::sharedInst()->*Operation)(toHandler(L, 2));
    return 0;
}

// Lua calls a function with the state alone, so a wrapper like this one binds the native operation
// and the name shown in errors.
int w_Facebook_login(lua_State* L) {
    return facebookHandlerOperation<&_facebook::login>(L, "login");
}
int w_Facebook_logout(lua_State* L) {
    return facebookHandlerOperation<&_facebook::logout>(L, "logout");
}
int w_Facebook_loadUserInfo(lua_State* L) {
    return facebookHandlerOperation<&_facebook::loadUserInfo>(L, "loadUserInfo");
}

// share and feed: a handler and five texts.
template <void (_facebook::*Operation)(int, const char*, const char*, const char*, const char*, const char*)>
int facebookPostOperation(lua_State* L, const char* op) {
    checkClass(L, kFacebook, op);
    checkFunction(L, 2, op);
    // Positions 3 to 7 are the five texts, each of which may be nil; checkEnd at 8 then refuses a
    // sixth.
    for (int i = 3; i <= 7; ++i)
        checkNullableString(L, i, op);
    checkEnd(L, 8, op);
    StackCheck guard(L, 0);
    (_facebook::sharedInst()->*Operation)(toHandler(L, 2), toString(L, 3), toString(L, 4), toString(L, 5),
                                          toString(L, 6), toString(L, 7));
    return 0;
}

int w_Facebook_share(lua_State* L) {
    return facebookPostOperation<&_facebook::share>(L, "share");
}
// Differs from share only in the native member and the error name, so a change to the shared
// checks affects both.
int w_Facebook_feed(lua_State* L) {
    return facebookPostOperation<&_facebook::feed>(L, "feed");
}

// Scripts and error texts say invite, while the native member is invites. The function is required
// although the bridge does nothing with it.
int w_Facebook_invite(lua_State* L) {
    constexpr const char* op = "invite";
    checkClass(L, kFacebook, op);
    checkFunction(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    _facebook::sharedInst()->invites(toHandler(L, 2), toString(L, 3));
    return 0;
}

int w_Facebook_isLogin(lua_State* L) {
    constexpr const char* op = "isLogin";
    checkClass(L, kFacebook, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    // The bridge answers true without any login having taken place, so a script that asks first
    // goes on as logged in.
    pushBool(L, _facebook::sharedInst()->isLogin());
    return 1;
}

// Admob

int w_Admob_pingwithconvertid(lua_State* L) {
    // This is the name errors show, while scripts call pingwithconvertid; look for both when
    // tracing a message.
    constexpr const char* op = "admob pingwithconversionid";
    checkClass(L, "Admob", op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    checkNullableString(L, 4, op);
    // The flag follows the three texts and has to be a boolean; the bridge prints it as 1 or 0.
    checkBool(L, 5, op);
    checkEnd(L, 6, op);
    StackCheck guard(L, 0);
    Admob::shardinstance()->pingWithConversionId(toString(L, 2), toString(L, 3), toString(L, 4), toBool(L, 5));
    return 0;
}

// SDKCpi

int w_SDKCpi_cpi_connect(lua_State* L) {
    // The native cpi_connect has an empty body, so checking the arguments is all that a call
    // achieves.
    constexpr const char* op = "cpi_connect";
    checkClass(L, "SDKCpi", op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    checkBool(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 0);
    SDKCpi::sharedInst()->cpi_connect(toString(L, 2), toString(L, 3), toBool(L, 4));
    return 0;
}

// SDKFacebook

int w_SDKFacebook_publish(lua_State* L) {
    // Errors say publishfacebook, while the script calls publish.
    constexpr const char* op = "publishfacebook";
    checkClass(L, "SDKFacebook", op);
    checkNullableString(L, 2, op);
    // Required even though publishinstall ignores its flag, so leaving it out is an argument
    // error.
    checkBool(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    SDKFacebook::sharedInst()->publishinstall(toString(L, 2), toBool(L, 3));
    return 0;
}

// SDKIMAdTracker

constexpr const char* kTracker = "SDKIMAdTracker";

int w_SDKIMAdTracker_initwithkey(lua_State* L) {
    // Errors of this operation carry the class name alone; startSession and endSession add their
    // own name after it.
    constexpr const char* op = "SDKIMAdTracker";
    checkClass(L, kTracker, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    SDKImadTracker::shardinstance()->initwithkey(toString(L, 2));
    return 0;
}

// Up to three further arguments are accepted and not examined.
int w_SDKIMAdTracker_startSession(lua_State* L) {
    constexpr const char* op = "SDKIMAdTracker startSession";
    checkClass(L, kTracker, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 0);
    SDKImadTracker::shardinstance()->startSession();
    return 0;
}

int w_SDKIMAdTracker_endSession(lua_State* L) {
    constexpr const char* op = "SDKIMAdTracker endSession";
    checkClass(L, kTracker, op);
    // As in startSession, positions 2 to 4 are left open, so only a fourth extra argument, at
    // position 5, is refused.
    checkEnd(L, 5, op);
    StackCheck guard(L, 0);
    SDKImadTracker::shardinstance()->endSession();
    return 0;
}

// SDKPartyTrack

int w_SDKPartyTrack_partytrack_send(lua_State* L) {
    constexpr const char* op = "partytrack_send";
    checkClass(L, "SDKPartyTrack", op);
    checkNumber(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    // The number is converted to int first: 7 and "level" give the output line "7 level".
    SDKPartyTrack::shardinstance()->partytrack_send(toInt(L, 2), toString(L, 3));
    return 0;
}

// TalkingData

constexpr const char* kTalkingData = "TalkingData";

// set, Connect and converted: two texts each.
template <void (SDKTalkingData::*Operation)(const char*, const char*)>
int talkingDataOperation(lua_State* L, const char* op) {
    // Both texts may be nil. The three operations called through here have empty bodies in the
    // bridge, so neither text is kept or printed.
    checkClass(L, kTalkingData, op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    (SDKTalkingData::sharedInst()->*Operation)(toString(L, 2), toString(L, 3));
    return 0;
}

// Errors name setTalkingData, not set; the next two wrappers use their native names in the same
// way.
int w_TalkingData_set(lua_State* L) {
    return talkingDataOperation<&SDKTalkingData::setTalkingData>(L, "setTalkingData");
}
// Scripts must write Connect with a capital C, since Lua names are case-sensitive.
int w_TalkingData_Connect(lua_State* L) {
    return talkingDataOperation<&SDKTalkingData::tapjoyConnect>(L, "tapjoyConnect");
}
int w_TalkingData_converted(lua_State* L) {
    return talkingDataOperation<&SDKTalkingData::convertedTalkingDataAppCpa>(L, "convertedTalkingDataAppCpa");
}

// One class in a group of its own.
void registerBridgeClass(lua_State* L, const char* type, std::initializer_list<FunctionEntry> operations) {
    binding::beginGroup(L);
    beginClass(L, type, "");
    functions(L, operations.begin(), operations.size());
    endClass(L);
    binding::endGroup(L);
}

} // namespace

void registerTalkingData(lua_State* L) {
    registerBridgeClass(L, kTalkingData,
                        {{"set", w_TalkingData_set, "(class, key: string, value: string)"},
                         {"Connect", w_TalkingData_Connect, "(class, appId: string, channel: string)"},
                         {"converted", w_TalkingData_converted, "(class, event: string, text: string)"}});
}

void registerSDKFacebookLua(lua_State* L) {
    registerBridgeClass(L, "SDKFacebook", {{"publish", w_SDKFacebook_publish, "(class, text: string, flag: boolean)"}});
}

void registerPartyTrack(lua_State* L) {
    registerBridgeClass(L, "SDKPartyTrack",
                        {{"partytrack_send", w_SDKPartyTrack_partytrack_send, "(class, event: number, name: string)"}});
}

void registerSDKImadtranckerLua(lua_State* L) {
    registerBridgeClass(L, kTracker,
                        {{"initwithkey", w_SDKIMAdTracker_initwithkey, "(class, key: string)"},
                         {"startSession", w_SDKIMAdTracker_startSession, "(class, a?: any, b?: any, c?: any)"},
                         {"endSession", w_SDKIMAdTracker_endSession, "(class, a?: any, b?: any, c?: any)"}});
}

void registerSDKAdmob(lua_State* L) {
    registerBridgeClass(L, "Admob",
                        {{"pingwithconvertid", w_Admob_pingwithconvertid,
                          "(class, conversionId: string, text2: string, text3: string, flag: boolean)"}});
}

void registerSDKCpiLua(lua_State* L) {
    registerBridgeClass(
        L, "SDKCpi", {{"cpi_connect", w_SDKCpi_cpi_connect, "(class, text1: string, text2: string, flag: boolean)"}});
}

void registerFacebookLua(lua_State* L) {
    registerBridgeClass(L, kFacebook,
                        {{"login", w_Facebook_login, "(class, handler: function)"},
                         {"logout", w_Facebook_logout, "(class, handler: function)"},
                         {"loadUserInfo", w_Facebook_loadUserInfo, "(class, handler: function)"},
                         {"share", w_Facebook_share,
                          "(class, handler: function, text1: string, text2: string, text3: string, text4: string, "
                          "text5: string)"},
                         {"invite", w_Facebook_invite, "(class, handler: function, message: string)"},
                         {"isLogin", w_Facebook_isLogin, "(class) -> boolean"},
                         {"feed", w_Facebook_feed,
                          "(class, handler: function, text1: string, text2: string, text3: string, text4: string, "
                          "text5: string)"}});
}

} // namespace VELD
