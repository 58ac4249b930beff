// Script class xbuf: create and release on the class, everything else on a buffer.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "luahost/LuaBinding.h"

#include <algorithm>
#include <cstring>

namespace VELD {

namespace {

using namespace buffer_lua;

// A script that kept a buffer that has died (a session's cache after the session went) then holds
// nil-like user data instead of freed memory.
void forgetDeadBuffer(xbuf* buffer) {
    if (lua_State* L = binding::ownerThreadState())
        forgetObject(L, buffer, kXBufType);
}

// A buffer back in the pool is handed out again with the same handle: the fields its last user put
// on it go.
void emptyReturnedBuffer(xbuf* buffer) {
    if (lua_State* L = binding::ownerThreadState())
        dropPeer(L, buffer, kXBufType);
}

int w_xbuf_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kXBufType, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, xbuf::create(), kXBufType);
    return 1;
}

int w_xbuf_release(lua_State* L) {
    constexpr const char* op = "release";
    checkClass(L, kXBufType, op);
    checkObject(L, 2, kXBufType, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    xbuf::release(toObject<xbuf>(L, 2));
    return 0;
}

int w_xbuf_getSize(lua_State* L) {
    return bindGetter<&xbuf::getSize>(L, kXBufType, "getSize");
}

int w_xbuf_getLen(lua_State* L) {
    return bindGetter<&xbuf::getLen>(L, kXBufType, "getLen");
}

int w_xbuf_resetBuf(lua_State* L) {
    return bindAction<&xbuf::resetBuf>(L, kXBufType, "resetBuf");
}

int w_xbuf_readInt8(lua_State* L) {
    return bindGetter<&xbuf::readInt8>(L, kXBufType, "readInt8");
}

int w_xbuf_readInt16(lua_State* L) {
    return bindGetter<&xbuf::readInt16>(L, kXBufType, "readInt16");
}

int w_xbuf_readInt32(lua_State* L) {
    return bindGetter<&xbuf::readInt32>(L, kXBufType, "readInt32");
}

int w_xbuf_readInt64(lua_State* L) {
    return bindGetter<&xbuf::readInt64>(L, kXBufType, "readInt64"); // exact up to 2^53
}

int w_xbuf_readDouble(lua_State* L) {
    return bindGetter<&xbuf::readDouble>(L, kXBufType, "readDouble");
}

// Pushes what a string read left in scratch (kMaxStringRead + 1 bytes, the last one zero): up to
// its first zero byte.
void pushStringRead(lua_State* L, const uint8_t* scratch) {
    lua_pushstring(L, reinterpret_cast<const char*>(scratch));
}

int w_xbuf_readString(lua_State* L) {
    constexpr const char* op = "readString";
    checkObject(L, 1, kXBufType, op);
    int count = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    xbuf* self = checkSelf<xbuf>(L, op);
    StackCheck guard(L, 1);
    const int n = std::max(0, std::min(count, static_cast<int>(kMaxStringRead)));
    uint8_t scratch[kMaxStringRead + 1]; // one more zero ends a full 4096-byte read
    memset(scratch, 0, sizeof scratch);
    self->readString(scratch, n);
    pushStringRead(L, scratch);
    return 1;
}

// Numbers for the integer writers saturate into 32 bits and are then cut to the width.
int w_xbuf_writeInt8(lua_State* L) {
    return bindIntegerWriter<&xbuf::writeInt8>(L, kXBufType, "writeInt8");
}

int w_xbuf_writeInt16(lua_State* L) {
    return bindIntegerWriter<&xbuf::writeInt16>(L, kXBufType, "writeInt16");
}

int w_xbuf_writeInt32(lua_State* L) {
    return bindIntegerWriter<&xbuf::writeInt32>(L, kXBufType, "writeInt32");
}

int w_xbuf_writeInt64(lua_State* L) {
    return bindIntegerWriter<&xbuf::writeInt64>(L, kXBufType, "writeInt64");
}

int w_xbuf_writeDouble(lua_State* L) {
    return bindSetter<&xbuf::writeDouble>(L, kXBufType, "writeDouble");
}

int w_xbuf_writeString(lua_State* L) {
    constexpr const char* op = "writeString";
    checkObject(L, 1, kXBufType, op);
    StringArgument text = checkStringArgument(L, 2, op);
    int count = checkInt(L, 3, op);
    checkEnd(L, 4, op);
    xbuf* self = checkSelf<xbuf>(L, op);
    StackCheck guard(L, 0);
    const long long limit = static_cast<long long>(text.limit);
    self->writeString(text.bytes, static_cast<int>(std::max(0LL, std::min(static_cast<long long>(count), limit))));
    return 0;
}

} // namespace

void registerXBuf(lua_State* L) {
    xbuf::setDestructionObserver(forgetDeadBuffer);
    XBufManager::setReturnObserver(emptyReturnedBuffer);
    beginClass(L, kXBufType, "");
    function(L, "create", w_xbuf_create, "(class) -> xbuf?");
    function(L, "release", w_xbuf_release, "(class, buffer: xbuf)");
    function(L, "getSize", w_xbuf_getSize, "(self) -> number");
    function(L, "getLen", w_xbuf_getLen, "(self) -> number");
    function(L, "resetBuf", w_xbuf_resetBuf, "(self)");
    function(L, "readInt8", w_xbuf_readInt8, "(self) -> number");
    function(L, "readInt16", w_xbuf_readInt16, "(self) -> number");
    function(L, "readInt32", w_xbuf_readInt32, "(self) -> number");
    function(L, "readInt64", w_xbuf_readInt64, "(self) -> number");
    function(L, "readDouble", w_xbuf_readDouble, "(self) -> number");
    function(L, "readString", w_xbuf_readString, "(self, count: number) -> string");
    function(L, "writeInt8", w_xbuf_writeInt8, "(self, value: number)");
    function(L, "writeInt16", w_xbuf_writeInt16, "(self, value: number)");
    function(L, "writeInt32", w_xbuf_writeInt32, "(self, value: number)");
    function(L, "writeInt64", w_xbuf_writeInt64, "(self, value: number)");
    function(L, "writeDouble", w_xbuf_writeDouble, "(self, value: number)");
    function(L, "writeString", w_xbuf_writeString, "(self, text: string, count: number)");
    endClass(L);
}

} // namespace VELD
