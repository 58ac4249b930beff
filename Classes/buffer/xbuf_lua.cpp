// Script class xbuf: create and release on the class, everything else on a buffer.
#include "buffer/xbuf.h"
#include "script/GLuaExt.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include "engine/lua/LuaEngine.h"

#include <algorithm>
#include <cstring>

namespace VELD {

namespace {

constexpr const char* kClass = "xbuf";
constexpr int kMaxStringRead = 4096;
using namespace binding;

// A script that kept a buffer that has died (a session's cache after the session went) then holds
// nil-like user data instead of freed memory.
void forgetDeadBuffer(xbuf* buffer) {
    engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
    if (luaEngine && luaEngine->onOwnerThread())
        engine::lua::forgetObject(luaEngine->getLuaState(), buffer, kClass);
}

int create(lua_State* L) {
    checkClass(L, 1, kClass, "create");
    checkEnd(L, 2, "create");
    StackCheck guard(L, 1);
    pushObject(L, xbuf::create(), kClass);
    return 1;
}

int release(lua_State* L) {
    checkClass(L, 1, kClass, "release");
    checkObject(L, 2, kClass, "release");
    checkEnd(L, 3, "release");
    xbuf::release(toObject<xbuf>(L, 2));
    return 0;
}

int getSize(lua_State* L) {
    xbuf* self = checkSelfOnly<xbuf>(L, kClass, "getSize");
    pushNumber(L, self->getSize());
    return 1;
}

int getLen(lua_State* L) {
    xbuf* self = checkSelfOnly<xbuf>(L, kClass, "getLen");
    pushNumber(L, self->getLen());
    return 1;
}

int resetBuf(lua_State* L) {
    checkSelfOnly<xbuf>(L, kClass, "resetBuf")->resetBuf();
    return 0;
}

int readInt8(lua_State* L) {
    pushNumber(L, checkSelfOnly<xbuf>(L, kClass, "readInt8")->readInt8());
    return 1;
}

int readInt16(lua_State* L) {
    pushNumber(L, checkSelfOnly<xbuf>(L, kClass, "readInt16")->readInt16());
    return 1;
}

int readInt32(lua_State* L) {
    pushNumber(L, checkSelfOnly<xbuf>(L, kClass, "readInt32")->readInt32());
    return 1;
}

int readInt64(lua_State* L) {
    pushNumber(L,
               static_cast<lua_Number>(checkSelfOnly<xbuf>(L, kClass, "readInt64")->readInt64())); // exact up to 2^53
    return 1;
}

int readDouble(lua_State* L) {
    pushNumber(L, checkSelfOnly<xbuf>(L, kClass, "readDouble")->readDouble());
    return 1;
}

int readString(lua_State* L) {
    xbuf* self = checkSelfAndNumber<xbuf>(L, kClass, "readString");
    StackCheck guard(L, 1);
    const int n = std::max(0, std::min(toInt(L, 2), kMaxStringRead));
    uint8_t scratch[kMaxStringRead + 1]; // one more zero ends a full 4096-byte read
    memset(scratch, 0, sizeof scratch);
    self->readString(scratch, n);
    lua_pushstring(L, reinterpret_cast<const char*>(scratch)); // up to the first zero byte
    return 1;
}

// Numbers for the integer writers saturate into 32 bits and are then cut to the width.
int writeInt8(lua_State* L) {
    checkSelfAndNumber<xbuf>(L, kClass, "writeInt8")->writeInt8(static_cast<uint8_t>(toUnsigned<uint32_t>(L, 2)));
    return 0;
}

int writeInt16(lua_State* L) {
    checkSelfAndNumber<xbuf>(L, kClass, "writeInt16")->writeInt16(static_cast<uint16_t>(toUnsigned<uint32_t>(L, 2)));
    return 0;
}

int writeInt32(lua_State* L) {
    checkSelfAndNumber<xbuf>(L, kClass, "writeInt32")->writeInt32(toUnsigned<uint32_t>(L, 2));
    return 0;
}

int writeInt64(lua_State* L) {
    checkSelfAndNumber<xbuf>(L, kClass, "writeInt64")->writeInt64(toUnsigned<uint64_t>(L, 2));
    return 0;
}

int writeDouble(lua_State* L) {
    checkSelfAndNumber<xbuf>(L, kClass, "writeDouble")->writeDouble(toDouble(L, 2));
    return 0;
}

int writeString(lua_State* L) {
    checkObject(L, 1, kClass, "writeString");
    checkString(L, 2, "writeString");
    checkNumber(L, 3, "writeString");
    checkEnd(L, 4, "writeString");
    xbuf* self = checkSelf<xbuf>(L, "writeString");
    size_t length = 0;
    const char* text = toString(L, 2, "", &length);
    // Lua keeps a zero byte after every string, so n may reach #s + 1 but never further.
    const long long limit = static_cast<long long>(length) + 1;
    const int n = static_cast<int>(std::max(0LL, std::min(static_cast<long long>(toInt(L, 3)), limit)));
    self->writeString(reinterpret_cast<const uint8_t*>(text), n);
    return 0;
}

} // namespace

void registerXBuf(lua_State* L) {
    xbuf::setDestructionObserver(forgetDeadBuffer);
    beginClass(L, kClass, "");
    function(L, "create", create);
    function(L, "release", release);
    function(L, "getSize", getSize);
    function(L, "getLen", getLen);
    function(L, "resetBuf", resetBuf);
    function(L, "readInt8", readInt8);
    function(L, "readInt16", readInt16);
    function(L, "readInt32", readInt32);
    function(L, "readInt64", readInt64);
    function(L, "readDouble", readDouble);
    function(L, "readString", readString);
    function(L, "writeInt8", writeInt8);
    function(L, "writeInt16", writeInt16);
    function(L, "writeInt32", writeInt32);
    function(L, "writeInt64", writeInt64);
    function(L, "writeDouble", writeDouble);
    function(L, "writeString", writeString);
    endClass(L);
}

} // namespace VELD
