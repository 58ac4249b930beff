// Script class GSession: create and release on the class, everything else on a session.
#include "net/GSession.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GSession";
using namespace binding;

// The session a call is made on. A session already released is as invalid as nil: its memory
// may be gone or belong to another session.
GSession* liveSelf(lua_State* L, const char* op) {
    GSession* self = checkSelf<GSession>(L, op);
    if (!GSessionManager::isLive(self))
        raiseInvalidSelf(L, op);
    return self;
}

GSession* selfOnly(lua_State* L, const char* op) {
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    return liveSelf(L, op);
}

// setOnConn and the other handler setters: one required function.
GSession* selfAndHandler(lua_State* L, const char* op) {
    checkObject(L, 1, kClass, op);
    checkHandler(L, 2, op);
    checkEnd(L, 3, op);
    return liveSelf(L, op);
}

int create(lua_State* L) {
    checkClass(L, 1, kClass, "create");
    checkNumber(L, 2, "create", Optional);
    checkNumber(L, 3, "create", Optional);
    checkEnd(L, 4, "create");
    StackCheck guard(L, 1);
    pushObject(L, GSession::create(toInt(L, 2, 32), toInt(L, 3, 32)), kClass);
    return 1;
}

int release(lua_State* L) {
    checkClass(L, 1, kClass, "release");
    checkObject(L, 2, kClass, "release");
    checkEnd(L, 3, "release");
    GSession::release(toObject<GSession>(L, 2));
    return 0;
}

int connect(lua_State* L) {
    checkObject(L, 1, kClass, "Connect");
    checkString(L, 2, "Connect");
    checkNumber(L, 3, "Connect");
    checkEnd(L, 4, "Connect");
    GSession* self = liveSelf(L, "Connect");
    pushNumber(L, self->Connect(toString(L, 2), toInt(L, 3)));
    return 1;
}

int close(lua_State* L) {
    pushNumber(L, selfOnly(L, "Close")->Close());
    return 1;
}

int sendMsg(lua_State* L) {
    checkObject(L, 1, kClass, "SendMsg");
    checkObject(L, 2, "xbuf", "SendMsg");
    checkNumber(L, 3, "SendMsg", Optional);
    checkEnd(L, 4, "SendMsg");
    GSession* self = liveSelf(L, "SendMsg");
    pushNumber(L, self->SendMsg(toObject<xbuf>(L, 2), toInt(L, 3, -1)));
    return 1;
}

int sendOver(lua_State* L) {
    selfOnly(L, "SendOver")->SendOver();
    return 0;
}

int getStatus(lua_State* L) {
    pushNumber(L, selfOnly(L, "getStatus")->getStatus());
    return 1;
}

int setOnConn(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnConn");
    self->setOnConn(toHandler(L, 2));
    return 0;
}

int setOnShut(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnShut");
    self->setOnShut(toHandler(L, 2));
    return 0;
}

int setOnSend(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnSend");
    self->setOnSend(toHandler(L, 2));
    return 0;
}

int setOnRecv(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnRecv");
    self->setOnRecv(toHandler(L, 2));
    return 0;
}

int setOnElse(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnElse");
    self->setOnElse(toHandler(L, 2));
    return 0;
}

int setUnReg(lua_State* L) {
    checkObject(L, 1, kClass, "setUnReg");
    checkNumber(L, 2, "setUnReg", Optional);
    checkEnd(L, 3, "setUnReg");
    liveSelf(L, "setUnReg")->setUnReg(toInt(L, 2, -1));
    return 0;
}

} // namespace

void registerGSession(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "create", create);
    function(L, "release", release);
    function(L, "Connect", connect);
    function(L, "Close", close);
    function(L, "SendMsg", sendMsg);
    function(L, "SendOver", sendOver);
    function(L, "getStatus", getStatus);
    function(L, "setOnConn", setOnConn);
    function(L, "setOnShut", setOnShut);
    function(L, "setOnSend", setOnSend);
    function(L, "setOnRecv", setOnRecv);
    function(L, "setOnElse", setOnElse);
    function(L, "setUnReg", setUnReg);
    endClass(L);
}

} // namespace VELD
