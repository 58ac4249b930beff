// The engine's log function: one line per call on standard error, or to a sink a host or test installs.
#pragma once

#include <string_view>

namespace engine {

// printf-style; a trailing newline in the text is not doubled. A line of up to 1 KiB is formatted on
// the stack: logging allocates nothing.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line without its newline; it lives for the call only.
using LogSink = void (*)(std::string_view line);
// nullptr restores standard error. The sink is called under the log lock, from any thread.
void setLogSink(LogSink sink);

} // namespace engine
