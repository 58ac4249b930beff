/*
 * Answers time queries from the system clock or from a virtual one, which is an origin in
 * microseconds plus the seconds advanced since. Once enableVirtual or setVirtualNow has fixed the
 * origin, time stands still between calls to advance. One mutex keeps mode, origin and elapsed
 * time consistent across threads.
 */
#include "engine/base/Time.h"

#include <cmath>
#include <mutex>

namespace engine {
namespace Time {

namespace {
std::mutex g_clockLock; // guards every field below
bool g_virtual = false;
long long g_virtualOriginMicros = 0;
// Kept in seconds so that many 1/24 s steps add up without rounding drift.
double g_virtualElapsedSeconds = 0;

// Uses the system function: this namespace's own gettimeofday would lock g_clockLock, which
// enableVirtual already holds when it calls here.
long long wallMicros() {
    struct timeval tv;
    ::gettimeofday(&tv, nullptr);
    return static_cast<long long>(tv.tv_sec) * 1000000 + tv.tv_usec;
}
} // namespace

int gettimeofday(struct timeval* tv) {
    if (!tv)
        return -1;
    long long now;
    {
        std::lock_guard<std::mutex> lock(g_clockLock);
        if (!g_virtual)
            return ::gettimeofday(tv, nullptr);
        // Rounded only when read, so the error does not build up: 24 steps of 1/24 s give 1000000
        // microseconds.
        now = g_virtualOriginMicros + std::llround(g_virtualElapsedSeconds * 1e6);
    }
    tv->tv_sec = static_cast<time_t>(now / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(now % 1000000);
    return 0;
}

void enableVirtual() {
    std::lock_guard<std::mutex> lock(g_clockLock);
    // A second call must not move the origin, or the time advanced so far would be lost.
    if (g_virtual)
        return;
    g_virtual = true;
    g_virtualOriginMicros = wallMicros();
    g_virtualElapsedSeconds = 0;
}

bool isVirtual() {
    std::lock_guard<std::mutex> lock(g_clockLock);
    return g_virtual;
}

void advance(double seconds) {
    std::lock_guard<std::mutex> lock(g_clockLock);
    if (g_virtual)
        g_virtualElapsedSeconds += seconds;
}

double virtualElapsedSeconds() {
    std::lock_guard<std::mutex> lock(g_clockLock);
    return g_virtual ? g_virtualElapsedSeconds : 0;
}

void setVirtualNow(long long microseconds) {
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_virtual = true;
    g_virtualOriginMicros = microseconds;
    g_virtualElapsedSeconds = 0;
}

} // namespace Time
} // namespace engine
