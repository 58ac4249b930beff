// The millisecond clock, calendar time, 32-bit byte-order swaps and fixed-buffer number text.
// None of these keeps state; all may be called from any thread.
#pragma once

#include <charconv>
#include <cstddef>
#include <ctime>

namespace VELD {

// Wall-clock milliseconds (seconds * 1000 + microseconds / 1000) as a wrapping 32-bit value.
// Compare two ticks by unsigned subtraction.
int getSysTick();
// Seconds since 1970-01-01 00:00 UTC.
int getGMTime();
// The broken-down local time of t.
struct tm getTimer(long t);

bool isBigEndian();
bool isLittleEndian();
unsigned exgHtoNL(unsigned v);
unsigned exgNtoHL(unsigned v);

// Each zero-fills len bytes, formats v and forces buf[len - 1] to 0; itoc and ftoc return the
// number of characters formatted (as snprintf counts them). Nothing is written when len < 1.
int itoc(char* buf, int len, int v);
int ftoc(char* buf, int len, double v);
// The text is the signed decimal of the same 64 bits ("%lld"), so that parsing it back gives v.
void i64toc(char* buf, int len, unsigned long long v);

// The texts of itoc and i64toc written at the start of out, with no zero after them, for a caller
// that has a buffer of the longest ("-2147483648", "-9223372036854775808") and needs no cut; each
// returns the length.
constexpr size_t kIntTextSize = 11;
constexpr size_t kInt64TextSize = 20;
template <size_t N> size_t intText(char (&out)[N], int v) {
    static_assert(N >= kIntTextSize, "room for the longest text");
    return static_cast<size_t>(std::to_chars(out, out + N, v).ptr - out);
}
template <size_t N> size_t int64Text(char (&out)[N], unsigned long long v) {
    static_assert(N >= kInt64TextSize, "room for the longest text");
    return static_cast<size_t>(std::to_chars(out, out + N, static_cast<long long>(v)).ptr - out);
}

// A diagnostic hook that writes nowhere on this platform; callers skip formatting its text.
void xkLog(const char* text);
constexpr bool kXkLogWrites = false;

} // namespace VELD
