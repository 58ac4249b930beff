// Script class GHttpSender (derived from the engine's Object): sharedInst on the class, the
// requests and the response handler on the sender; and the response handler's call.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "luahost/LuaBinding.h"
#include "net/GHttpSender.h"
#include "net/net_lua.h"

#include "engine/lua/LuaArgs.h"

#include <algorithm>

namespace VELD {

namespace {

// Also the type name under which the sender is pushed and later checked, so it must match the name
// given to beginClass.
constexpr const char* kClass = "GHttpSender";
// The name httpGet reports in its error texts.
constexpr const char* kHttpGetName = "GHttpSender_httpGet";
using namespace engine::lua;
using buffer_lua::checkXBuf;
using buffer_lua::pushXBuf;

// The body goes to the handler in a pooled buffer, which the handler gives back.
void callResponded(int handler, GHttpSender* sender, const GHttpRequest& request,
                   const engine::HttpResponse& response) {
    binding::callHandler(handler, [&](lua_State* L) {
        // Unlike a background file read, an empty body still gives the handler a buffer, just one
        // with nothing written to it.
        xbuf* body = xbuf::create();
        const std::vector<char>& data = response.getResponseData();
        if (body && !data.empty())
            body->writeData(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
        pushObject(L, sender, kClass);
        pushString(L, request.getTag());
        // Converted through int, as in onHttpRequestCompleted, so the handler sees the same code
        // as the log.
        pushNumber(L, static_cast<lua_Number>(static_cast<int>(response.getResponseCode())));
        pushXBuf(L, body);
        pushString(L, response.getErrorBuffer().c_str());
        pushString(L, request.baseUrl);
        pushNumber(L, request.count);
        // Must equal the number of pushes above, whose order is the handler's parameter order.
        return 7;
    });
}

constexpr GHttpSenderEvents kScriptEvents = {callResponded};

int w_GHttpSender_sharedInst(lua_State* L) {
    constexpr const char* op = "sharedInst";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, GHttpSender::sharedInst(), kClass);
    return 1;
}

int w_GHttpSender_httpGet(lua_State* L) {
    // The sender is in slot 1, so the URL, path and count are in slots 2 to 4 and slot 5 must be
    // past the end.
    checkObject(L, 1, kClass, kHttpGetName);
    checkNullableString(L, 2, kHttpGetName);
    checkNullableString(L, 3, kHttpGetName);
    checkNumber(L, 4, kHttpGetName);
    checkEnd(L, 5, kHttpGetName);
    GHttpSender* self = checkSelf<GHttpSender>(L, kHttpGetName);
    StackCheck guard(L, 0);
    // A nil URL or path passes the checks, but httpGet then returns without sending, so no
    // response follows.
    self->httpGet(toString(L, 2), toString(L, 3), toUnsigned<uint32_t>(L, 4));
    return 0;
}

int w_GHttpSender_httpPost(lua_State* L) {
    constexpr const char* op = "httpPost";
    checkObject(L, 1, kClass, op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    GHttpSender* self = checkSelf<GHttpSender>(L, op);
    StackCheck guard(L, 0);
    self->httpPost(toString(L, 2), toString(L, 3));
    return 0;
}

int w_GHttpSender_httpPostBinary(lua_State* L) {
    constexpr const char* op = "httpPostBinary";
    checkObject(L, 1, kClass, op);
    checkNullableString(L, 2, op);
    xbuf* data = checkXBuf(L, 3, op);
    checkNumber(L, 4, op);
    checkEnd(L, 5, op);
    GHttpSender* self = checkSelf<GHttpSender>(L, op);
    StackCheck guard(L, 0);
    if (!data)
        return 0;
    // Limits the script's count to what the buffer holds: 100 asked of a 40-byte buffer sends 40,
    // so nothing past its end is read.
    uint32_t n = std::min(toUnsigned<uint32_t>(L, 4), data->getLen());
    // An empty buffer has no block yet; its zero bytes are still a request.
    static const char kNothing = 0;
    // httpPostBinary ignores a null pointer, so with n = 0 it gets the address of a static byte
    // instead. That byte is not sent, and the tag comes out empty.
    const char* bytes = n ? reinterpret_cast<const char*>(data->getData()) : &kNothing;
    self->httpPostBinary(toString(L, 2), bytes, n);
    return 0;
}

int w_GHttpSender_registerScriptOnResponse(lua_State* L) {
    constexpr const char* op = "registerScriptOnResponse";
    checkObject(L, 1, kClass, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    GHttpSender* self = checkSelf<GHttpSender>(L, op);
    StackCheck guard(L, 0);
    // One handler serves the whole sender: registering another replaces it, also for requests
    // already under way.
    self->registerScriptOnResponse(toHandler(L, 2));
    return 0;
}

} // namespace

void registerGHttpSender(lua_State* L) {
    GHttpSender::setEvents(kScriptEvents);
    beginClass(L, kClass, "Object");
    function(L, "sharedInst", w_GHttpSender_sharedInst, "(class) -> GHttpSender");
    function(L, "httpGet", w_GHttpSender_httpGet, "(self, url: string, path: string, count: number)");
    function(L, "httpPost", w_GHttpSender_httpPost, "(self, url: string, body: string)");
    function(L, "httpPostBinary", w_GHttpSender_httpPostBinary, "(self, url: string, data: xbuf, length: number)");
    function(L, "registerScriptOnResponse", w_GHttpSender_registerScriptOnResponse,
             "(self, handler: fun(sender: GHttpSender, tag: string, code: number, body: xbuf?, error: string, "
             "baseUrl: string, count: number))");
    endClass(L);
}

} // namespace VELD
