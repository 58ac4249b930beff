// Script class SDK and the channel type constants. `create` is class-level; the other operations
// are instance operations on the channel object it returned. Most of them, called with a nil
// object, log a text of their own and do nothing instead of raising the invalid-self error.
// Operations that may call a script handler have no stack guard: a failing handler clears the
// stack of the current call.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "sdk/SDK.h"

#include "engine/base/Log.h"

namespace VELD {

namespace {

constexpr const char* kClass = "SDK";
using namespace binding;

// The channel at argument 1, or null after logging `nilText`.
SDK* channelOrLog(lua_State* L, const char* nilText) {
    SDK* sdk = toObject<SDK>(L, 1);
    if (!sdk)
        engine::log("%s", nilText);
    return sdk;
}

int create(lua_State* L) {
    checkClass(L, 1, kClass, "create");
    checkNumber(L, 2, "create");
    checkEnd(L, 3, "create");
    StackCheck guard(L, 1);
    SDK* sdk = SDKFactory::sharedInst()->create(static_cast<tSDKtypes>(toInt(L, 2)));
    pushObject(L, sdk, kClass);
    return 1;
}

int getSDK(lua_State* L) {
    checkObject(L, 1, kClass, "getSDK");
    checkEnd(L, 2, "getSDK");
    checkSelf<SDK>(L, "getSDK");
    StackCheck guard(L, 1);
    pushNumber(L, SDKFactory::sharedInst()->getSDKt());
    return 1;
}

int initSDK(lua_State* L) {
    checkObject(L, 1, kClass, "initSDK");
    checkHandler(L, 2, "initSDK");
    checkString(L, 3, "initSDK");
    checkEnd(L, 4, "initSDK");
    if (SDK* sdk = channelOrLog(L, "init SDK 'sdk' is nil"))
        sdk->initSDK(toHandler(L, 2), toString(L, 3));
    return 0;
}

int sdkLogin(lua_State* L) {
    checkObject(L, 1, kClass, "sdkLogin");
    checkHandler(L, 2, "sdkLogin");
    checkString(L, 3, "sdkLogin");
    checkEnd(L, 4, "sdkLogin");
    if (SDK* sdk = channelOrLog(L, "sdkLogin 'sdk' is nil"))
        sdk->sdkLogin(toHandler(L, 2), toString(L, 3));
    return 0;
}

int sdkIsLogin(lua_State* L) {
    checkObject(L, 1, kClass, "sdkIsLogin");
    checkEnd(L, 2, "sdkIsLogin");
    StackCheck guard(L, 1);
    SDK* sdk = channelOrLog(L, "sdkIsLogin 'sdk' is nil");
    pushBool(L, sdk && sdk->sdkIsLogin());
    return 1;
}

int sdkLogout(lua_State* L) {
    checkObject(L, 1, kClass, "sdkLogout");
    checkNumber(L, 2, "sdkLogout");
    checkEnd(L, 3, "sdkLogout");
    if (SDK* sdk = channelOrLog(L, "sdkLogout 'sdk' is nil"))
        sdk->sdkLogout(toInt(L, 2));
    return 0;
}

int sdkSwitchAccount(lua_State* L) {
    checkObject(L, 1, kClass, "sdkSwitchAccount");
    checkString(L, 2, "sdkSwitchAccount");
    checkEnd(L, 3, "sdkSwitchAccount");
    if (SDK* sdk = channelOrLog(L, "sdkSwitchAccount 'sdk' is nil"))
        sdk->sdkSwitchAccount(toString(L, 2));
    return 0;
}

// The operations without arguments or results: sdkEnterAccount, sdkFeedBack, sdkEnterPlatform, sdkEnterBBS.
template <void (SDK::*Operation)()> int noArgumentOperation(lua_State* L, const char* op, const char* nilText) {
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    if (SDK* sdk = channelOrLog(L, nilText))
        (sdk->*Operation)();
    return 0;
}

int sdkEnterAccount(lua_State* L) {
    return noArgumentOperation<&SDK::sdkEnterAccount>(L, "sdkEnterAccount", "sdkEnterAccount 'sdk' is nil");
}
int sdkFeedBack(lua_State* L) {
    return noArgumentOperation<&SDK::sdkFeedBack>(L, "sdkFeedBack", "sdkFeedBack 'sdk' is nil");
}
int sdkEnterPlatform(lua_State* L) {
    return noArgumentOperation<&SDK::sdkEnterPlatform>(L, "sdkEnterPlatform", "sdkEnterPlatform 'sdk' is nil");
}
int sdkEnterBBS(lua_State* L) {
    return noArgumentOperation<&SDK::sdkEnterBBS>(L, "sdkEnterBBS", "sdkEnterBBS 'sdk' is nil");
}

// The operations taking one handler: sdkVersionUpdate, sdkNewMsgCount, sdkAsyncNewMsgCount.
template <void (SDK::*Operation)(int)> int handlerOperation(lua_State* L, const char* op, const char* nilText) {
    checkObject(L, 1, kClass, op);
    checkHandler(L, 2, op);
    checkEnd(L, 3, op);
    if (SDK* sdk = channelOrLog(L, nilText))
        (sdk->*Operation)(toHandler(L, 2));
    return 0;
}

int sdkVersionUpdate(lua_State* L) {
    return handlerOperation<&SDK::sdkVersionUpdate>(L, "sdkVersionUpdate", "sdkVersionUpdate 'sdk' is nil");
}
int sdkNewMsgCount(lua_State* L) {
    return handlerOperation<&SDK::sdkNewMsgCount>(L, "sdkNewMsgCount", "sdkNewMsgCount 'sdk' is nil");
}
int sdkAsyncNewMsgCount(lua_State* L) {
    return handlerOperation<&SDK::sdkAsyncNewMsgCount>(L, "sdkAsyncNewMsgCount", "sdkAsyncNewMsgCount 'sdk' is nil");
}

int sdkCustomMsgBox(lua_State* L) {
    checkObject(L, 1, kClass, "sdkCustomMsgBox");
    checkString(L, 2, "sdkCustomMsgBox");
    checkString(L, 3, "sdkCustomMsgBox");
    checkHandler(L, 4, "sdkCustomMsgBox");
    checkEnd(L, 5, "sdkCustomMsgBox");
    if (SDK* sdk = channelOrLog(L, "sdkCustomMsgBox 'sdk' is nil"))
        sdk->sdkCustomMsgBox(toString(L, 2), toString(L, 3), toHandler(L, 4));
    return 0;
}

// sdkSetLogin, sdkSetId and sdkGetId have no text of their own: a nil object is the invalid-self error.
int sdkSetLogin(lua_State* L) {
    checkObject(L, 1, kClass, "sdkSetLogin");
    checkBoolean(L, 2, "sdkSetLogin");
    checkEnd(L, 3, "sdkSetLogin");
    checkSelf<SDK>(L, "sdkSetLogin")->setLogin(toBool(L, 2));
    return 0;
}

int sdkSetId(lua_State* L) {
    checkObject(L, 1, kClass, "sdkSetId");
    checkString(L, 2, "sdkSetId");
    checkEnd(L, 3, "sdkSetId");
    SDK* sdk = checkSelf<SDK>(L, "sdkSetId");
    size_t length = 0;
    const char* id = toString(L, 2, "", &length);
    sdk->setId(std::string(id, length));
    return 0;
}

int sdkGetId(lua_State* L) {
    checkObject(L, 1, kClass, "sdkGetId");
    checkEnd(L, 2, "sdkGetId");
    SDK* sdk = checkSelf<SDK>(L, "sdkGetId");
    StackCheck guard(L, 1);
    std::string id = sdk->getId();
    lua_pushlstring(L, id.data(), id.size());
    return 1;
}

} // namespace

void registerSDKLua(lua_State* L) {
    beginGroup(L);
    constant(L, "SDK_TYPE_NONE", SDK_TYPE_NONE);
    constant(L, "SDK_TYPE_COBALT", SDK_TYPE_COBALT);
    constant(L, "SDK_TYPE_AMBRA", SDK_TYPE_AMBRA);
    constant(L, "SDK_TYPE_TEAL", SDK_TYPE_TEAL);
    constant(L, "SDK_TYPE_UMBER", SDK_TYPE_UMBER);
    constant(L, "SDK_TYPE_UMBERCOBALT", SDK_TYPE_UMBERCOBALT);
    constant(L, "SDK_TYPE_UMBERSABLE", SDK_TYPE_UMBERSABLE);
    constant(L, "SDK_TYPE_UMBEROCHRE", SDK_TYPE_UMBEROCHRE);
    constant(L, "SDK_TYPE_UMBERJADE", SDK_TYPE_UMBERJADE);
    beginClass(L, kClass, "");
    function(L, "create", create);
    function(L, "getSDK", getSDK);
    function(L, "initSDK", initSDK);
    function(L, "sdkLogin", sdkLogin);
    function(L, "sdkIsLogin", sdkIsLogin);
    function(L, "sdkLogout", sdkLogout);
    function(L, "sdkSwitchAccount", sdkSwitchAccount);
    function(L, "sdkEnterAccount", sdkEnterAccount);
    function(L, "sdkFeedBack", sdkFeedBack);
    function(L, "sdkEnterPlatform", sdkEnterPlatform);
    function(L, "sdkEnterBBS", sdkEnterBBS);
    function(L, "sdkVersionUpdate", sdkVersionUpdate);
    function(L, "sdkNewMsgCount", sdkNewMsgCount);
    function(L, "sdkAsyncNewMsgCount", sdkAsyncNewMsgCount);
    function(L, "sdkCustomMsgBox", sdkCustomMsgBox);
    function(L, "sdkSetLogin", sdkSetLogin);
    function(L, "sdkSetId", sdkSetId);
    function(L, "sdkGetId", sdkGetId);
    endClass(L);
    endGroup(L);
}

} // namespace VELD
