// The error screen: after a "[LUA ERROR]", veld-sim draws the error and its traceback over the
// game, in the window and in every screenshot, from the next frame on. It stays until the next
// reload under --watch, else until five seconds of game time have passed without a new error.
// While it is up, later errors are counted on it; the first is the one shown, as it is most often
// the cause of the others.
#pragma once

#include <string>

namespace sim {

// Keeps the error for the next frame; traceback is what is drawn under it ("stack traceback:" and
// its lines, or a line saying what became of the game), or empty.
// Only stores: it is called from the log observer, which may not log.
void showLuaError(unsigned frame, const std::string& error, const std::string& traceback);
// Before each frame: builds the screen for an error shown since the last frame, says on it that
// the game stands still (halted), and takes it away when its time is up. untilReload: it stays
// until hideErrorScreen. GL thread.
void updateErrorScreen(bool untilReload, bool halted);
// Takes the screen away (a reload, the end of the run).
void hideErrorScreen();

} // namespace sim
