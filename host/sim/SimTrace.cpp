/*
 * Records the engine's spans into a JSON file through one TraceFile that startTrace creates and
 * installs as the recorder. begin pushes a span on a stack, and end pops it and writes one event,
 * so inner spans reach the file before the span around them. setTraceFrame runs between frames,
 * where it also notices a failed write and ends the trace; stopTrace can be called again after
 * that without effect.
 */
#include "SimTrace.h"

#include "SimJson.h"
#include "SimOptions.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sim {

namespace {

class TraceFile : public engine::trace::Recorder {
public:
    TraceFile(FILE* file) : m_file(file), m_start(std::chrono::steady_clock::now()) {
        write("{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n");
    }

    void setFrame(unsigned frame) { m_frame = frame; }

    void begin(const char* name) override { m_open.push_back({name, now()}); }

    void end() override {
        if (m_open.empty())
            return;
        Open span = m_open.back();
        m_open.pop_back();
        // The comma goes before every event but the first, so the array never ends in one.
        std::string event = m_written++ ? ",\n{\"name\":" : "{\"name\":";
        json::appendString(event, span.name);
        // X is a complete event with start and length: opened at 1000 and closed at 1250 gives ts
        // 1000, dur 250.
        event += ",\"ph\":\"X\",\"pid\":1,\"tid\":1,\"ts\":";
        json::appendNumber(event, span.start);
        event += ",\"dur\":";
        json::appendNumber(event, now() - span.start);
        if (span.name == engine::trace::kFrame)
            event += ",\"args\":{\"frame\":" + std::to_string(m_frame) + "}";
        write(event + "}");
    }

    // False after a write error.
    bool finish() {
        write("\n]}\n");
        bool written = !m_failed;
        // fclose flushes what stdio still buffers, so a full disk may show up only here.
        if (fclose(m_file) != 0)
            written = false;
        return written;
    }

    bool failed() const { return m_failed; }

private:
    struct Open {
        std::string name;
        double start;
    };

    double now() const {
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count();
    }

    void write(const std::string& text) {
        if (!m_failed && fwrite(text.data(), 1, text.size(), m_file) != text.size())
            m_failed = true;
    }

    FILE* m_file;
    std::chrono::steady_clock::time_point m_start;
    std::vector<Open> m_open;
    size_t m_written = 0;
    unsigned m_frame = 0;
    bool m_failed = false;
};

TraceFile* g_trace = nullptr; // GL thread only
std::string g_traceName;

} // namespace

void startTrace(const std::string& file) {
    FILE* out = fopen(file.c_str(), "w");
    if (!out)
        failUsage("cannot write the trace " + file + ": " + strerror(errno));
    g_trace = new TraceFile(out);
    g_traceName = file;
    engine::trace::setRecorder(g_trace);
}

bool tracing() {
    return g_trace != nullptr;
}

void setTraceFrame(unsigned frame) {
    if (!g_trace)
        return;
    g_trace->setFrame(frame);
    if (g_trace->failed())
        stopTrace();
}

void stopTrace() {
    if (!g_trace)
        return;
    // Detached first, so that the engine has no pointer to the recorder when it is deleted.
    engine::trace::setRecorder(nullptr);
    bool written = g_trace->finish();
    if (!written)
        engine::log("veld-sim: warning: cannot write the trace %s (%s); tracing stopped", g_traceName.c_str(),
                    strerror(errno));
    delete g_trace;
    g_trace = nullptr;
}

} // namespace sim
