// Spans of the frame for a host's frame tracer (veld-sim --trace). Nothing is recorded until a
// host installs a recorder; without one a span is one load and one branch at each end.
// Spans are opened and closed on the GL thread only, properly nested.
#pragma once

namespace engine {
namespace trace {

// The names of the frame's spans, so that hosts and tools agree on them.
constexpr const char* kFrame = "frame";
constexpr const char* kInput = "input";
constexpr const char* kScheduler = "scheduler callbacks";
constexpr const char* kSessionDispatch = "session dispatch";
constexpr const char* kTickHandlers = "tick handlers";
constexpr const char* kActions = "actions";
constexpr const char* kDrawing = "drawing";
constexpr const char* kPoolDrain = "pool drain";

class Recorder {
public:
    virtual ~Recorder() = default;
    // name is copied if kept.
    virtual void begin(const char* name) = 0;
    virtual void end() = 0;
};

namespace detail {
extern Recorder* g_recorder; // GL thread only
}

// nullptr stops recording; spans still open then end without a record.
void setRecorder(Recorder* recorder);
inline bool recording() {
    return detail::g_recorder != nullptr;
}

class Span {
public:
    explicit Span(const char* name) : m_open(detail::g_recorder != nullptr) {
        if (m_open)
            detail::g_recorder->begin(name);
    }
    ~Span() {
        if (m_open && detail::g_recorder)
            detail::g_recorder->end();
    }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    bool m_open;
};

} // namespace trace
} // namespace engine
