// veld-sim's log sinks: the runtime's log lines and the Android-log stand-in's, shown or hidden by
// group (--log), with a hook that sees every "[LUA ERROR]" line (--strict).
#pragma once

#include <string>

namespace sim {

// Reads a --log filter: comma-separated group names, each "-group" (hide it) or "group" (keep
// only the named groups). False, with a message, for an unknown group or an empty filter.
bool setLogFilter(const std::string& filter, std::string& error);

// Called with each "[LUA ERROR]" line after it is written (or hidden), under the log lock: it may
// write to standard error but not log. shown tells whether the filter let the line through.
using LuaErrorObserver = void (*)(const std::string& line, bool shown);
void setLuaErrorObserver(LuaErrorObserver observer);

// Routes the engine log and the Android-log stand-in through the filter.
void installLogSinks();

// True once a log line could not be written because standard error is a pipe nobody reads (EPIPE).
bool logReaderGone();

} // namespace sim
