// What every piece of code that touches a Lua stack shares: the debug stack check, absolute stack
// indices and the conversions of Lua numbers to C integers.
#pragma once

#include <cassert>
#include <cmath>
#include <limits>
#include <type_traits>

extern "C" {
#include <lua.h>
}

namespace engine {
namespace lua {

// In debug builds, checks on scope exit that the stack holds what it held, plus `results`.
// Create it only after the argument checks: a Lua error must never unwind past it.
class StackCheck {
public:
#ifdef NDEBUG
    StackCheck(lua_State*, int) {}
#else
    StackCheck(lua_State* state, int results) : m_state(state), m_expected(lua_gettop(state) + results) {}
    ~StackCheck() {
        assert(lua_gettop(m_state) == m_expected && "Lua stack unbalanced");
    }

private:
    lua_State* m_state;
    int m_expected;
#endif
    StackCheck(const StackCheck&) = delete;
    StackCheck& operator=(const StackCheck&) = delete;
};

// The index as one counted from the stack's bottom, which later pushes leave pointing at the same
// value; pseudo-indices (the registry, globals, upvalues) stay as they are.
inline int absoluteIndex(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// A Lua number as an unsigned integer: truncated, negative (and NaN) gives 0, too large the maximum.
template <class T> T clampUnsigned(lua_Number value) {
    static_assert(std::is_unsigned<T>::value, "unsigned target");
    if (!(value > 0))
        return 0;
    if (value >= static_cast<lua_Number>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// A Lua number as a signed integer, truncated toward zero; out-of-range values are clamped
// (and NaN gives 0) instead of being undefined.
template <class T> T clampSigned(lua_Number value) {
    static_assert(std::is_signed<T>::value && std::is_integral<T>::value, "signed target");
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<lua_Number>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= static_cast<lua_Number>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

} // namespace lua
} // namespace engine
