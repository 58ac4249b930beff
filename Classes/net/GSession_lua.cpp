// Script class GSession: create and release on the class, everything else on a session; and the
// handler calls of the sessions' events.
#include "buffer/buffer_lua.h"
#include "luahost/LuaBinding.h"
#include "net/GSession.h"
#include "net/net_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

// One string serves registration, the argument checks, the pushes and forgetHandle, so a session
// is pushed, checked and forgotten under the same class name.
constexpr const char* kClass = "GSession";
using namespace engine::lua;
using buffer_lua::checkXBuf;
using buffer_lua::pushLentXBuf;

// handler(session, numbers...)
template <class... Numbers> void callWithNumbers(int handler, GSession* session, Numbers... numbers) {
    binding::callHandler(handler, [&](lua_State* L) {
        pushObject(L, session, kClass);
        (pushNumber(L, numbers), ...);
        // The count must match the pushes: the session plus one per number, pushed left to right.
        // callSent passes two numbers, so its handler gets 3 arguments; callFailed passes one, so
        // 2.
        return 1 + static_cast<int>(sizeof...(numbers));
    });
}

void callConnectedOrShut(int handler, GSession* session) {
    callWithNumbers(handler, session, 0);
}

// bytesSent is a running total and the event is a single flag: passes that send 4096 and then 1000
// bytes between two frames give one call that adds 5096 to the total, not two calls.
void callSent(int handler, GSession* session, int bytesSent) {
    callWithNumbers(handler, session, 0, bytesSent);
}

// Here the second argument is the code itself, where the other events pass 0: a failed connect
// calls handler(session, 3), a missing socket handler(session, 4).
void callFailed(int handler, GSession* session, int elseCode) {
    callWithNumbers(handler, session, elseCode);
}

void callReceived(int handler, GSession* session, xbuf* receiveCache) {
    binding::callHandler(handler, [&](lua_State* L) {
        pushObject(L, session, kClass);
        pushNumber(L, 0);
        pushLentXBuf(L, receiveCache);
        return 3;
    });
    // The network thread appends to the cache again after the dispatch: a handle kept past the
    // handler gets the invalid-self error instead. The next receipt lends the same user datum, so
    // a steady receive allocates nothing.
    if (lua_State* L = binding::ownerThreadState())
        endLoan(L, receiveCache, buffer_lua::kXBufType);
}

// A released session's handle is forgotten at once, so that it is refused even before its memory
// goes and cannot become a later session that the allocator places at the same address.
void forgetReleased(GSession* session) {
    if (lua_State* L = binding::ownerThreadState())
        forgetObject(L, session, kClass);
}

// The entries are matched to GSessionEvents by position. sent and failed have the same signature,
// so swapping them would still compile and send byte totals to the else handler.
constexpr GSessionEvents kScriptEvents = {callConnectedOrShut, callConnectedOrShut, callSent,
                                          callReceived,        callFailed,          forgetReleased};

// The type and argument count are checked first; only then does checkSelf turn argument 1 into the
// session.
GSession* selfOnly(lua_State* L, const char* op) {
    checkObject(L, 1, kClass, op);
    checkEnd(L, 2, op);
    return checkSelf<GSession>(L, op);
}

// setOnConn and the other handler setters: one required function.
GSession* selfAndHandler(lua_State* L, const char* op) {
    checkObject(L, 1, kClass, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    return checkSelf<GSession>(L, op);
}

int w_GSession_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kClass, op);
    // Both units are in KiB and default to 32. Argument 1 is the class, so they sit at 2 and 3,
    // and 4 is the first index that must be empty.
    int receiveUnit = optInt(L, 2, 32, op);
    int sendUnit = optInt(L, 3, 32, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, GSession::create(receiveUnit, sendUnit), kClass);
    return 1;
}

int w_GSession_release(lua_State* L) {
    constexpr const char* op = "release";
    checkClass(L, kClass, op);
    checkObject(L, 2, kClass, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    // Called on the class, so the session is argument 2. When a handler releases a session, its
    // memory lasts until the dispatch ends, but forgetReleased has its handle refused before that.
    GSession::release(toObject<GSession>(L, 2));
    return 0;
}

int w_GSession_Connect(lua_State* L) {
    constexpr const char* op = "Connect";
    checkObject(L, 1, kClass, op);
    checkNullableString(L, 2, op);
    checkNumber(L, 3, op);
    checkEnd(L, 4, op);
    GSession* self = checkSelf<GSession>(L, op);
    StackCheck guard(L, 1);
    // A host name is looked up on the calling thread, so the script waits for the answer. A result
    // of 0 says only that connecting began; the outcome arrives later through the handlers.
    pushNumber(L, self->Connect(toString(L, 2), toInt(L, 3)));
    return 1;
}

// Bytes queued but not yet sent are dropped with the caches. Unlike release, this leaves the
// session listed and its handle valid.
int w_GSession_Close(lua_State* L) {
    GSession* self = selfOnly(L, "Close");
    StackCheck guard(L, 1);
    pushNumber(L, self->Close());
    return 1;
}

int w_GSession_SendMsg(lua_State* L) {
    constexpr const char* op = "SendMsg";
    checkObject(L, 1, kClass, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    // On an open session with 10 bytes in the buffer, leaving the count out queues 10, a count of
    // 4 queues 4, 25 queues 10, and 0 queues nothing and returns -2.
    int count = optInt(L, 3, -1, op);
    checkEnd(L, 4, op);
    GSession* self = checkSelf<GSession>(L, op);
    StackCheck guard(L, 1);
    pushNumber(L, self->SendMsg(buffer, count));
    return 1;
}

int w_GSession_SendOver(lua_State* L) {
    GSession* self = selfOnly(L, "SendOver");
    StackCheck guard(L, 0);
    self->SendOver();
    return 0;
}

int w_GSession_getStatus(lua_State* L) {
    GSession* self = selfOnly(L, "getStatus");
    StackCheck guard(L, 1);
    // Open is 0, closed 1 and connecting 2, so a script must compare the number rather than test
    // it for truth.
    pushNumber(L, self->getStatus());
    return 1;
}

int w_GSession_setOnConn(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnConn");
    StackCheck guard(L, 0);
    // The session stores only the integer from toHandler; the same integer comes back to
    // callHandler when the event is delivered.
    self->setOnConn(toHandler(L, 2));
    return 0;
}

int w_GSession_setOnShut(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnShut");
    StackCheck guard(L, 0);
    self->setOnShut(toHandler(L, 2));
    return 0;
}

int w_GSession_setOnSend(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnSend");
    StackCheck guard(L, 0);
    self->setOnSend(toHandler(L, 2));
    return 0;
}

int w_GSession_setOnRecv(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnRecv");
    StackCheck guard(L, 0);
    // The handler must take what it needs from the cache before it returns, because callReceived
    // then ends the loan.
    self->setOnRecv(toHandler(L, 2));
    return 0;
}

int w_GSession_setOnElse(lua_State* L) {
    GSession* self = selfAndHandler(L, "setOnElse");
    StackCheck guard(L, 0);
    self->setOnElse(toHandler(L, 2));
    return 0;
}

int w_GSession_setPacketLimit(lua_State* L) {
    constexpr const char* op = "setPacketLimit";
    checkObject(L, 1, kClass, op);
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    GSession* self = checkSelf<GSession>(L, op);
    StackCheck guard(L, 0);
    // With a limit of 65536, a packet announcing 65536 bytes, size code included, is accepted; one
    // announcing 65537 closes the session on the next pass.
    self->setPacketLimit(toUnsigned(L, 2));
    return 0;
}

int w_GSession_getPacketLimit(lua_State* L) {
    GSession* self = selfOnly(L, "getPacketLimit");
    StackCheck guard(L, 1);
    pushNumber(L, self->getPacketLimit());
    return 1;
}

int w_GSession_setUnReg(lua_State* L) {
    constexpr const char* op = "setUnReg";
    checkObject(L, 1, kClass, op);
    // Left out, the index is -1 and clears all five handlers; 3 clears only the receive handler,
    // and 7 changes nothing.
    int index = optInt(L, 2, -1, op);
    checkEnd(L, 3, op);
    GSession* self = checkSelf<GSession>(L, op);
    StackCheck guard(L, 0);
    self->setUnReg(index);
    return 0;
}

} // namespace

void registerGSession(lua_State* L) {
    GSession::setEvents(kScriptEvents);
    beginClass(L, kClass, "");
    function(L, "create", w_GSession_create, "(class, receiveUnit?: number, sendUnit?: number) -> GSession?");
    function(L, "release", w_GSession_release, "(class, session: GSession)");
    function(L, "Connect", w_GSession_Connect, "(self, host: string, port: number) -> number");
    function(L, "Close", w_GSession_Close, "(self) -> number");
    function(L, "SendMsg", w_GSession_SendMsg, "(self, buffer: xbuf, count?: number) -> number");
    function(L, "SendOver", w_GSession_SendOver, "(self)");
    function(L, "getStatus", w_GSession_getStatus, "(self) -> number");
    function(L, "setOnConn", w_GSession_setOnConn, "(self, handler: fun(session: GSession, code: number))");
    function(L, "setOnShut", w_GSession_setOnShut, "(self, handler: fun(session: GSession, code: number))");
    function(L, "setOnSend", w_GSession_setOnSend,
             "(self, handler: fun(session: GSession, code: number, sent: number))");
    function(L, "setOnRecv", w_GSession_setOnRecv,
             "(self, handler: fun(session: GSession, code: number, cache: xbuf))");
    function(L, "setOnElse", w_GSession_setOnElse, "(self, handler: fun(session: GSession, code: number))");
    function(L, "setUnReg", w_GSession_setUnReg, "(self, index?: number)");
    function(L, "setPacketLimit", w_GSession_setPacketLimit, "(self, limit: number)");
    function(L, "getPacketLimit", w_GSession_getPacketLimit, "(self) -> number");
    endClass(L);
}

} // namespace VELD
