// Script class ProtoPack: the pool and the conversions on the class, fields and head on a pack.
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include <algorithm>
#include <cstring>

namespace VELD {

namespace {

constexpr const char* kClass = "ProtoPack";
constexpr const char* kBufferClass = "xbuf";
constexpr uint32_t kMaxStringRead = 4096;
using namespace binding;

// Numbers for writers, setters and positions saturate into 32 bits (then are cut to the width).
uint32_t toUnsigned32(lua_State* L, int index) {
    return toUnsigned<uint32_t>(L, index);
}

int create(lua_State* L) {
    checkClass(L, 1, kClass, "create");
    checkEnd(L, 2, "create");
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::create(), kClass);
    return 1;
}

int getstatic(lua_State* L) {
    checkClass(L, 1, kClass, "getstatic");
    checkEnd(L, 2, "getstatic");
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::getstatic(), kClass);
    return 1;
}

int release(lua_State* L) {
    checkClass(L, 1, kClass, "release");
    checkObject(L, 2, kClass, "release");
    checkEnd(L, 3, "release");
    ProtoPack::release(toObject<ProtoPack>(L, 2));
    return 0;
}

int toXBuf(lua_State* L) {
    checkClass(L, 1, kClass, "toXBuf");
    checkObject(L, 2, kClass, "toXBuf");
    checkEnd(L, 3, "toXBuf");
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::toXBuf(toObject<ProtoPack>(L, 2)), kBufferClass);
    return 1;
}

int toProtoPack(lua_State* L) {
    checkClass(L, 1, kClass, "toProtoPack");
    checkObject(L, 2, kBufferClass, "toProtoPack");
    checkEnd(L, 3, "toProtoPack");
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::toProtoPack(toObject<xbuf>(L, 2)), kClass);
    return 1;
}

int writeInt8(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "writeInt8")->writeInt8(static_cast<uint8_t>(toUnsigned32(L, 2)));
    return 0;
}

int writeInt32(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "writeInt32")->writeInt32(toUnsigned32(L, 2));
    return 0;
}

int writeInt64(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "writeInt64")->writeInt64(toUnsigned<uint64_t>(L, 2));
    return 0;
}

int writeDouble(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "writeDouble")->writeDouble(toDouble(L, 2));
    return 0;
}

int writeString(lua_State* L) {
    checkObject(L, 1, kClass, "writeString");
    checkString(L, 2, "writeString");
    checkNumber(L, 3, "writeString");
    checkEnd(L, 4, "writeString");
    ProtoPack* self = checkSelf<ProtoPack>(L, "writeString");
    size_t length = 0;
    const char* text = toString(L, 2, "", &length);
    // Lua keeps a zero byte after every string, so n may reach #s + 1 but never further.
    const uint64_t limit = static_cast<uint64_t>(length) + 1;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(toUnsigned32(L, 3), limit));
    self->writeString(reinterpret_cast<const uint8_t*>(text), n);
    return 0;
}

int writexbuf(lua_State* L) {
    checkObject(L, 1, kClass, "writexbuf");
    checkObject(L, 2, kBufferClass, "writexbuf");
    checkNumber(L, 3, "writexbuf", Optional);
    checkEnd(L, 4, "writexbuf");
    ProtoPack* self = checkSelf<ProtoPack>(L, "writexbuf");
    self->writexbuf(toObject<xbuf>(L, 2), toInt(L, 3, -1));
    return 0;
}

int readInt8(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "readInt8")->readInt8());
    return 1;
}

int readInt32(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "readInt32")->readInt32());
    return 1;
}

int readInt64(lua_State* L) {
    pushNumber(
        L, static_cast<lua_Number>(checkSelfOnly<ProtoPack>(L, kClass, "readInt64")->readInt64())); // exact up to 2^53
    return 1;
}

int readDouble(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "readDouble")->readDouble());
    return 1;
}

int readString(lua_State* L) {
    ProtoPack* self = checkSelfOnly<ProtoPack>(L, kClass, "readString");
    StackCheck guard(L, 1);
    uint8_t scratch[kMaxStringRead + 1]; // one more zero ends a full 4096-byte field
    scratch[kMaxStringRead] = 0;
    self->readString(scratch, kMaxStringRead);
    lua_pushstring(L, reinterpret_cast<const char*>(scratch)); // up to the first zero byte
    return 1;
}

int readxbuf(lua_State* L) {
    ProtoPack* self = checkSelfOnly<ProtoPack>(L, kClass, "readxbuf");
    StackCheck guard(L, 1);
    xbuf* b = xbuf::create();
    if (b)
        self->readxbuf(b);
    pushObject(L, b, kBufferClass);
    return 1;
}

int getFieldSize(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "getFieldSize")->getFieldSize());
    return 1;
}

int getApId(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "getApId")->getApId());
    return 1;
}

int getFuncId(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "getFuncId")->getFuncId());
    return 1;
}

int getDsize(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "getDsize")->getDsize());
    return 1;
}

int getUsId(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "getUsId")->getUsId());
    return 1;
}

int getLen(lua_State* L) {
    pushNumber(L, checkSelfOnly<ProtoPack>(L, kClass, "getLen")->getLen());
    return 1;
}

int setApId(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "setApId")->setApId(static_cast<uint8_t>(toUnsigned32(L, 2)));
    return 0;
}

int setFuncId(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "setFuncId")->setFuncId(toUnsigned32(L, 2));
    return 0;
}

int setDsize(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "setDsize")->setDsize(toUnsigned32(L, 2));
    return 0;
}

int setUsId(lua_State* L) {
    checkSelfAndNumber<ProtoPack>(L, kClass, "setUsId")->setUsId(toUnsigned32(L, 2));
    return 0;
}

int setRead(lua_State* L) {
    ProtoPack* self = checkSelfAndNumber<ProtoPack>(L, kClass, "setRead");
    pushNumber(L, self->setRead(toUnsigned32(L, 2)));
    return 1;
}

int resetProto(lua_State* L) {
    checkSelfOnly<ProtoPack>(L, kClass, "resetProto")->resetProto();
    return 0;
}

int debugProtoPack(lua_State* L) {
    checkSelfOnly<ProtoPack>(L, kClass, "debugProtoPack")->debugProtoPack(false);
    return 0;
}

int traceProtoPack(lua_State* L) {
    checkSelfOnly<ProtoPack>(L, kClass, "traceProtoPack")->traceProtoPack();
    return 0;
}

} // namespace

void registerProtoPack(lua_State* L) {
    tolua_usertype(L, kBufferClass); // taken and returned by the conversions
    beginClass(L, kClass, "");
    function(L, "create", create);
    function(L, "getstatic", getstatic);
    function(L, "release", release);
    function(L, "toXBuf", toXBuf);
    function(L, "toProtoPack", toProtoPack);
    function(L, "writeInt8", writeInt8);
    function(L, "writeInt32", writeInt32);
    function(L, "writeInt64", writeInt64);
    function(L, "writeDouble", writeDouble);
    function(L, "writeString", writeString);
    function(L, "writexbuf", writexbuf);
    function(L, "readInt8", readInt8);
    function(L, "readInt32", readInt32);
    function(L, "readInt64", readInt64);
    function(L, "readDouble", readDouble);
    function(L, "readString", readString);
    function(L, "readxbuf", readxbuf);
    function(L, "getFieldSize", getFieldSize);
    function(L, "getApId", getApId);
    function(L, "getFuncId", getFuncId);
    function(L, "getDsize", getDsize);
    function(L, "getUsId", getUsId);
    function(L, "getLen", getLen);
    function(L, "setApId", setApId);
    function(L, "setFuncId", setFuncId);
    function(L, "setDsize", setDsize);
    function(L, "setUsId", setUsId);
    function(L, "setRead", setRead);
    function(L, "resetProto", resetProto);
    function(L, "debugProtoPack", debugProtoPack);
    function(L, "traceProtoPack", traceProtoPack);
    endClass(L);
}

} // namespace VELD
