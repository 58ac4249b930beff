#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex g_logLock; // guards g_sink and keeps lines whole
LogSink g_sink = nullptr;
} // namespace

void log(const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof small) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        line.resize(static_cast<size_t>(needed) + 1);
        vsnprintf(&line[0], line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();

    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_sink) {
        g_sink(line);
        return;
    }
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), stderr);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_sink = sink;
}

} // namespace engine
