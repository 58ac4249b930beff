// --watch: notices saved files under the game's script/ folder. The folder is polled every 100 ms
// of real time (names, sizes and modification times), so editors that save by renaming are seen
// too; a change counts once the folder has looked the same for one more poll. Links are followed,
// each folder read once a poll, and a poll reads a bounded number of entries (warned once).
#pragma once

#include <string>

struct lua_State;

namespace sim {

// Starts watching; false when the folder does not exist.
bool startWatching(const std::string& scriptDir);
// True when a change has settled and every changed ".lua" file compiles. A file that does not
// compile is reported in the log and on the error screen, in place of what the screen showed (the
// old game keeps running); a folder that disappears is a warning.
bool scriptsChanged();
// The changed files of the last change, for the restart line.
std::string changedFiles();

// Restarts the game in place: the whole shutdown and start-up, a fresh Lua state. Native parts
// that outlive the game (a file load or an HTTP request in flight) may still call the old game's
// handlers; the new state keeps those handler numbers taken by non-functions, so such a call
// finds no function and does nothing, as a missing handler does.
void restartGame(int width, int height);
// Part of the start-up: takes the handler numbers the previous game used (none before a restart).
void reserveOldHandlers(lua_State* L);

} // namespace sim
