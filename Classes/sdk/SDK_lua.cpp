// Script class SDK and the channel type constants. `create` is class-level; the other operations
// are instance operations on the channel object it returned. Most of them, called with a nil
// object, log a text of their own and do nothing instead of raising the invalid-self error. And
// the handler calls of the channels, Java's answers among them.
#include "sdk/sdk_lua.h"

#include "luahost/LuaBinding.h"
#include "sdk/SDK.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

// The one name used for registering the class and for the checkClass and checkObject calls, so the
// two cannot drift apart.
constexpr const char* kClass = "SDK";
using namespace engine::lua;

// Reads the engine pointer afresh at each call, so the answer follows an engine that is set up or
// gone later.
bool luaEngineExists() {
    return GLuaExt::getLuaEngine() != nullptr;
}

// The lambda returns the number of values it pushed, here one boolean. It captures ok by
// reference, so it has to run before callResult returns.
void callResult(int handler, bool ok) {
    binding::callHandler(handler, [&](lua_State* L) {
        pushBool(L, ok);
        return 1;
    });
}

// Keeps a null pointer apart from an empty text: null becomes nil, while a pointer to an empty
// string is pushed as a string of length 0.
void pushAccountText(lua_State* L, const std::string* text) {
    if (text)
        pushString(L, *text);
    else
        lua_pushnil(L);
}

// Pushes three values whatever is missing, so the positions stay fixed: ok true, accountA null and
// accountB "x" reach the handler as true, nil, "x".
void callLogin(int handler, bool ok, const std::string* accountA, const std::string* accountB) {
    binding::callHandler(handler, [&](lua_State* L) {
        pushBool(L, ok);
        pushAccountText(L, accountA);
        pushAccountText(L, accountB);
        return 3;
    });
}

// Holds plain function addresses and no Lua state; registerSDKLua hands the table to SDK.
constexpr SDKEvents kScriptEvents = {luaEngineExists, callResult, callLogin};

// The channel at argument 1, or null after logging `nilText`.
SDK* channelOrLog(lua_State* L, const char* nilText) {
    // Each caller runs checkObject on argument 1 first, so this conversion only has to tell a
    // channel from null.
    SDK* sdk = toObject<SDK>(L, 1);
    // The text is passed as the argument of "%s", so a percent sign in it would be printed and not
    // read as a format.
    if (!sdk)
        engine::log("%s", nilText);
    return sdk;
}

// Called on the class, so argument 1 is the class and the channel type number is argument 2.
// checkEnd gets the first position past the last argument, here 3; the other wrappers count the
// same way.
int w_SDK_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kClass, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    // The number equals the count of results returned to Lua: 1 here, 0 in the operations that
    // return nothing. Change it together with the return value.
    StackCheck guard(L, 1);
    SDK* sdk = SDKFactory::sharedInst()->create(static_cast<tSDKtypes>(toInt(L, 2)));
    // Pushed under the class name that the instance operations pass to checkObject, so the result
    // can serve as their argument 1.
    pushObject(L, sdk, kClass);
    return 1;
}

int w_SDK_getSDK(lua_State* L) {
    constexpr const char* op = "getSDK";
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    // The object is only validated and then dropped: the number comes from the shared SDKFactory,
    // not from the channel the script called. A nil object raises the invalid-self error here
    // instead of being logged.
    checkSelf<SDK>(L, op);
    StackCheck guard(L, 1);
    pushNumber(L, SDKFactory::sharedInst()->getSDKt());
    return 1;
}

int w_SDK_initSDK(lua_State* L) {
    constexpr const char* op = "initSDK";
    checkObject(L, 1, kClass, op);
    checkFunction(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    // toHandler stands inside the branch, so with a nil object the script function is never turned
    // into a handler.
    if (SDK* sdk = channelOrLog(L, "init SDK 'sdk' is nil"))
        sdk->initSDK(toHandler(L, 2), toString(L, 3));
    return 0;
}

// Takes the same arguments as initSDK. The call returns nothing to the script, not even for a nil
// object, which shows only in the log.
int w_SDK_sdkLogin(lua_State* L) {
    constexpr const char* op = "sdkLogin";
    checkObject(L, 1, kClass, op);
    checkFunction(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 0);
    if (SDK* sdk = channelOrLog(L, "sdkLogin 'sdk' is nil"))
        sdk->sdkLogin(toHandler(L, 2), toString(L, 3));
    return 0;
}

int w_SDK_sdkIsLogin(lua_State* L) {
    constexpr const char* op = "sdkIsLogin";
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    // A result is pushed even for a nil object: the && stops before the call and gives false, the
    // same answer as for a channel that is not logged in.
    SDK* sdk = channelOrLog(L, "sdkIsLogin 'sdk' is nil");
    pushBool(L, sdk && sdk->sdkIsLogin());
    return 1;
}

int w_SDK_sdkLogout(lua_State* L) {
    constexpr const char* op = "sdkLogout";
    checkObject(L, 1, kClass, op);
    // A plain number, not a function as in sdkLogin; it goes to the channel as an int.
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    if (SDK* sdk = channelOrLog(L, "sdkLogout 'sdk' is nil"))
        sdk->sdkLogout(toInt(L, 2));
    return 0;
}

int w_SDK_sdkSwitchAccount(lua_State* L) {
    constexpr const char* op = "sdkSwitchAccount";
    checkObject(L, 1, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    if (SDK* sdk = channelOrLog(L, "sdkSwitchAccount 'sdk' is nil"))
        sdk->sdkSwitchAccount(toString(L, 2));
    return 0;
}

// The operations without arguments or results: sdkEnterAccount, sdkFeedBack, sdkEnterPlatform, sdkEnterBBS.
template <void (SDK::*Operation)()> int noArgumentOperation(lua_State* L, const char* op, const char* nilText) {
    // The operation is a template argument, so one body serves all four. op and nilText are filled
    // in by the small wrappers below, which are needed because Lua calls a function with the state
    // alone.
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 0);
    if (SDK* sdk = channelOrLog(L, nilText))
        (sdk->*Operation)();
    return 0;
}

int w_SDK_sdkEnterAccount(lua_State* L) {
    return noArgumentOperation<&SDK::sdkEnterAccount>(L, "sdkEnterAccount", "sdkEnterAccount 'sdk' is nil");
}
int w_SDK_sdkFeedBack(lua_State* L) {
    return noArgumentOperation<&SDK::sdkFeedBack>(L, "sdkFeedBack", "sdkFeedBack 'sdk' is nil");
}
int w_SDK_sdkEnterPlatform(lua_State* L) {
    return noArgumentOperation<&SDK::sdkEnterPlatform>(L, "sdkEnterPlatform", "sdkEnterPlatform 'sdk' is nil");
}
int w_SDK_sdkEnterBBS(lua_State* L) {
    return noArgumentOperation<&SDK::sdkEnterBBS>(L, "sdkEnterBBS", "sdkEnterBBS 'sdk' is nil");
}

// The operations taking one handler: sdkVersionUpdate, sdkNewMsgCount, sdkAsyncNewMsgCount.
template <void (SDK::*Operation)(int)> int handlerOperation(lua_State* L, const char* op, const char* nilText) {
    checkObject(L, 1, kClass, op);
    // The function is checked before the object is tested for nil, so a nil object without a
    // function is an argument error and not a log line.
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    if (SDK* sdk = channelOrLog(L, nilText))
        (sdk->*Operation)(toHandler(L, 2));
    return 0;
}

int w_SDK_sdkVersionUpdate(lua_State* L) {
    return handlerOperation<&SDK::sdkVersionUpdate>(L, "sdkVersionUpdate", "sdkVersionUpdate 'sdk' is nil");
}
int w_SDK_sdkNewMsgCount(lua_State* L) {
    return handlerOperation<&SDK::sdkNewMsgCount>(L, "sdkNewMsgCount", "sdkNewMsgCount 'sdk' is nil");
}
// Takes a handler just as sdkNewMsgCount does; neither returns a count as a Lua result.
int w_SDK_sdkAsyncNewMsgCount(lua_State* L) {
    return handlerOperation<&SDK::sdkAsyncNewMsgCount>(L, "sdkAsyncNewMsgCount", "sdkAsyncNewMsgCount 'sdk' is nil");
}

int w_SDK_sdkCustomMsgBox(lua_State* L) {
    constexpr const char* op = "sdkCustomMsgBox";
    checkObject(L, 1, kClass, op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    // The handler comes last here, after the two texts, while initSDK and sdkLogin take it at
    // position 2.
    checkFunction(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 0);
    if (SDK* sdk = channelOrLog(L, "sdkCustomMsgBox 'sdk' is nil"))
        sdk->sdkCustomMsgBox(toString(L, 2), toString(L, 3), toHandler(L, 4));
    return 0;
}

// sdkSetLogin, sdkSetId and sdkGetId have no text of their own: a nil object is the invalid-self error.
int w_SDK_sdkSetLogin(lua_State* L) {
    constexpr const char* op = "sdkSetLogin";
    checkObject(L, 1, kClass, op);
    checkBool(L, 2, op);
    checkEnd(L, 3, op);
    // checkSelf gives a channel or raises, so its result is used without a null test.
    checkSelf<SDK>(L, op)->setLogin(toBool(L, 2));
    StackCheck guard(L, 0);
    return 0;
}

int w_SDK_sdkSetId(lua_State* L) {
    constexpr const char* op = "sdkSetId";
    checkObject(L, 1, kClass, op);
    // The length is fetched with the pointer so that zero bytes inside the id are kept. Both are
    // plain values, so no std::string is alive yet if a later check raises.
    size_t length = 0;
    const char* id = checkNullableString(L, 2, op, &length);
    checkEnd(L, 3, op);
    SDK* sdk = checkSelf<SDK>(L, op);
    StackCheck guard(L, 0);
    // Nil becomes the empty id; the branch is needed because a std::string must not be built from
    // a null pointer.
    sdk->setId(id ? std::string(id, length) : std::string());
    return 0;
}

int w_SDK_sdkGetId(lua_State* L) {
    constexpr const char* op = "sdkGetId";
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    SDK* sdk = checkSelf<SDK>(L, op);
    StackCheck guard(L, 1);
    // An empty id is pushed as an empty string; there is no nil case as in callLogin.
    std::string id = sdk->getId();
    pushString(L, id);
    return 1;
}

} // namespace

void registerSDKLua(lua_State* L) {
    SDK::setEvents(kScriptEvents);
    binding::beginGroup(L);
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
    function(L, "create", w_SDK_create, "(class, type: number) -> SDK?");
    function(L, "getSDK", w_SDK_getSDK, "(self) -> number");
    function(L, "initSDK", w_SDK_initSDK, "(self, handler: fun(ok: boolean), arg: string)");
    function(L, "sdkLogin", w_SDK_sdkLogin,
             "(self, handler: fun(ok: boolean, account: string?, secondAccount: string?), arg: string)");
    function(L, "sdkIsLogin", w_SDK_sdkIsLogin, "(self) -> boolean");
    function(L, "sdkLogout", w_SDK_sdkLogout, "(self, code: number)");
    function(L, "sdkSwitchAccount", w_SDK_sdkSwitchAccount, "(self, arg: string)");
    function(L, "sdkEnterAccount", w_SDK_sdkEnterAccount, "(self)");
    function(L, "sdkFeedBack", w_SDK_sdkFeedBack, "(self)");
    function(L, "sdkEnterPlatform", w_SDK_sdkEnterPlatform, "(self)");
    function(L, "sdkEnterBBS", w_SDK_sdkEnterBBS, "(self)");
    function(L, "sdkVersionUpdate", w_SDK_sdkVersionUpdate, "(self, handler: fun(ok: boolean))");
    function(L, "sdkNewMsgCount", w_SDK_sdkNewMsgCount, "(self, handler: fun(ok: boolean))");
    function(L, "sdkAsyncNewMsgCount", w_SDK_sdkAsyncNewMsgCount, "(self, handler: fun(ok: boolean))");
    function(L, "sdkCustomMsgBox", w_SDK_sdkCustomMsgBox,
             "(self, title: string, text: string, handler: fun(ok: boolean))");
    function(L, "sdkSetLogin", w_SDK_sdkSetLogin, "(self, loggedIn: boolean)");
    function(L, "sdkSetId", w_SDK_sdkSetId, "(self, id: string)");
    function(L, "sdkGetId", w_SDK_sdkGetId, "(self) -> string");
    endClass(L);
    binding::endGroup(L);
}

} // namespace VELD
