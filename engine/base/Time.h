// The engine's time of day: the wall clock, or a virtual clock that the host advances frame by frame.
#pragma once

#include <sys/time.h>

namespace engine {
namespace Time {

// Same contract as gettimeofday; callable from any thread.
int gettimeofday(struct timeval* tv);

// Switches to the virtual clock, starting at the current wall-clock time.
void enableVirtual();
bool isVirtual();
// Moves the virtual clock forward; ignored on the wall clock.
void advance(double seconds);
// The seconds the virtual clock has been advanced since it was enabled or set (0 on the wall clock).
double virtualElapsedSeconds();
// Sets the virtual clock (tests use it to reach a wrap of the millisecond tick).
void setVirtualNow(long long microseconds);

} // namespace Time
} // namespace engine
