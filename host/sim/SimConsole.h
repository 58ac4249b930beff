// --console: Lua typed on standard input runs in the running game, as lua5.1's interpreter runs it.
// Standard input is read at the start of each frame without waiting for it, and each complete
// chunk runs then, on the GL thread and the game's Lua state, after the frame's input has been
// delivered (what it queues with sim.touch arrives in the next frame, like a script's call). A
// chunk that does not compile because it is not finished waits for the next line; "=expr" and a
// line that is an expression print their values through `print`; an error prints with its
// traceback on standard error, and the game goes on. Under --record each chunk that ran is
// recorded with its frame, and a replay runs it again there.
#pragma once

#include <string>

namespace sim {

// Standard input is read from the next frame on; on a terminal, with lua5.1's prompts.
void startConsole();
// Runs what the console has for this frame: the chunks a replay made for it, then the complete
// ones standard input has given since the last frame. GL thread, at the start of a frame.
void runConsole();
// A recorded chunk, run in this frame by runConsole (SimRecord's replay).
void replayConsoleChunk(const std::string& chunk);

} // namespace sim
