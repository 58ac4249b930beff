/*
 * Formats each message before taking the lock, then, holding it, hands the text to the installed
 * sink or writes one line to stderr. The mutex is not recursive, so a sink must neither log nor
 * install another sink.
 */
#include "platform/log/AndroidLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace VELD {

namespace {

std::mutex g_androidLogLock; // guards g_androidLogSink and keeps lines whole
AndroidLogSink g_androidLogSink = nullptr;

// Priority 4 gives 'I'; 0, 1 and values outside 0 to 7 give '?'.
char priorityLetter(int priority) {
    static const char letters[] = "??VDIWEF";
    return priority >= 0 && priority < 8 ? letters[priority] : '?';
}

} // namespace

void androidLog(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    androidLogV(priority, tag, format, args);
    va_end(args);
}

void androidLogV(int priority, const char* tag, const char* format, va_list args) {
    va_list copy;
    // The measuring pass consumes args, so the writing pass needs its own copy.
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, format, args);
    std::string text;
    // A formatting error (negative) leaves the text empty, and the line is still logged.
    if (needed > 0) {
        // Room for vsnprintf's terminator: "abc" needs 3, gets 4, then shrinks to 3.
        text.resize(static_cast<size_t>(needed) + 1);
        vsnprintf(&text[0], text.size(), format, copy);
        text.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string tagText = tag ? tag : "";

    std::lock_guard<std::mutex> lock(g_androidLogLock);
    if (g_androidLogSink) {
        g_androidLogSink(priority, tagText, text);
        return;
    }
    std::string line = std::string(1, priorityLetter(priority)) + "/" + tagText + ": " + text + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
}

void setAndroidLogSink(AndroidLogSink sink) {
    std::lock_guard<std::mutex> lock(g_androidLogLock);
    g_androidLogSink = sink;
}

} // namespace VELD
