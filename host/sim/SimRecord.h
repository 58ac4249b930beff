// --record and --replay. A record is JSON lines: a header naming the game and the virtual clock's
// start, then one line per input call with the frame that received it, then the last frame:
//   {"veld-sim":"record","version":1,"game":"hello","clock":1700000000000000}
//   {"frame":12,"call":"touch","args":["began",1,240,160]}
//   {"frame":15,"call":"console","args":["return node:getPosition()"]}
//   {"end":480}
// Every input call of the `sim` module goes through one wrapper (registerInputFunction), so a new
// input call is recorded and replayed by registering it there. A "console" line is a chunk
// --console ran at the start of that frame (SimConsole.h). Network traffic is not recorded.
#pragma once

#include <string>

extern "C" {
#include <lua.h>
}

namespace sim {

struct InputCall;

// Opens the record and writes its header; a file that cannot be written ends the run (status 2).
void startRecording(const std::string& file, const std::string& game, long long clockStart);
// Writes the last frame and closes the record.
void finishRecording(unsigned lastFrame);

// Reads a whole record; one of another game, with a broken line or with a call whose arguments
// do not fit it ends the run (status 2), a cut last line is dropped with a warning.
void loadReplay(const std::string& file, const std::string& game);
bool replaying();
long long replayClockStart();
// The last frame of the recorded session, 0 when the record does not say.
unsigned replayLastFrame();
// Whether recorded calls are still to be made.
bool replayHasCallsLeft();
// Makes the calls recorded for `frame`, through the unwrapped input functions, so that they are
// delivered in this frame. GL thread.
void feedReplay(unsigned frame);

// Records a chunk the console runs in this frame.
void recordConsoleChunk(const std::string& chunk);

// Records a touch that did not come from a script (a click in the window) as a sim.touch call;
// false while replaying, when such input is ignored.
bool recordHostTouch(const char* phase, int id, float x, float y);

// Sets sim[call.name] (the table at the top of the stack) to a wrapper of call.function that
// records each successful call while recording, and ignores calls from scripts while replaying.
void registerInputFunction(lua_State* L, const InputCall& call);

} // namespace sim
