// --api: every name the runtime registers for scripts, with its kind, read from the Lua state
// after start-up.
#pragma once

#include "SimOptions.h"

namespace sim {

// Starts the runtime without running a game, prints the names and shuts down; the exit status.
int printApi(const Options& options);

} // namespace sim
