#include "clock/Clock.h"

#include "engine/base/Time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VELD {

int getSysTick() {
    struct timeval tv;
    engine::Time::gettimeofday(&tv);
    unsigned long long ms =
        static_cast<unsigned long long>(tv.tv_sec) * 1000ULL + static_cast<unsigned>(tv.tv_usec) / 1000U;
    return static_cast<int>(static_cast<unsigned>(ms)); // keeps the low 32 bits: the tick wraps
}

int getGMTime() {
    struct timeval tv;
    engine::Time::gettimeofday(&tv);
    return static_cast<int>(tv.tv_sec);
}

struct tm getTimer(long t) {
    time_t seconds = static_cast<time_t>(t);
    struct tm result;
    if (!localtime_r(&seconds, &result))
        memset(&result, 0, sizeof result);
    return result;
}

bool isBigEndian() {
    return false;
}

bool isLittleEndian() {
    return true;
}

unsigned exgHtoNL(unsigned v) {
    return isBigEndian() ? v : __builtin_bswap32(v);
}

unsigned exgNtoHL(unsigned v) {
    return isLittleEndian() ? __builtin_bswap32(v) : v;
}

namespace {

// Puts the text of [text, end) into buf as the snprintf forms do: len bytes zeroed, at most len - 1
// characters, and the count of all of them returned.
int fitText(char* buf, int len, const char* text, const char* end) {
    memset(buf, 0, static_cast<size_t>(len));
    const size_t count = static_cast<size_t>(end - text);
    memcpy(buf, text, std::min(count, static_cast<size_t>(len - 1)));
    return static_cast<int>(count);
}

} // namespace

// std::to_chars writes the bytes of "%d", "%f" (fixed, six decimals) and "%lld" without a format
// string to parse or a locale to consult; "%f" of a value with whole millionths skips even that.
int itoc(char* buf, int len, int v) {
    if (!buf || len < 1)
        return 0;
    char text[kIntTextSize];
    return fitText(buf, len, text, text + intText(text, v));
}

namespace {

// The "%f" text of v when v * 10^6 is a whole number below 2^40: that product is then within 2^-14 of
// the exact one, so its digits are the six decimals printf rounds to. Null for any other value.
char* wholeMillionths(char* out, double v) {
    const double scaled = v * 1e6;
    if (!(std::fabs(scaled) < 0x1p40) || scaled != std::floor(scaled))
        return nullptr; // NaN fails the first test
    const auto units = static_cast<uint64_t>(std::fabs(scaled));
    if (std::signbit(v))
        *out++ = '-'; // -0.0 too, as printf writes it
    out = std::to_chars(out, out + 16, units / 1000000).ptr;
    *out++ = '.';
    auto decimals = static_cast<uint32_t>(units % 1000000);
    for (int i = 6; i-- > 0; decimals /= 10)
        out[i] = static_cast<char>('0' + decimals % 10);
    return out + 6;
}

} // namespace

int ftoc(char* buf, int len, double v) {
    if (!buf || len < 1)
        return 0;
    char text[400]; // the longest "%f" of a double: 309 digits, sign, point, six decimals
    const char* end = wholeMillionths(text, v);
    if (!end)
        end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6).ptr;
    return fitText(buf, len, text, end);
}

void i64toc(char* buf, int len, unsigned long long v) {
    if (!buf || len < 1)
        return;
    char text[kInt64TextSize];
    fitText(buf, len, text, text + int64Text(text, v));
}

void xkLog(const char*) {}

} // namespace VELD
