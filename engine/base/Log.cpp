#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine {

namespace {
std::mutex g_logLock; // guards g_sink and keeps lines whole
LogSink g_sink = nullptr;
} // namespace

void log(const char* format, ...) {
    // Formatted into `text` with a byte to spare, so that standard error gets the line and its
    // newline in one write; a longer line takes a block from the heap.
    char small[1024];
    std::unique_ptr<char[]> large;
    char* text = small;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(small, sizeof small - 1, format, args);
    va_end(args);
    size_t length = 0;
    if (needed < 0) {
        length = strnlen(format, sizeof small - 1); // the text could not be formatted: its format stands in
        memcpy(small, format, length);
    } else if (static_cast<size_t>(needed) < sizeof small - 1) {
        length = static_cast<size_t>(needed);
    } else {
        large.reset(new char[static_cast<size_t>(needed) + 2]);
        text = large.get();
        vsnprintf(text, static_cast<size_t>(needed) + 1, format, copy);
        length = static_cast<size_t>(needed);
    }
    va_end(copy);
    if (length > 0 && text[length - 1] == '\n')
        --length;

    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_sink) {
        g_sink(std::string_view(text, length));
        return;
    }
    text[length] = '\n';
    fwrite(text, 1, length + 1, stderr);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_sink = sink;
}

} // namespace engine
