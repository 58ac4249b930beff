#include "clock/Clock.h"

#include "engine/base/Time.h"

#include <cstdio>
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

int itoc(char* buf, int len, int v) {
    if (!buf || len < 1)
        return 0;
    memset(buf, 0, static_cast<size_t>(len));
    int written = snprintf(buf, static_cast<size_t>(len), "%d", v);
    buf[len - 1] = 0;
    return written;
}

int ftoc(char* buf, int len, double v) {
    if (!buf || len < 1)
        return 0;
    memset(buf, 0, static_cast<size_t>(len));
    int written = snprintf(buf, static_cast<size_t>(len), "%f", v);
    buf[len - 1] = 0;
    return written;
}

void i64toc(char* buf, int len, unsigned long long v) {
    if (!buf || len < 1)
        return;
    memset(buf, 0, static_cast<size_t>(len));
    snprintf(buf, static_cast<size_t>(len), "%lld", static_cast<long long>(v));
    buf[len - 1] = 0;
}

void xkLog(const char*) {}

} // namespace VELD
