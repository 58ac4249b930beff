// The millisecond clock, calendar time, 32-bit byte-order swaps and fixed-buffer number text.
// None of these keeps state; all may be called from any thread.
#pragma once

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

// A diagnostic hook that writes nowhere on this platform; callers skip formatting its text.
void xkLog(const char* text);
constexpr bool kXkLogWrites = false;

} // namespace VELD
