// --trace: the engine's frame spans as a Chrome trace-event JSON file (it opens in Perfetto).
// Times are real (steady clock) microseconds from the start of the trace, also under virtual time.
#pragma once

#include <string>

namespace sim {

// Opens the file and starts recording; a file that cannot be written ends the run (status 2).
void startTrace(const std::string& file);
bool tracing();
// Names the frame that the next "frame" span belongs to.
void setTraceFrame(unsigned frame);
// Stops recording and completes the file; a write error is a warning.
void stopTrace();

} // namespace sim
