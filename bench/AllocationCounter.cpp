/*
 * Replaces malloc, calloc and realloc for the program, counting each call before handing it to
 * glibc's own __libc_ entry point. Calls are counted whether or not they succeed, and free is not
 * tracked.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<long long> g_allocations{0};
// Zero-initialised static TLS of the program itself: reading it allocates nothing.
thread_local long long t_allocations = 0;

// Runs inside malloc, so it must not allocate, or it would call itself without end.
void count() {
    // Relaxed order is enough: the total guards no other data.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
}
} // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(size_t number, size_t size) {
    count();
    return __libc_calloc(number, size);
}
void* realloc(void* p, size_t size) {
    count();
    return __libc_realloc(p, size);
}
}

namespace bench {

long long allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

long long allocationsOnThisThread() {
    return t_allocations;
}

} // namespace bench
