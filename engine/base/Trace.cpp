/*
 * Stores the recorder that spans report to, without taking ownership of it.
 */
#include "engine/base/Trace.h"

namespace engine {
namespace trace {

namespace detail {
Recorder* g_recorder = nullptr;
}

void setRecorder(Recorder* recorder) {
    detail::g_recorder = recorder;
}

} // namespace trace
} // namespace engine
