// What veld-sim does with each "[LUA ERROR]": the error screen shows it over the game with its
// traceback (SimErrorScreen.h). Under --strict the traceback also follows the line in the log and
// the first error ends the run with status 3; once --watch has reloaded the game, an error stops
// the game instead, under its error screen, until the next save.
#pragma once

namespace sim {

// Before the first script runs: a message handler on the engine's protected calls keeps each
// error's traceback, and the log hands every "[LUA ERROR]" line over.
void watchLuaErrors(bool strict);
// The game has been reloaded (--watch): the error screen goes (with what the old game's shutdown
// raised), and under --strict an error from now on stops the game rather than the run.
void gameReloaded();
// Whether an error has ended the run, or the run ends with the game stopped by one (status 3).
bool strictStopped();
// Whether the game stands still under its error screen until the next save.
bool gameHalted();

} // namespace sim
