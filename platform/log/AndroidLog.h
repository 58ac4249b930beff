// Stand-in for the phone's system log: each call writes one line "<P>/<tag>: <text>" to standard
// error, P being the priority's letter (V, D, I, W, E, F), or hands the line to a sink a test installs.
#pragma once

#include <cstdarg>
#include <string>

namespace VELD {

enum AndroidLogPriority {
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG = 3,
    ANDROID_LOG_INFO = 4,
    ANDROID_LOG_WARN = 5,
    ANDROID_LOG_ERROR = 6,
    ANDROID_LOG_FATAL = 7,
};

// printf-style; a trailing newline in the text is not doubled. Callable from any thread.
void androidLog(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void androidLogV(int priority, const char* tag, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

using AndroidLogSink = void (*)(int priority, const std::string& tag, const std::string& text);
// nullptr restores standard error. The sink is called under the log lock.
void setAndroidLogSink(AndroidLogSink sink);

} // namespace VELD
