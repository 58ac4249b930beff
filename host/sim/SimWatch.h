// --watch: notices saved files under the game's script/ folder. The folder is polled every 100 ms
// of real time (names, sizes and modification times), so editors that save by renaming are seen
// too; a change counts once the folder has looked the same for one more poll.
#pragma once

#include <string>

namespace sim {

// Starts watching; false when the folder does not exist.
bool startWatching(const std::string& scriptDir);
// True when a change has settled and every changed ".lua" file compiles. A file that does not
// compile is reported (the old game keeps running); a folder that disappears is a warning.
bool scriptsChanged();
// The changed files of the last change, for the restart line.
std::string changedFiles();

} // namespace sim
