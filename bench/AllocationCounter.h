// Heap calls counted by the benchmark program's own malloc, calloc and realloc, which every heap
// allocation of the process goes through, C and C++ alike (aligned allocations aside).
#pragma once

namespace bench {

// Since the process started.
long long allocations();
// By the calling thread since it started.
long long allocationsOnThisThread();

} // namespace bench
