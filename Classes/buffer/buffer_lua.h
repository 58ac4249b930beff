// The buffers' script classes: their registration (called in order by the registration of every
// group, script/Registration_lua.cpp), the shapes shared by the xbuf and ProtoPack bindings
// (integer writers, string arguments and the longest string a read takes), and the one-line check
// and push of a buffer for every binding that takes or gives one.
#pragma once

#include "buffer/xbuf.h"

#include "engine/lua/LuaArgs.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace VELD {

// Class xbuf (group 1).
void registerXBuf(lua_State* L);
// Class ProtoPack (group 1).
void registerProtoPack(lua_State* L);

namespace buffer_lua {

using namespace engine::lua;

// The script name of xbuf.
constexpr const char* kXBufType = "xbuf";

// A buffer argument (nil passes as nullptr).
inline xbuf* checkXBuf(lua_State* L, int index, const char* op) {
    checkObject(L, index, kXBufType, op);
    return toObject<xbuf>(L, index);
}
// A buffer result; nil for nullptr.
inline void pushXBuf(lua_State* L, xbuf* buffer) {
    pushObject(L, buffer, kXBufType);
}

// A buffer lent to a handler for one call (see pushLent; engine::lua::endLoan ends the loan).
inline void pushLentXBuf(lua_State* L, xbuf* buffer) {
    pushLent(L, buffer, kXBufType);
}

// The longest string one script read takes from a buffer or a packet field.
constexpr uint32_t kMaxStringRead = 4096;

// obj:op(n) of an integer writer or setter: n saturates into 32 bits (64 for a 64-bit writer)
// and is then cut to the width the member takes.
template <auto Write> int bindIntegerWriter(lua_State* L, const char* type, const char* op) {
    using Info = MemberOf<decltype(Write)>;
    using A = typename Info::Argument;
    checkObject(L, 1, type, op);
    lua_Number n = checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<typename Info::Class>(L, op);
    StackCheck guard(L, 0);
    if constexpr (sizeof(A) > sizeof(uint32_t))
        (self->*Write)(clampUnsigned<uint64_t>(n));
    else
        (self->*Write)(static_cast<A>(clampUnsigned<uint32_t>(n)));
    return 0;
}

// The text and count of obj:writeString(s, n): n bytes of s, where n may reach #s + 1 (Lua keeps a
// zero byte after every string) but never further; a nil s counts as "".
struct StringArgument {
    const uint8_t* bytes;
    uint64_t limit; // #s + 1
};
inline StringArgument checkStringArgument(lua_State* L, int index, const char* op) {
    size_t length = 0;
    const char* text = checkNullableString(L, index, op, &length);
    return {reinterpret_cast<const uint8_t*>(text ? text : ""), static_cast<uint64_t>(length) + 1};
}

} // namespace buffer_lua
} // namespace VELD
