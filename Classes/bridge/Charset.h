// Character-set conversion with iconv, for texts that the Java side and the platform's message box
// expect in GB2312 while scripts write UTF-8.
#pragma once

#include <cstddef>

namespace VELD {

// Converts inLen bytes of `in` from the character set `from` to `to` (iconv names, e.g. "utf-8",
// "gb2312") into out. At most outSize - 1 bytes are written and out is always terminated (when
// outSize > 0). Returns 0 when everything was converted; -1 when a set is unknown, the input holds
// a sequence that cannot be converted, or out is too small; out then holds the whole characters
// converted before that point.
int convertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outSize);

// Converts UTF-8 text to the character set `to` like convertCharset, but goes on past what cannot
// be converted: a character that `to` lacks, or a byte that begins no UTF-8 character, becomes "?".
// Stops only when out is full (keeping the whole characters that fit). The number of "?" put in, or
// -1 when the set is unknown or out has no room.
int convertUtf8Substituting(const char* to, const char* in, size_t inLen, char* out, size_t outSize);

} // namespace VELD
