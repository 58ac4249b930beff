// Small script utilities: hexadecimal and 64-bit decimal text, UTF-8 characters, random numbers,
// colours, menu lookup, digests of text, the append-only log file "abLog.txt" and character-set
// conversion. A few are placeholders on this platform (text measurement, opening URLs, the
// screen lock) that accept their arguments and do nothing. GL thread only, except where noted.
#pragma once

#include "engine/base/Types.h"

#include <string>
#include <vector>

namespace engine {
class Array;
class Dictionary;
class Menu;
class MenuItem;
} // namespace engine

namespace VELD {

// strtol base 16 (leading spaces, sign and "0x" allowed; stops at the first other character),
// saturated to the 32-bit range. Null reads as the empty text: 0.
int strHexToDec(const char* s);
// r from bits 16-23, g from bits 8-15, b from bits 0-7.
engine::Color3B makeColor3(int rgb);
// The child of m with the tag when it is a menu item; null for a null menu or no such child.
engine::MenuItem* getMenuItem(engine::Menu* m, int tag);
// Reseeds with the millisecond tick, then 0 .. n - 1; 0 for n <= 0. Two calls within the same
// millisecond give the same number.
int getRand(int n);
// The number of UTF-8 characters: the bytes that are not continuation bytes (0x80-0xBF).
int caltUtf8Len(const char* s);
// The pieces of s, one UTF-8 character each (continuation bytes before the first lead byte stay
// with the first character). Null or empty text gives one empty piece.
std::vector<std::string> splitUtf8Chars(const char* s);
// op 0: a + b, op 1: a - b, wrapping on overflow; any other op: 0. As "%lld" text.
std::string int64Add(long long a, long long b, int op);
// A decimal operand of int64Add as scripts give it: optional spaces and sign, then digits; 0
// when there are none (and for null), the 64-bit limits when out of range.
long long parseInt64(const char* text);
// Merges the keys of d into a, which holds only strings and stays sorted ascending byte-wise: each
// key goes before the first string it is less than or equal to. Nothing for a null d or a.
void sortDictionary(engine::Dictionary* d, engine::Array* a);
// 32 lower-case hexadecimal characters of the MD5 of text up to its first zero byte (null reads
// as the empty text). n has no effect.
std::string getMd5(const char* text, int n);
// Appends "[year-month-day hour:minute:second] text\n" (local time, no zero padding) to
// "abLog.txt" in the writable directory; prints "open file: '<path>' failed" when it cannot.
void abLog(const char* text);
// Converts inLen bytes of in (cut at a zero byte) from the character set `from` to `to` into out,
// writing at most outSize - 1 bytes and always terminating out. 0 on success, -1 on failure
// (unknown set, unconvertible input, out too small; out then holds what was converted).
int code_convert(const char* from, const char* to, const char* in, unsigned inLen, char* out, unsigned outSize);
// UTF-8 to GB2312 and back, through code_convert.
int u2g(const char* in, unsigned inLen, char* out, unsigned outSize);
int g2u(const char* in, unsigned inLen, char* out, unsigned outSize);
// No text measurement on this platform: s is left as it is.
void getTextSize(const char* text, int fontSize, engine::Size& s);
// Placeholders on this platform.
void openHttpUrl(const char* url);
void setAutoLockScreen(bool enabled);
// The market channel this build is made for (a build setting).
const char* getFr();

} // namespace VELD
