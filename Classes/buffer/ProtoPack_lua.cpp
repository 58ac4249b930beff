// Script class ProtoPack: the pool and the conversions on the class, fields and head on a pack.
#include "buffer/ProtoPack.h"
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "luahost/LuaBinding.h"

#include <algorithm>
#include <cstring>

namespace VELD {

namespace {

constexpr const char* kClass = "ProtoPack";
using namespace buffer_lua;

// A pack back in the pool is handed out again with the same handle: the fields its last user put on
// it go.
void emptyReturnedPack(ProtoPack* pack) {
    if (lua_State* L = binding::ownerThreadState())
        dropPeer(L, pack, kClass);
}

// Called on the class, so index 1 is the class itself and checkEnd names the first index that must
// be empty. The pack stays marked as handed out until the script releases it.
int w_ProtoPack_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::create(), kClass);
    return 1;
}

// Each call yields the same pack, so a script that keeps it across another getstatic loses the
// fields it held. Use create for a pack that must live longer.
int w_ProtoPack_getstatic(lua_State* L) {
    constexpr const char* op = "getstatic";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::getstatic(), kClass);
    return 1;
}

// The script's variable is not cleared here. The pool reuses its first free slot, so a later
// create can return this very pack, and a stale variable would then write into its next owner's
// fields.
int w_ProtoPack_release(lua_State* L) {
    constexpr const char* op = "release";
    checkClass(L, kClass, op);
    checkObject(L, 2, kClass, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    ProtoPack::release(toObject<ProtoPack>(L, 2));
    return 0;
}

// The pack is an argument and not self, so a nil one reaches toXBuf as null and the script gets
// nil back.
int w_ProtoPack_toXBuf(lua_State* L) {
    constexpr const char* op = "toXBuf";
    checkClass(L, kClass, op);
    checkObject(L, 2, kClass, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushXBuf(L, ProtoPack::toXBuf(toObject<ProtoPack>(L, 2)));
    return 1;
}

// One call cuts at most one packet, so a script drains a buffer by calling until it gets nil. No
// packet is shorter than 9 bytes: at least one for the size code and 8 for the head.
int w_ProtoPack_toProtoPack(lua_State* L) {
    constexpr const char* op = "toProtoPack";
    checkClass(L, kClass, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, ProtoPack::toProtoPack(buffer), kClass);
    return 1;
}

// The number is cut to its low byte: 300 is written as 44.
int w_ProtoPack_writeInt8(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::writeInt8>(L, kClass, "writeInt8");
}

// The field holds the signed reading of the 32 bits, so 3000000000 is written as the text
// -1294967296.
int w_ProtoPack_writeInt32(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::writeInt32>(L, kClass, "writeInt32");
}

// The 64-bit argument selects the wider clamp. The Lua number itself is exact only up to 2^53, so
// larger ids may already be rounded when they arrive.
int w_ProtoPack_writeInt64(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::writeInt64>(L, kClass, "writeInt64");
}

// Goes through bindSetter because the integer writer would clamp the number. The text keeps six
// decimals: 0.1234567 is sent as 0.123457.
int w_ProtoPack_writeDouble(lua_State* L) {
    return bindSetter<&ProtoPack::writeDouble>(L, kClass, "writeDouble");
}

int w_ProtoPack_writeString(lua_State* L) {
    constexpr const char* op = "writeString";
    checkObject(L, 1, kClass, op);
    StringArgument text = checkStringArgument(L, 2, op);
    uint32_t count = checkUnsigned<uint32_t>(L, 3, op);
    checkEnd(L, 4, op);
    ProtoPack* self = checkSelf<ProtoPack>(L, op);
    StackCheck guard(L, 0);
    // The count stops at the zero byte Lua keeps after the string: "abc" with count 10 writes 4
    // bytes, the three letters and that zero.
    self->writeString(text.bytes, static_cast<uint32_t>(std::min<uint64_t>(count, text.limit)));
    return 0;
}

// The buffer returns to the pool here, so the script must neither use nor release it afterwards: a
// second release could free the slot under its next owner.
int w_ProtoPack_writexbuf(lua_State* L) {
    constexpr const char* op = "writexbuf";
    checkObject(L, 1, kClass, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    // Without a count the default -1 sends the whole buffer.
    int count = optInt(L, 3, -1, op);
    checkEnd(L, 4, op);
    ProtoPack* self = checkSelf<ProtoPack>(L, op);
    StackCheck guard(L, 0);
    self->writexbuf(buffer, count);
    return 0;
}

// Pairs with writeInt8, which stores the raw byte. A 7 written by writeInt32 is the digit's
// character, byte 55, so a field must be read with the type it was written with.
int w_ProtoPack_readInt8(lua_State* L) {
    return bindGetter<&ProtoPack::readInt8>(L, kClass, "readInt8");
}

int w_ProtoPack_readInt32(lua_State* L) {
    return bindGetter<&ProtoPack::readInt32>(L, kClass, "readInt32");
}

int w_ProtoPack_readInt64(lua_State* L) {
    return bindGetter<&ProtoPack::readInt64>(L, kClass, "readInt64"); // exact up to 2^53
}

int w_ProtoPack_readDouble(lua_State* L) {
    return bindGetter<&ProtoPack::readDouble>(L, kClass, "readDouble");
}

// The field's bytes up to its first zero byte, at most kMaxStringRead of them, pushed from where
// they lie in the pack.
int w_ProtoPack_readString(lua_State* L) {
    ProtoPack* self = checkOnlySelf<ProtoPack>(L, kClass, "readString");
    StackCheck guard(L, 1);
    uint32_t count = 0;
    const uint8_t* bytes = self->nextField(kMaxStringRead, count);
    const void* zero = count > 0 ? memchr(bytes, 0, count) : nullptr;
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : count;
    lua_pushlstring(L, bytes ? reinterpret_cast<const char*>(bytes) : "", length);
    return 1;
}

// The returned buffer comes from the pool and is the script's to release.
int w_ProtoPack_readxbuf(lua_State* L) {
    ProtoPack* self = checkOnlySelf<ProtoPack>(L, kClass, "readxbuf");
    StackCheck guard(L, 1);
    xbuf* b = xbuf::create();
    // Without a buffer the field is not read: the cursor stays put and the script gets nil.
    if (b)
        self->readxbuf(b);
    pushXBuf(L, b);
    return 1;
}

// Not a peek: the cursor is left on the field's content, and a field read right after it would
// take that content for a size code.
int w_ProtoPack_getFieldSize(lua_State* L) {
    return bindGetter<&ProtoPack::getFieldSize>(L, kClass, "getFieldSize");
}

int w_ProtoPack_getApId(lua_State* L) {
    return bindGetter<&ProtoPack::getApId>(L, kClass, "getApId");
}

int w_ProtoPack_getFuncId(lua_State* L) {
    return bindGetter<&ProtoPack::getFuncId>(L, kClass, "getFuncId");
}

int w_ProtoPack_getDsize(lua_State* L) {
    return bindGetter<&ProtoPack::getDsize>(L, kClass, "getDsize");
}

int w_ProtoPack_getUsId(lua_State* L) {
    return bindGetter<&ProtoPack::getUsId>(L, kClass, "getUsId");
}

// Counts the payload only; the head is kept apart and adds 8 on the wire.
int w_ProtoPack_getLen(lua_State* L) {
    return bindGetter<&ProtoPack::getLen>(L, kClass, "getLen");
}

int w_ProtoPack_setApId(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::setApId>(L, kClass, "setApId");
}

int w_ProtoPack_setFuncId(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::setFuncId>(L, kClass, "setFuncId");
}

// The field writers count in this same byte, so setting it replaces their count. 256 is stored as
// 0.
int w_ProtoPack_setDsize(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::setDsize>(L, kClass, "setDsize");
}

int w_ProtoPack_setUsId(lua_State* L) {
    return bindIntegerWriter<&ProtoPack::setUsId>(L, kClass, "setUsId");
}

// The position is a byte offset into the payload, not a field number. After a 2-byte field with a
// one-byte size code, the next field starts at 3.
int w_ProtoPack_setRead(lua_State* L) {
    constexpr const char* op = "setRead";
    checkObject(L, 1, kClass, op);
    uint32_t position = checkUnsigned<uint32_t>(L, 2, op);
    checkEnd(L, 3, op);
    ProtoPack* self = checkSelf<ProtoPack>(L, op);
    StackCheck guard(L, 1);
    pushNumber(L, self->setRead(position));
    return 1;
}

// Drops the fields and the head; to read the same pack again use setRead with 0.
int w_ProtoPack_resetProto(lua_State* L) {
    return bindAction<&ProtoPack::resetProto>(L, kClass, "resetProto");
}

int w_ProtoPack_debugProtoPack(lua_State* L) {
    // Written out by hand because the member takes a flag, unlike those bound through bindAction.
    // A script that was part way through the fields has to restore its position with setRead.
    ProtoPack* self = checkOnlySelf<ProtoPack>(L, kClass, "debugProtoPack");
    StackCheck guard(L, 0);
    self->debugProtoPack(false);
    return 0;
}

int w_ProtoPack_traceProtoPack(lua_State* L) {
    return bindAction<&ProtoPack::traceProtoPack>(L, kClass, "traceProtoPack");
}

} // namespace

void registerProtoPack(lua_State* L) {
    ProtoManager::setReturnObserver(emptyReturnedPack);
    tolua_usertype(L, buffer_lua::kXBufType); // taken and returned by the conversions
    beginClass(L, kClass, "");
    function(L, "create", w_ProtoPack_create, "(class) -> ProtoPack?");
    function(L, "getstatic", w_ProtoPack_getstatic, "(class) -> ProtoPack");
    function(L, "release", w_ProtoPack_release, "(class, pack: ProtoPack)");
    function(L, "toXBuf", w_ProtoPack_toXBuf, "(class, pack: ProtoPack) -> xbuf?");
    function(L, "toProtoPack", w_ProtoPack_toProtoPack, "(class, cache: xbuf) -> ProtoPack?");
    function(L, "writeInt8", w_ProtoPack_writeInt8, "(self, value: number)");
    function(L, "writeInt32", w_ProtoPack_writeInt32, "(self, value: number)");
    function(L, "writeInt64", w_ProtoPack_writeInt64, "(self, value: number)");
    function(L, "writeDouble", w_ProtoPack_writeDouble, "(self, value: number)");
    function(L, "writeString", w_ProtoPack_writeString, "(self, text: string, count: number)");
    function(L, "writexbuf", w_ProtoPack_writexbuf, "(self, buffer: xbuf, count?: number)");
    function(L, "readInt8", w_ProtoPack_readInt8, "(self) -> number");
    function(L, "readInt32", w_ProtoPack_readInt32, "(self) -> number");
    function(L, "readInt64", w_ProtoPack_readInt64, "(self) -> number");
    function(L, "readDouble", w_ProtoPack_readDouble, "(self) -> number");
    function(L, "readString", w_ProtoPack_readString, "(self) -> string");
    function(L, "readxbuf", w_ProtoPack_readxbuf, "(self) -> xbuf?");
    function(L, "getFieldSize", w_ProtoPack_getFieldSize, "(self) -> number");
    function(L, "getApId", w_ProtoPack_getApId, "(self) -> number");
    function(L, "getFuncId", w_ProtoPack_getFuncId, "(self) -> number");
    function(L, "getDsize", w_ProtoPack_getDsize, "(self) -> number");
    function(L, "getUsId", w_ProtoPack_getUsId, "(self) -> number");
    function(L, "getLen", w_ProtoPack_getLen, "(self) -> number");
    function(L, "setApId", w_ProtoPack_setApId, "(self, id: number)");
    function(L, "setFuncId", w_ProtoPack_setFuncId, "(self, id: number)");
    function(L, "setDsize", w_ProtoPack_setDsize, "(self, size: number)");
    function(L, "setUsId", w_ProtoPack_setUsId, "(self, id: number)");
    function(L, "setRead", w_ProtoPack_setRead, "(self, position: number) -> number");
    function(L, "resetProto", w_ProtoPack_resetProto, "(self)");
    function(L, "debugProtoPack", w_ProtoPack_debugProtoPack, "(self)");
    function(L, "traceProtoPack", w_ProtoPack_traceProtoPack, "(self)");
    endClass(L);
}

} // namespace VELD
