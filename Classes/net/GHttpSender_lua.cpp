// Script class GHttpSender (derived from the engine's Object): sharedInst on the class, the
// requests and the response handler on the sender.
#include "buffer/xbuf.h"
#include "net/GHttpSender.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include <algorithm>

namespace VELD {

namespace {

constexpr const char* kClass = "GHttpSender";
// The name httpGet reports in its error texts.
constexpr const char* kHttpGetName = "GHttpSender_httpGet";
using namespace binding;

int sharedInst(lua_State* L) {
    checkClass(L, 1, kClass, "sharedInst");
    checkEnd(L, 2, "sharedInst");
    StackCheck guard(L, 1);
    pushObject(L, GHttpSender::sharedInst(), kClass);
    return 1;
}

int httpGet(lua_State* L) {
    checkObject(L, 1, kClass, kHttpGetName);
    checkString(L, 2, kHttpGetName);
    checkString(L, 3, kHttpGetName);
    checkNumber(L, 4, kHttpGetName);
    checkEnd(L, 5, kHttpGetName);
    GHttpSender* self = checkSelf<GHttpSender>(L, kHttpGetName);
    self->httpGet(toString(L, 2), toString(L, 3), toUnsigned<uint32_t>(L, 4));
    return 0;
}

int httpPost(lua_State* L) {
    checkObject(L, 1, kClass, "httpPost");
    checkString(L, 2, "httpPost");
    checkString(L, 3, "httpPost");
    checkEnd(L, 4, "httpPost");
    GHttpSender* self = checkSelf<GHttpSender>(L, "httpPost");
    self->httpPost(toString(L, 2), toString(L, 3));
    return 0;
}

int httpPostBinary(lua_State* L) {
    checkObject(L, 1, kClass, "httpPostBinary");
    checkString(L, 2, "httpPostBinary");
    checkObject(L, 3, "xbuf", "httpPostBinary");
    checkNumber(L, 4, "httpPostBinary");
    checkEnd(L, 5, "httpPostBinary");
    GHttpSender* self = checkSelf<GHttpSender>(L, "httpPostBinary");
    xbuf* data = toObject<xbuf>(L, 3);
    if (!data)
        return 0;
    uint32_t n = std::min(toUnsigned<uint32_t>(L, 4), data->getLen());
    // An empty buffer has no block yet; its zero bytes are still a request.
    static const char kNothing = 0;
    const char* bytes = n ? reinterpret_cast<const char*>(data->getData()) : &kNothing;
    self->httpPostBinary(toString(L, 2), bytes, n);
    return 0;
}

int registerScriptOnResponse(lua_State* L) {
    checkObject(L, 1, kClass, "registerScriptOnResponse");
    checkHandler(L, 2, "registerScriptOnResponse");
    checkEnd(L, 3, "registerScriptOnResponse");
    GHttpSender* self = checkSelf<GHttpSender>(L, "registerScriptOnResponse");
    self->registerScriptOnResponse(toHandler(L, 2));
    return 0;
}

} // namespace

void registerGHttpSender(lua_State* L) {
    beginClass(L, kClass, "Object");
    function(L, "sharedInst", sharedInst);
    function(L, "httpGet", httpGet);
    function(L, "httpPost", httpPost);
    function(L, "httpPostBinary", httpPostBinary);
    function(L, "registerScriptOnResponse", registerScriptOnResponse);
    endClass(L);
}

} // namespace VELD
