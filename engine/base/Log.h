// The engine's log function: one line per call on standard error, or to a sink a host or test installs.
#pragma once

#include <string>

namespace engine {

// printf-style; a trailing newline in the text is not doubled.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = void (*)(const std::string& line);
// nullptr restores standard error. The sink is called under the log lock, from any thread.
void setLogSink(LogSink sink);

} // namespace engine
